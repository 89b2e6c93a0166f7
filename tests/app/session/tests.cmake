# The session end to end on a real X screen (Xvfb) as well.
corvane_suite_program(tst_sessionendtoend program)
if(program)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME tst_sessionendtoend_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${program}> tst_sessionendtoend)
    set_tests_properties(tst_sessionendtoend_xvfb PROPERTIES
      ENVIRONMENT "${CORVANE_TEST_ENV};QT_QPA_PLATFORM=xcb" TIMEOUT 300)
  endif()
endif()

# Pictures of the session for docs/screenshots (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(session_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots/session_screenshots.cpp)
  target_link_libraries(session_screenshots PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()

# The device page walked under Xvfb: a simulated logger read, each tab, the four exports read
# back (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(devicepage_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/devicepage_walk.cpp)
  target_link_libraries(devicepage_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()

# Loggers plugged in and a mute bridge while a logger is read, walked under Xvfb with
# pictures (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(hotplug_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/hotplug_walk.cpp)
  target_link_libraries(hotplug_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()

# The waits a user may cancel (the settings write, the stop) walked under Xvfb with pictures
# of the wait, its cancelling and the message after it (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(waits_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/waits_walk.cpp)
  target_link_libraries(waits_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
