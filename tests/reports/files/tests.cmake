# Record times are local wall-clock texts: read them again where summer time ends, and
# where the offset is negative.
corvane_add_test_variant(tst_csfimport_berlin tst_csfimport ENV TZ=Europe/Berlin)
corvane_add_test_variant(tst_csfdocument_new_york tst_csfdocument ENV TZ=America/New_York)
# And where winter is the zone's "negative summer time" (Dublin), which the zone database's
# flags and Qt's resolution of a repeated wall time treat unlike every other zone.
corvane_add_test_variant(tst_csfdocument_dublin tst_csfdocument ENV TZ=Europe/Dublin)
corvane_add_test_variant(tst_recordtimeorder_dublin tst_recordtimeorder ENV TZ=Europe/Dublin)
