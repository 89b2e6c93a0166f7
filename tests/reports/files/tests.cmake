# Record times are local wall-clock texts: read them again where summer time ends, and
# where the offset is negative.
corvane_add_test_variant(tst_csfimport_berlin tst_csfimport ENV TZ=Europe/Berlin)
corvane_add_test_variant(tst_csfdocument_new_york tst_csfdocument ENV TZ=America/New_York)
