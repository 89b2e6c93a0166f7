// The main of every tests_<area> program: runs the one suite named by the first argument and
// hands the rest to Qt Test, so `tests_foundation tst_digests -v2 md5` behaves as the suite's
// own program would with `-v2 md5`.

#include "support/SuiteMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    const auto usage = [&](FILE *to) {
        std::fprintf(to, "usage: %s <suite> [Qt Test arguments]\nsuites:\n", argv[0]);
        for (const QString &name : SuiteRegistry::names())
            std::fprintf(to, "  %s\n", qPrintable(name));
    };
    if (argc < 2 || argv[1][0] == '-') {
        const bool asked = argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
        usage(asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    const SuiteRegistry::Run run = SuiteRegistry::find(argv[1]);
    if (!run) {
        std::fprintf(stderr, "%s: no suite named %s\n", argv[0], argv[1]);
        usage(stderr);
        return 2;
    }
    // The suite runs under its own name, as its own program did: Qt takes the application
    // name from it, and with it the folders of QStandardPaths' test mode and the default
    // settings file, so suites running side by side keep their files apart.
    const std::string program(argv[0]);
    const std::string::size_type slash = program.rfind('/');
    std::string suiteProgram = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + argv[1];
    argv[1] = suiteProgram.data();
    // The application name alone keeps nothing apart: suites set the program's own name, and
    // a suite may run beside itself (repeated runs on a loaded machine). Each run gets a home
    // of its own, below which lie QStandardPaths' test-mode folders and the default settings
    // file, so that no suite reads what another writes meanwhile (a date format set by one
    // changed the axis labels of a picture another compared). Helper programs a suite starts
    // inherit it.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "%s: no temporary home: %s\n", argv[0], qPrintable(home.errorString()));
        return 2;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    // The suites expect the interface in simplified Chinese, the language its texts are
    // written in, whoever runs them: run by hand from a shell in the C locale the interface
    // would read English, from a desktop in its language. Only the runs that test how the
    // system's language is followed bring their own (CORVANE_TEST_SYSTEM_LANGUAGE=1). Dates
    // and numbers are not touched; the suites that depend on the zone set TZ themselves.
    if (qgetenv("CORVANE_TEST_SYSTEM_LANGUAGE") != "1")
        qputenv("LANGUAGE", "zh_CN");
    return run(argc - 1, argv + 1);
}
