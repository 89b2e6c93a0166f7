# Pictures of the device page's widgets for docs/screenshots:
# devicepage_screenshots <folder> (under Xvfb for the real window system).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(devicepage_screenshots ${CMAKE_CURRENT_LIST_DIR}/gallery/devicepage_screenshots.cpp)
  target_link_libraries(devicepage_screenshots PRIVATE corvane_ui corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()
