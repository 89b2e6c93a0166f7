# Signing walked in the real window under Xvfb (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(signing_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/signing_walk.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx/XlsxReader.cpp)
  target_include_directories(signing_walk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx)
  target_link_libraries(signing_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets
                                             PkgConfig::MINIZIP)
endif()
# The forged data file and the re-login walked in the real window under Xvfb.
if(CORVANE_BUILD_APP)
  add_executable(compliance_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/compliance_walk.cpp)
  target_link_libraries(compliance_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
# A deletion across an idle re-login walked in the real window under Xvfb.
if(CORVANE_BUILD_APP)
  add_executable(rights_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/rights_walk.cpp)
  target_link_libraries(rights_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
# New user names, full names and sign meanings walked in the real window under Xvfb.
if(CORVANE_BUILD_APP)
  add_executable(names_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/names_walk.cpp)
  target_link_libraries(names_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
# Accounts another program changed, walked in the real window under Xvfb (see the program's header).
if(CORVANE_BUILD_APP)
  add_executable(accounts_walk ${CMAKE_CURRENT_LIST_DIR}/screenshots/accounts_walk.cpp)
  target_link_libraries(accounts_walk PRIVATE corvane_ui corvane_testsupport Qt6::Test Qt6::Widgets)
endif()
