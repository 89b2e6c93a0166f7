# The history end to end on a real X screen (Xvfb) as well.
corvane_suite_program(tst_historyendtoend program)
if(program)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME tst_historyendtoend_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${program}> tst_historyendtoend)
    set_tests_properties(tst_historyendtoend_xvfb PROPERTIES
      ENVIRONMENT "${CORVANE_TEST_ENV};QT_QPA_PLATFORM=xcb" TIMEOUT 300)
  endif()
endif()
