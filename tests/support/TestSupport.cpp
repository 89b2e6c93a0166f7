/*
 * Builds fixture and source paths from directory macros fixed at compile time, and sets the
 * process-wide test mode and application identity from which QStandardPaths derives its folders,
 * so initTestApplication() belongs before any such lookup.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace TestSupport {

QString testDataPath(const QString &relative)
{
    return QStringLiteral(CORVANE_TEST_DATA_DIR "/") + relative;
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/") + relative;
}

void initTestApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
}

} // namespace TestSupport
