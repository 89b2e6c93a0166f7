# The progress windows' places on a 1024 x 768 screen at scale two, whose 512 x 384 points
# are lower than the rule for larger screens allows for (the screen is the toolkit's).
if(CORVANE_BUILD_APP)
  corvane_add_test_variant(tst_progresswindow_scale2 tst_progresswindow
    ENV "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/../../toolkit/small-screen.json"
        QT_SCALE_FACTOR=2 CORVANE_EXPECT_SCREEN_AREA=512x384)
endif()
