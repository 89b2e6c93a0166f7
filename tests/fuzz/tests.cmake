# The unarchiver's fuzz target, built only by scripts/fuzz-archive (clang with libFuzzer);
# the corpus it found is replayed by tst_unarchivecorpus in every build.
option(CORVANE_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(CORVANE_BUILD_FUZZ)
  add_executable(fuzz_unarchive ${CMAKE_CURRENT_LIST_DIR}/fuzz_unarchive.cpp)
  target_link_libraries(fuzz_unarchive PRIVATE corvane_core)
  target_include_directories(fuzz_unarchive PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_options(fuzz_unarchive PRIVATE -fsanitize=fuzzer)
endif()
