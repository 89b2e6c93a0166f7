# The main window on real X screens of three sizes (Xvfb): large, small, and one whose
# large window would not fit.
corvane_suite_program(tst_mainwindowscreen program)
if(program)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    foreach(screen "1920x1200:1450x1000:1200x700" "1280x800:1200x700:1200x700" "1440x900:1440x900:1200x700")
      string(REPLACE ":" ";" parts ${screen})
      list(GET parts 0 geometry)
      list(GET parts 1 size)
      list(GET parts 2 minimum)
      set(name tst_mainwindowscreen_${geometry})
      add_test(NAME ${name}
        COMMAND ${XVFB_RUN} -a -s "-screen 0 ${geometry}x24" $<TARGET_FILE:${program}> tst_mainwindowscreen)
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${CORVANE_TEST_ENV};QT_QPA_PLATFORM=xcb;CORVANE_EXPECT_SIZE=${size};CORVANE_EXPECT_MINIMUM=${minimum}"
        TIMEOUT 120)
    endforeach()
  endif()
endif()

# Pictures of the window and its pages for docs/screenshots (see the program's header).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(shell_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots/shell_screenshots.cpp)
  target_link_libraries(shell_screenshots PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()

# The window manager's close request during an alert, sent to a real X server (Xvfb).
corvane_suite_program(tst_deferredclose program)
if(program)
  target_link_libraries(${program} PRIVATE PkgConfig::XCB)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME tst_deferredclose_xcb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${program}> tst_deferredclose)
    set_tests_properties(tst_deferredclose_xcb PROPERTIES
      ENVIRONMENT "${CORVANE_TEST_ENV};QT_QPA_PLATFORM=xcb" TIMEOUT 120)
  endif()
endif()
