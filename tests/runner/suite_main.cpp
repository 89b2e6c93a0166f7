// The main of every tests_<area> program: runs the one suite named by the first argument and
// hands the rest to Qt Test, so `tests_foundation tst_digests -v2 md5` behaves as the suite's
// own program would with `-v2 md5`.

#include "support/SuiteMain.h"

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
    return run(argc - 1, argv + 1);
}
