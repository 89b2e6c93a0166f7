# The shared translation manager under real system languages: Qt reads them from the
# environment once per process, so each language is its own run.
foreach(variant IN ITEMS
    "es419|LANGUAGE=es_MX|es-419|3|0"
    "zhHans|LANGUAGE=zh_CN:en|zh-Hans-CN|0|1"
    "ptPT|LC_ALL=pt_PT.UTF-8|pt-PT|5|0"
    "deDE|LANG=de_DE.UTF-8|de-DE|0|0"
    "enGB|LANG=en_GB.UTF-8|en-GB|1|0")
  string(REPLACE "|" ";" fields "${variant}")
  list(GET fields 0 suffix)
  list(GET fields 1 language_env)
  list(GET fields 2 first)
  list(GET fields 3 type)
  list(GET fields 4 zh)
  corvane_add_test_variant(tst_localizedstringmanager_${suffix} tst_localizedstringmanager
    ARGS sharedInstanceFollowsSystemLanguage
    ENV ${language_env} CORVANE_EXPECT_FIRST_LANGUAGE=${first}
        CORVANE_EXPECT_LANGUAGE_TYPE=${type} CORVANE_EXPECT_LANGUAGE_ZH=${zh})
endforeach()
