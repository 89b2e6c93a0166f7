# The widget gallery: every control of the kit in every state, for looking at and for the
# screenshots under docs/screenshots (toolkit_gallery --screenshot <file.png>).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  set(gallery_dir ${CMAKE_CURRENT_LIST_DIR}/gallery)
  add_executable(toolkit_gallery ${gallery_dir}/toolkit_gallery.cpp ${gallery_dir}/ToolkitGallery.cpp)
  target_include_directories(toolkit_gallery PRIVATE ${gallery_dir})
  target_link_libraries(toolkit_gallery PRIVATE corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()

# The windows' places on a 1024 x 768 screen at scale two, whose 512 x 384 points are lower
# than most dialogs (the offscreen platform's own screen takes 800 x 800).
if(CORVANE_BUILD_APP)
  corvane_add_test_variant(tst_windowplacement_scale2 tst_windowplacement
    ENV "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/small-screen.json" QT_SCALE_FACTOR=2
        CORVANE_EXPECT_SCREEN_AREA=512x384)
endif()
