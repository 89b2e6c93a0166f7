# The desktop entry and the AppStream metadata are valid, and `cmake --install` lays the
# program out where a Linux desktop finds it.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging_desktop_entry
    COMMAND ${DESKTOP_FILE_VALIDATE} ${packaging_dir}/com.corvane.CorvaneLog.desktop)
  # desktop-file-validate reports errors on standard output and still exits 0 for hints.
  set_tests_properties(packaging_desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:")
endif()
if(APPSTREAMCLI)
  add_test(NAME packaging_appstream
    COMMAND ${APPSTREAMCLI} validate --no-net ${packaging_dir}/com.corvane.CorvaneLog.metainfo.xml)
endif()
if(CORVANE_BUILD_APP)
  add_test(NAME packaging_install COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging_install PROPERTIES TIMEOUT 120)
endif()
