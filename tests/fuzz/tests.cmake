# The fuzz targets, built only by scripts/fuzz-archive and scripts/fuzz-hidreply (clang with
# libFuzzer); the corpora they found are replayed by tst_unarchivecorpus and tst_hidreplycorpus
# in every build.
option(CORVANE_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)
# Each target links only the layers it exercises (the archive reader and the recording classes,
# the HID transport and the models): the report layer's libraries need not build with the
# fuzzing compiler.
if(CORVANE_BUILD_FUZZ)
  add_executable(fuzz_unarchive ${CMAKE_CURRENT_LIST_DIR}/fuzz_unarchive.cpp)
  target_link_libraries(fuzz_unarchive PRIVATE corvane_devices)
  target_include_directories(fuzz_unarchive PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_options(fuzz_unarchive PRIVATE -fsanitize=fuzzer)
  add_executable(fuzz_hidreply ${CMAKE_CURRENT_LIST_DIR}/fuzz_hidreply.cpp)
  target_link_libraries(fuzz_hidreply PRIVATE corvane_devices)
  target_link_options(fuzz_hidreply PRIVATE -fsanitize=fuzzer)
endif()
