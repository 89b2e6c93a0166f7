// Writes a stream of audit entries with the compliance mode on and prints the number of each
// entry once addLog has returned, so that a test can kill it at any moment and check that
// every entry it was told about is in the store.
//   store_audit_writer <profile folder> <count>

#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    QSettings().setValue(QStringLiteral("fda"), true);
    if (const StoreResult opened = LocalStore::shared().open(folder + QStringLiteral("/database.db")); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return 1;
    }
    std::printf("loginid %s\n", qPrintable(Constants::getInstance()->loginid()));
    std::fflush(stdout);
    for (int i = 0; i < count; ++i) {
        if (!Constants::addLog(QStringLiteral("System"), 1, 2, QStringLiteral("entry %1").arg(i)))
            return 1;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    LocalStore::shared().close();
    return 0;
}
