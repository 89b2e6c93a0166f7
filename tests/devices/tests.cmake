# An archive's dates are instants: its golden fixture must decode alike in any zone.
corvane_add_test_variant(tst_devicearchivegolden_berlin tst_devicearchivegolden ENV TZ=Europe/Berlin)
