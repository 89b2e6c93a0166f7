# Pictures of the firmware dialogs and the certificate window for docs/screenshots:
# firmware_screenshots <folder> (under Xvfb for the real window system; LANGUAGE picks the
# interface language).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(firmware_screenshots ${CMAKE_CURRENT_LIST_DIR}/gallery/firmware_screenshots.cpp)
  target_link_libraries(firmware_screenshots PRIVATE corvane_ui corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()
