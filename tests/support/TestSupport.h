#pragma once

#include <QString>

// Small helpers shared by the test suites.
namespace TestSupport {

// Absolute path of a file below tests/ (fixtures, golden files).
QString testDataPath(const QString &relative);

// Absolute path of a file of the source tree (sources, resources).
QString sourcePath(const QString &relative);

// Puts QStandardPaths into test mode and names the application the way main() does,
// so that settings and the store land in throw-away folders.
void initTestApplication();

} // namespace TestSupport
