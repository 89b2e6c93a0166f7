#include "foundation/Relauncher.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// A relaunched instance opens the store only once the one it replaces has ended.
class TestRelaunchWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void nothingToWaitFor_data()
    {
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("not relaunched") << QByteArray();
        QTest::newRow("not a number") << QByteArray("abc");
        QTest::newRow("itself") << QByteArray::number(QCoreApplication::applicationPid());
    }
    void nothingToWaitFor()
    {
        QFETCH(QByteArray, named);
        if (!named.isEmpty())
            qputenv(kRelaunchedFromVariable, named);
        // No time at all to wait: a live instance would make it give up.
        QVERIFY(waitForReplacedInstance(0));
        QVERIFY(!qEnvironmentVariableIsSet(kRelaunchedFromVariable));
    }

    void waitsUntilTheReplacedInstanceEnds()
    {
        QProcess previous;
        previous.start(u"/bin/sleep"_s, {u"1"_s});
        QVERIFY(previous.waitForStarted());
        const qint64 pid = previous.processId();
        qputenv(kRelaunchedFromVariable, QByteArray::number(pid));
        QVERIFY(waitForReplacedInstance(TestSupport::kPatienceMs));
        // It came back only once the instance had ended (a zombie until collected).
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            QCOMPARE(line.mid(line.lastIndexOf(')') + 2, 1), "Z"_ba);
        }
        QVERIFY(!qEnvironmentVariableIsSet(kRelaunchedFromVariable));
        previous.waitForFinished();
    }

    void goesOnWhenItNeverEnds()
    {
        QProcess previous;
        previous.start(u"/bin/sleep"_s, {u"600"_s});
        QVERIFY(previous.waitForStarted());
        qputenv(kRelaunchedFromVariable, QByteArray::number(previous.processId()));
        QVERIFY(!waitForReplacedInstance(100));
        previous.kill();
        previous.waitForFinished();
    }
};

CORVANE_TEST_MAIN(TestRelaunchWait)
#include "tst_relaunchwait.moc"
