# The logger dates are local wall-clock times: run the byte codecs again in a zone with
# daylight-saving changes.
corvane_add_test_variant(tst_bytecodecs_berlin tst_bytecodecs ENV TZ=Europe/Berlin)
