# Pictures of the device page's widgets for docs/screenshots:
# devicepage_screenshots <folder> (under Xvfb for the real window system).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(devicepage_screenshots ${CMAKE_CURRENT_LIST_DIR}/gallery/devicepage_screenshots.cpp)
  target_link_libraries(devicepage_screenshots PRIVATE corvane_ui corvane_toolkit corvane_testsupport Qt6::Widgets)
endif()

# The export reads its files back with the report tests' readers: poppler and qpdf for the
# PDF, the workbook reader, libplist for the ACVN archive.
if(TARGET tst_deviceexport)
  target_sources(tst_deviceexport PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx/XlsxReader.cpp)
  target_include_directories(tst_deviceexport PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../reports/xlsx
                                                      ${CMAKE_CURRENT_LIST_DIR}/../../reports/pdf)
  target_link_libraries(tst_deviceexport PRIVATE PkgConfig::MINIZIP PkgConfig::PLIST)
endif()
