# The signature's way into the reports is checked by reading the spreadsheet back.
if(TARGET tst_signaturemanifestation)
  target_sources(tst_signaturemanifestation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx/XlsxReader.cpp)
  target_include_directories(tst_signaturemanifestation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx)
  target_link_libraries(tst_signaturemanifestation PRIVATE PkgConfig::MINIZIP)
endif()
