# An archive's dates are instants: its golden fixture must decode alike in any zone.
corvane_add_test_variant(tst_devicearchivegolden_berlin tst_devicearchivegolden ENV TZ=Europe/Berlin)
# Under a desktop with a decimal comma, as its fixture's reals and the catalogue's are read there.
corvane_add_test_variant(tst_devicearchivegolden_comma_desktop tst_devicearchivegolden ENV LC_ALL=es_ES.UTF-8)
# The serial reading suite runs its loggers over real pseudo-terminals, in real time: the
# late-reply table waits out replies seconds late and the quiet the reader then asks for, so it
# takes minutes whatever the machine, and under the sanitizers no longer. Started first, it
# runs beside the others instead of after them.
set_tests_properties(tst_comread PROPERTIES TIMEOUT 1200 COST 1000)
