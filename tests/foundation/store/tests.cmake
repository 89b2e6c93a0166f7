# Helper programs for the store's process-level tests: a writer that a test kills mid-stream,
# and a probe that relaunches itself.
foreach(helper store_audit_writer store_relaunch_probe)
  add_executable(${helper} ${CMAKE_CURRENT_LIST_DIR}/helpers/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE corvane_core)
endforeach()

corvane_suite_program(tst_auditcrash program)
add_dependencies(${program} store_audit_writer store_relaunch_probe)
target_compile_definitions(${program} PRIVATE
  STORE_AUDIT_WRITER="$<TARGET_FILE:store_audit_writer>"
  STORE_RELAUNCH_PROBE="$<TARGET_FILE:store_relaunch_probe>")
