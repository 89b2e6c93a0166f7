#include "foundation/Relauncher.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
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
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForReplacedInstance(5000));
        // Well short of the 5 s it would wait for a live instance.
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!qEnvironmentVariableIsSet(kRelaunchedFromVariable));
    }

    void waitsUntilTheReplacedInstanceEnds()
    {
        QProcess previous;
        previous.start(u"/bin/sleep"_s, {u"0.4"_s});
        QVERIFY(previous.waitForStarted());
        qputenv(kRelaunchedFromVariable, QByteArray::number(previous.processId()));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForReplacedInstance(5000));
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!qEnvironmentVariableIsSet(kRelaunchedFromVariable));
        previous.waitForFinished();
    }

    void goesOnWhenItNeverEnds()
    {
        QProcess previous;
        previous.start(u"/bin/sleep"_s, {u"30"_s});
        QVERIFY(previous.waitForStarted());
        qputenv(kRelaunchedFromVariable, QByteArray::number(previous.processId()));
        QVERIFY(!waitForReplacedInstance(100));
        previous.kill();
        previous.waitForFinished();
    }
};

CORVANE_TEST_MAIN(TestRelaunchWait)
#include "tst_relaunchwait.moc"
