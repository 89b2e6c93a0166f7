# Pictures of the device page's widgets for docs/screenshots:
# devicepage_screenshots <folder> (under Xvfb for the real window system).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(devicepage_screenshots ${CMAKE_CURRENT_LIST_DIR}/gallery/devicepage_screenshots.cpp)
  target_link_libraries(devicepage_screenshots PRIVATE corvane_ui corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()

# The export reads its files back with the report tests' readers: poppler and qpdf for the
# PDF, the workbook reader, libplist for the ACVN archive. The signature tests of the pages'
# program read the spreadsheet back with the same workbook reader.
corvane_suite_program(tst_deviceexport program)
if(program)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx/XlsxReader.cpp)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx/XlsxReader.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx
                                                ${CMAKE_CURRENT_LIST_DIR}/../../reports/pdf)
  target_link_libraries(${program} PRIVATE PkgConfig::MINIZIP PkgConfig::PLIST)
endif()
