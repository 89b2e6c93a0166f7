# The logger clock is checked in two more local time zones, one with daylight saving.
if(CORVANE_BUILD_APP)
  corvane_add_test_variant(tst_usbformrules_newyork tst_usbformrules ENV TZ=America/New_York ARGS loggerClock)
  corvane_add_test_variant(tst_usbformrules_kolkata tst_usbformrules ENV TZ=Asia/Kolkata ARGS loggerClock)
endif()
