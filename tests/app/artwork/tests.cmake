# The shell's artwork, drawn by a program rather than by hand so it can be made again:
# toolbar icons, the application icon, the two help manuals (from docs/help/*.txt) and the
# preset catalogue's category icons and pictures.
# scripts/make-artwork builds it and writes its output into the tree, where it is kept.
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(make_shell_artwork ${CMAKE_CURRENT_LIST_DIR}/make_shell_artwork.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/PresetArtwork.cpp)
  target_link_libraries(make_shell_artwork PRIVATE corvane_reports PkgConfig::QPDF Qt6::Gui)
endif()
