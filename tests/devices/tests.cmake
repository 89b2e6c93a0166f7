# An archive's dates are instants: its golden fixture must decode alike in any zone.
corvane_add_test_variant(tst_devicearchivegolden_berlin tst_devicearchivegolden ENV TZ=Europe/Berlin)
# Under a desktop with a decimal comma, as its fixture's reals and the catalogue's are read there.
corvane_add_test_variant(tst_devicearchivegolden_comma_desktop tst_devicearchivegolden ENV LC_ALL=es_ES.UTF-8)
