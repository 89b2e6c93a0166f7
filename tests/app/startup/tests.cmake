# The single-instance lock across processes: a probe that starts as the program does.
if(TARGET tests_app)
  add_executable(single_instance_probe ${CMAKE_CURRENT_LIST_DIR}/helpers/single_instance_probe.cpp)
  target_link_libraries(single_instance_probe PRIVATE corvane_shell)

  corvane_suite_program(tst_singleinstance program)
  add_dependencies(${program} single_instance_probe)
  target_compile_definitions(${program} PRIVATE SINGLE_INSTANCE_PROBE="$<TARGET_FILE:single_instance_probe>")
endif()
