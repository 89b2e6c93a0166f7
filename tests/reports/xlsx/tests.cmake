# The spreadsheet tests read the written workbooks back through minizip and the XML parts.
corvane_suite_program(tst_excelreport program)
target_sources(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp)
# The reader's own helper types (Zip, Cell) would meet the suites' in a unity batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(${program} PRIVATE PkgConfig::MINIZIP)
# A workbook written under a desktop with a decimal comma still holds "30.5", not "30,5".
corvane_add_test_variant(tst_excelreport_comma_desktop tst_excelreport ENV LC_ALL=es_ES.UTF-8)
corvane_add_test_variant(tst_exceloverview_comma_desktop tst_exceloverview ENV LC_ALL=es_ES.UTF-8)
