# The cloud account pages walked in the real window with the web engine, against a local
# server (see the program's header).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(cloud_pages_walk ${CMAKE_CURRENT_LIST_DIR}/walk/cloud_pages_walk.cpp)
  target_link_libraries(cloud_pages_walk PRIVATE corvane_ui corvane_webview corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
