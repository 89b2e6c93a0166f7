#pragma once

// Each tests/<area> folder builds into one program holding all its suites, so a cold build
// compiles and links a dozen programs rather than two hundred. A suite registers itself under
// its file's name (tst_<name>) and CTest runs it alone: `tests_<area> tst_<name> [Qt Test
// arguments]`, in a process of its own, set up exactly as Qt Test's own main would set it up.

#include <QTest>

namespace SuiteRegistry {

using Run = int (*)(int argc, char **argv);

// Registers the suite of the source file `file` (the file's base name is the suite's name).
bool add(const char *file, Run run);
// The suite's entry point, or null for a name no suite of this program carries.
Run find(const char *name);
// Every suite's name, sorted.
QStringList names();

} // namespace SuiteRegistry

#define CORVANE_SUITE_MAIN_WITH(TestObject, ...)                                                     \
    static int corvaneRunSuite_##TestObject(int argc, char **argv)                                  \
    {                                                                                               \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                          \
        __VA_ARGS__                                                                                 \
        TestObject tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }                                                                                               \
    [[maybe_unused]] static const bool corvaneSuiteAdded_##TestObject =                             \
        SuiteRegistry::add(__FILE__, &corvaneRunSuite_##TestObject);

// The application object QTEST_MAIN would make (QApplication where the program links widgets).
#define CORVANE_TEST_MAIN(TestObject) CORVANE_SUITE_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
// A QCoreApplication only, as QTEST_GUILESS_MAIN.
#define CORVANE_TEST_GUILESS_MAIN(TestObject)                                                      \
    CORVANE_SUITE_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
