# The compliance page's layouts once more in the face of a Chinese desktop, whose Latin text
# is a third taller: a user there may switch the interface to Spanish or Portuguese.
if(CORVANE_BUILD_APP)
  corvane_add_test_variant(tst_compliancepage_chinese_desktop tst_compliancepage
    ENV CORVANE_TEST_DESKTOP_LANGUAGE=zh-cn ARGS everyTitleAndCellShowsWhole)
endif()
