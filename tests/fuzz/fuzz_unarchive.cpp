// libFuzzer entry point for the keyed unarchiver; built only by scripts/fuzz-archive.
#include "UnarchiveCheck.h"

#include <cstdio>
#include <cstdlib>

// Checks one fuzzer input as a keyed archive and, if that raises no problem, as a recording. A
// problem is printed and aborts the process, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    registerUnarchiveCheckClasses();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem = checkUnarchive(input);
    if (problem.isEmpty())
        problem = checkRecordingUnarchive(input);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
