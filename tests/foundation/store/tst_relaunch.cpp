#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Relaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The real relaunch: pending saves reach the file, a new instance starts, and the old one
    // leaves its event loop normally instead of being killed.
    void startsAgainAndQuitsNormally()
    {
        QTemporaryDir folder;
        QProcess first;
        first.start(QStringLiteral(STORE_RELAUNCH_PROBE), {folder.path()});
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.readAllStandardOutput().trimmed(), QByteArray("loop 0 relaunched 1 storeOpen 0"));
        QCOMPARE(first.exitCode(), 0);

        QFile answer(folder.filePath(QStringLiteral("relaunched.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(answer.exists() && answer.size() > 0, TestSupport::kPatienceMs);
        QVERIFY(answer.open(QIODevice::ReadOnly));
        QCOMPARE(answer.readAll(), QByteArray("1"));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_Relaunch)
#include "tst_relaunch.moc"
