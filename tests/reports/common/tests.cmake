# Reads the reports of one reading back with the spreadsheet reader and the PDF tools.
target_sources(tst_reportagreement PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../xlsx/XlsxReader.cpp)
target_include_directories(tst_reportagreement PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../xlsx ${CMAKE_CURRENT_LIST_DIR}/../pdf)
target_link_libraries(tst_reportagreement PRIVATE PkgConfig::MINIZIP)
