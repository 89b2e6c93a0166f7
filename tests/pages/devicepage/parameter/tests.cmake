# Pictures of the status and parameter panels with simulated loggers:
# panels_screenshots <folder> <zh|en> (under Xvfb for the real window system).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(panels_screenshots ${CMAKE_CURRENT_LIST_DIR}/gallery/panels_screenshots.cpp)
  target_link_libraries(panels_screenshots PRIVATE corvane_ui corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()
