# An archive's dates are instants: its golden fixture must decode alike in any zone.
corvane_add_test_variant(tst_devicearchivegolden_berlin tst_devicearchivegolden ENV TZ=Europe/Berlin)
# Under a desktop with a decimal comma, as its fixture's reals and the catalogue's are read there.
corvane_add_test_variant(tst_devicearchivegolden_comma_desktop tst_devicearchivegolden ENV LC_ALL=es_ES.UTF-8)
# The serial reading suite runs its loggers over real pseudo-terminals; what waits out the
# read's bounds (missing and refused replies, retries, late replies) plays on a virtual clock
# (tst_comreadfaults, tst_comreplies). Its sample times are the logger's wall clock: again in
# a zone whose summer time is negative.
corvane_add_test_variant(tst_comread_dublin tst_comread ENV TZ=Europe/Dublin)
