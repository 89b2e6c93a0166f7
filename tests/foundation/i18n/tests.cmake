# The shared translation manager under real system languages: Qt reads them from the
# environment once per process, so each language is its own run, and the suite runner
# leaves them as given (CORVANE_TEST_SYSTEM_LANGUAGE). An empty LANGUAGE lets LC_ALL or
# LANG decide; the runs for LANG empty LC_ALL and LC_MESSAGES too, which the shell CTest is
# started from may set and which come before LANG.
function(corvane_language_variant suffix first type zh)
  corvane_add_test_variant(tst_localizedstringmanager_${suffix} tst_localizedstringmanager
    ARGS sharedInstanceFollowsSystemLanguage
    ENV CORVANE_TEST_SYSTEM_LANGUAGE=1 ${ARGN} CORVANE_EXPECT_FIRST_LANGUAGE=${first}
        CORVANE_EXPECT_LANGUAGE_TYPE=${type} CORVANE_EXPECT_LANGUAGE_ZH=${zh})
endfunction()

corvane_language_variant(es419 es-419 3 0 LANGUAGE=es_MX)
corvane_language_variant(zhHans zh-Hans-CN 0 1 LANGUAGE=zh_CN:en)
corvane_language_variant(ptPT pt-PT 5 0 LANGUAGE= LC_ALL=pt_PT.UTF-8)
corvane_language_variant(deDE de-DE 0 0 LANGUAGE= LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8)
corvane_language_variant(enGB en-GB 1 0 LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8)
