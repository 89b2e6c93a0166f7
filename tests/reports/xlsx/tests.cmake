# The spreadsheet tests read the written workbooks back through minizip and the XML parts.
foreach(test tst_excelreport tst_exceloverview)
  target_sources(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp)
  target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${test} PRIVATE PkgConfig::MINIZIP)
endforeach()
