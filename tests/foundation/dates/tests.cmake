# The date tests again under two fixed time zones: one without daylight saving east of UTC,
# one with daylight saving west of it.
corvane_add_test_variant(tst_dates_shanghai tst_dates ENV TZ=Asia/Shanghai)
corvane_add_test_variant(tst_dates_new_york tst_dates ENV TZ=America/New_York)
# Where summer time is the zone's standard time and winter its "negative summer time":
# Qt resolves a wall time repeated in autumn to its second pass there, not the first.
corvane_add_test_variant(tst_dates_dublin tst_dates ENV TZ=Europe/Dublin)
