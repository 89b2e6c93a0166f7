# Signing walked in the real window under Xvfb (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(signing_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/signing_walk.cpp)
  target_link_libraries(signing_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
