# The web engine needs, in a test: no sandbox (tests may run as root, where it refuses to
# start with one), no GPU, and nothing fetched behind the test's back. Under the address
# sanitizer the engine's own library frees with a size that does not match its allocation
# (inside the library, not in our code); that one check is off for this suite only.
if(TARGET tests_webview)
  set(webengine_env ${CORVANE_TEST_ENV})
  if(CORVANE_SANITIZE)
    list(TRANSFORM webengine_env REPLACE "^ASAN_OPTIONS=(.*)$" "ASAN_OPTIONS=\\1:new_delete_type_mismatch=0")
  endif()
  list(APPEND webengine_env
    QTWEBENGINE_DISABLE_SANDBOX=1
    "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu --disable-background-networking --disable-component-update --no-proxy-server"
    QT_QUICK_BACKEND=software)
  set_tests_properties(tst_webenginepages PROPERTIES ENVIRONMENT "${webengine_env}")
endif()
