// Exercises the real relaunch. First start: queues a save, asks for a restart and reports
// how its event loop ended. The instance it starts: checks that the queued save reached the
// file and writes the answer to "relaunched.txt".
//   store_relaunch_probe <profile folder>

#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    LocalStore &store = LocalStore::shared();
    if (!store.open(folder + QStringLiteral("/database.db")))
        return 1;

    QFile marker(folder + QStringLiteral("/first-run"));
    if (marker.exists()) {
        QFile answer(folder + QStringLiteral("/relaunched.txt"));
        if (!answer.open(QIODevice::WriteOnly))
            return 1;
        answer.write(QByteArray::number(store.count<Setting>(StoreQuery::byAttribute(
            QStringLiteral("name"), QStringLiteral("before-relaunch"))).value));
        return 0;
    }
    if (!marker.open(QIODevice::WriteOnly))
        return 1;
    marker.close();

    store.saveInBackground([](StoreContext &ctx) {
        Setting s;
        s.name = QStringLiteral("before-relaunch");
        return ctx.save(s);
    });
    bool relaunched = false;
    QTimer::singleShot(0, [&] { relaunched = QVUserManager::shareInstance()->restartOurselves(); });
    const int loop = app.exec();
    std::printf("loop %d relaunched %d storeOpen %d\n", loop, int(relaunched), int(store.isOpen()));
    return relaunched && !store.isOpen() ? 0 : 1;
}
