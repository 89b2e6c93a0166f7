#include "app/startup/SingleInstance.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A profile of the test's own: the lock file and the socket both lie in its folder.
struct InstanceProfile
{
    QTemporaryDir dir;
    QString lock() const { return dir.filePath(u"CorvaneLog.lock"_s); }
    QString socket() const { return dir.filePath(u"instance.socket"_s); }
};

// A probe run that the test's own event loop goes on under (the first instance answers from it).
QByteArray runProbe(const InstanceProfile &profile, const QString &mode)
{
    QProcess probe;
    probe.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {profile.lock(), profile.socket(), mode});
    if (!probe.waitForStarted())
        return "not started";
    if (!QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, TestSupport::kPatienceMs)) {
        probe.kill();
        probe.waitForFinished();
        return "still running";
    }
    return probe.readAllStandardOutput().trimmed() + " exit " + QByteArray::number(probe.exitCode());
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // A second start finds the first running, brings its window forward and ends.
    void secondStartBringsTheFirstForward()
    {
        InstanceProfile profile;
        int raised = 0;
        SingleInstance first(profile.lock(), profile.socket());
        QCOMPARE(first.acquire(0, 0, [&] { ++raised; }), SingleInstance::Outcome::First);

        QCOMPARE(runProbe(profile, u"ask"_s), "already-running exit 0"_ba);
        QTRY_COMPARE_WITH_TIMEOUT(raised, 1, TestSupport::kPatienceMs);
        QCOMPARE(runProbe(profile, u"ask"_s), "already-running exit 0"_ba);
        QTRY_COMPARE_WITH_TIMEOUT(raised, 2, TestSupport::kPatienceMs);
        // The first still holds the profile: nothing of the second was left in its place.
        QVERIFY(QFile::exists(profile.lock()));
    }

    // An instance that holds the lock but never answers is reported, not taken over.
    void holderThatDoesNotAnswer()
    {
        InstanceProfile profile;
        QLockFile held(profile.lock());
        QVERIFY(held.tryLock(0));
        QCOMPARE(runProbe(profile, u"ask"_s), "unanswered exit 0"_ba);
    }

    // A run that crashed left its lock and its socket: the next start takes both over.
    void crashedRunDoesNotBlock()
    {
        InstanceProfile profile;
        QProcess crashed;
        crashed.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {profile.lock(), profile.socket(), u"hold"_s});
        QVERIFY(crashed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(crashed.canReadLine(), TestSupport::kPatienceMs);
        QCOMPARE(crashed.readLine().trimmed(), "first"_ba);
        crashed.kill(); // SIGKILL: nothing is cleaned up
        QVERIFY(crashed.waitForFinished());
        QVERIFY(QFile::exists(profile.lock()));

        int raised = 0;
        SingleInstance next(profile.lock(), profile.socket());
        QCOMPARE(next.acquire(0, 0, [&] { ++raised; }), SingleInstance::Outcome::First);
        QCOMPARE(runProbe(profile, u"ask"_s), "already-running exit 0"_ba);
        QTRY_COMPARE_WITH_TIMEOUT(raised, 1, TestSupport::kPatienceMs);
    }

    // The program's own restart: the new process starts while the old one still holds the
    // lock, and must wait for it rather than take itself for a second start.
    void relaunchWaitsForTheLock()
    {
        InstanceProfile profile;
        QProcess first;
        first.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {profile.lock(), profile.socket(), u"relaunch"_s});
        QVERIFY(first.waitForFinished(TestSupport::kPatienceMs));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QFile answer(profile.dir.filePath(u"relaunched.txt"_s));
        QTRY_VERIFY_WITH_TIMEOUT(answer.exists() && answer.size() > 0, TestSupport::kPatienceMs);
        QVERIFY(answer.open(QIODevice::ReadOnly));
        QCOMPARE(answer.readAll(), "first"_ba);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
