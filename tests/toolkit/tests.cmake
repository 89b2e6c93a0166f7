# The widget gallery: every control of the kit in every state, for looking at and for the
# screenshots under docs/screenshots (toolkit_gallery --screenshot <file.png>).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  set(gallery_dir ${CMAKE_CURRENT_LIST_DIR}/gallery)
  add_executable(toolkit_gallery ${gallery_dir}/toolkit_gallery.cpp ${gallery_dir}/ToolkitGallery.cpp)
  target_include_directories(toolkit_gallery PRIVATE ${gallery_dir})
  target_link_libraries(toolkit_gallery PRIVATE corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()
