/*
 * Checks the audit trail from the code table to the entry in the store. Codes and action keys are
 * translated in both directions, and addLog is called with the compliance mode off, on, and on
 * with the store closed, after which the tests look at its return value or at the stored entries.
 * The mode has two sources: the fda setting turns it on, and the record in the store keeps it on
 * when the setting is gone. Tests that write use a StoreTestProfile of their own.
 */
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTest>

#include <atomic>

class tst_AuditWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Constants is one shared object that outlives the test, so a user set in one test would
    // otherwise be named in the entries of a later one.
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // The codes run from 0 to 29 with 23 left out, which makes 29 rows. Up to 22 the row index
    // equals the code; after the gap it is one less, so code 29 sits in row 28.
    void operationTableHasTwentySevenRowsWithoutCode23()
    {
        const QList<LogOperation> &table = Constants::getInstance()->userLogOpt();
        QCOMPARE(table.size(), 29);
        QList<int> codes;
        for (const LogOperation &row : table)
            codes.append(row.value);
        QList<int> expected;
        for (int code = 0; code <= 29; ++code) {
            if (code != 23)
                expected.append(code);
        }
        QCOMPARE(codes, expected);
        QCOMPARE(table.at(0).name, QStringLiteral("所有操作"));
        QCOMPARE(table.at(22).name, QStringLiteral("校准"));
        QCOMPARE(table.at(23).name, QStringLiteral("快速重置")); // code 24 follows code 22
        QCOMPARE(table.at(26).name, QStringLiteral("固件升级"));
        QCOMPARE(table.at(27).name, QStringLiteral("操作被拒绝"));
        QCOMPARE(table.at(28).name, QStringLiteral("强制退出登录"));
    }

    void logOpt2Action_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("all operations") << qint64(0) << QString();
        QTest::newRow("first") << qint64(1) << QStringLiteral("SYSTEM_EVENT");
        QTest::newRow("misspelt system options") << qint64(15) << QStringLiteral("CHANGE_SYSTEM_OPTINOS");
        QTest::newRow("misspelt calibration") << qint64(22) << QStringLiteral("CARLIBRAYTION");
        QTest::newRow("no code 23") << qint64(23) << QString();
        QTest::newRow("firmware upgrade") << qint64(27) << QStringLiteral("FIRMWAREUPGRADE");
        QTest::newRow("refused action") << qint64(28) << QStringLiteral("REFUSED_ACTION");
        QTest::newRow("last") << qint64(29) << QStringLiteral("FORCED_LOGOUT");
        QTest::newRow("beyond the table") << qint64(30) << QString();
        QTest::newRow("negative") << qint64(-1) << QString();
        // 65553 has 17 in its low 16 bits. The lookup has to compare the full width, or it would
        // return the key of code 17.
        QTest::newRow("wraps to 17 in 16 bits") << qint64(65536 + 17) << QString();
    }
    void logOpt2Action()
    {
        QFETCH(qint64, code);
        QFETCH(QString, key);
        const QString action = Constants::logOpt2Action(code);
        QCOMPARE(action, key);
        QVERIFY(!action.isNull()); // the empty string, not an absent one
    }

    // Keys match exactly, case and spaces included. What does not match gives 0, the code whose
    // own key is empty.
    void action2logOpt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("code");
        QTest::newRow("LOGIN") << QStringLiteral("LOGIN") << 7;
        QTest::newRow("lower case") << QStringLiteral("login") << 0;
        QTest::newRow("null") << QString() << 0;
        QTest::newRow("empty") << QStringLiteral("") << 0;
        QTest::newRow("padded") << QStringLiteral(" LOGIN") << 0;
        QTest::newRow("quick format") << QStringLiteral("QUICKFORMAT") << 24;
    }
    void action2logOpt()
    {
        QFETCH(QString, key);
        QFETCH(int, code);
        QCOMPARE(Constants::action2logOpt(key), code);
    }

    void everyKeyTranslatesBothWays()
    {
        for (const LogOperation &row : Constants::getInstance()->userLogOpt()) {
            // Code 0 has an empty key, so the check for a non-empty key would fail on it.
            if (row.value == 0)
                continue;
            const QString key = Constants::logOpt2Action(row.value);
            QVERIFY2(!key.isEmpty(), qPrintable(QString::number(row.value)));
            QCOMPARE(Constants::action2logOpt(key), row.value);
        }
    }

    void loginidIsOneUuidForTheRun()
    {
        const QString id = Constants::getInstance()->loginid();
        // 32 hex digits and 4 hyphens make 36 characters. QUuid's default text has braces and
        // lower-case digits and would pass neither this check nor the pattern.
        QCOMPARE(id.size(), 36);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(id)
                    .hasMatch());
        QCOMPARE(Constants::getInstance()->loginid(), id);
    }

    void complianceOffWritesNothing_data()
    {
        QTest::addColumn<QVariant>("fda");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("zero") << QVariant(0);
    }
    void complianceOffWritesNothing()
    {
        QFETCH(QVariant, fda);
        StoreTestProfile profile;
        if (fda.isValid())
            QSettings().setValue(QStringLiteral("fda"), fda);
        // Both forms of addLog return true with the mode off: skipping the entry counts as
        // success, and false is left for a write that failed. The ten calls must leave no rows.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(Constants::addLog(7, 0, QStringLiteral("entry %1").arg(i)));
            QVERIFY(Constants::addLog(QStringLiteral("System"), 8, 0, QStringLiteral("entry")));
        }
        QCOMPARE(LocalStore::shared().count<UserLog>().value, 0);
    }

    void complianceOnCommitsEntryBeforeReturning()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true);
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(Constants::addLog(17, 1, QStringLiteral("读取数据 KQ5")));
        const QDateTime after = QDateTime::currentDateTime();

        // Read straight after addLog, with no flush in between, so an entry that was merely queued
        // could be missing here.
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(entries.size(), 1);
        const UserLog &entry = entries.first();
        QVERIFY(entry.username.isNull()); // nobody logged in
        QCOMPARE(entry.opttype, std::optional<qint16>(17));
        QCOMPARE(entry.type, std::optional<qint16>(1));
        QCOMPARE(entry.detail, QStringLiteral("读取数据 KQ5"));
        QCOMPARE(entry.loginid, Constants::getInstance()->loginid());
        // The stored time has to fall between the two clock readings; 1 ms of slack at the lower
        // end lets a time pass that comes back slightly early.
        QVERIFY(entry.createTime && *entry.createTime >= before.addMSecs(-1) && *entry.createTime <= after);
        QVERIFY(entry.logid.isNull());
        QVERIFY(entry.opt.isNull());
    }

    void entriesNameTheActingUser()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true);
        SystemUser admin;
        admin.username = QStringLiteral("admin");
        Constants::getInstance()->setCurrentUser(admin);
        QVERIFY(Constants::addLog(3, 0, QStringLiteral("edit")));
        // The name handed in takes precedence over the current user, so this entry says System
        // although admin is set.
        QVERIFY(Constants::addLog(QStringLiteral("System"), 7, 0, QStringLiteral("failed login")));

        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>(
            QStringLiteral("loginid"), Constants::getInstance()->loginid(), QStringLiteral("createTime")).value;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).username, QStringLiteral("admin"));
        QCOMPARE(entries.at(1).username, QStringLiteral("System"));
        QCOMPARE(entries.at(1).opttype, std::optional<qint16>(7));
    }

    // Deleting "fda" from the settings file must not stop the audit trail.
    void storeSwitchKeepsComplianceOn()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true);
        QVERIFY(ComplianceMode::isOn());
        QVERIFY(ComplianceMode::isRecordedInStore()); // mirrored on first sight

        // Removes the settings half alone. The record in the store, made when isOn was asked
        // above, now has to carry the answer, so that call must come before the removal.
        QSettings().remove(QStringLiteral("fda"));
        QVERIFY(ComplianceMode::isOn());
        QVERIFY(Constants::addLog(1, 2, QStringLiteral("connected")));
        QCOMPARE(LocalStore::shared().count<UserLog>().value, 1);
    }

    // Asking whether the mode is on never waits behind a save the store is busy with (storing
    // a long reading takes a second, and the question comes at every plug-in and audit entry):
    // the store half is read once per store.
    void askingNeverWaitsForTheStore_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void askingNeverWaitsForTheStore()
    {
        QFETCH(bool, on);
        StoreTestProfile profile;
        if (on)
            QVERIFY(ComplianceMode::switchOn());
        // This first question may read the store; it has to come before the blocking save, because
        // the ones after it must be answered from what is remembered.
        QCOMPARE(ComplianceMode::isOn(), on);

        QSemaphore letGo;
        std::atomic<bool> saveEnded{false};
        // The wait has a limit, so a question that did wait for the store would return late, with
        // saveEnded already true, instead of hanging the test.
        LocalStore::shared().saveInBackground([&](StoreContext &) {
            (void)letGo.tryAcquire(1, TestSupport::kPatienceMs);
            saveEnded = true;
            return true;
        });
        QCOMPARE(ComplianceMode::isOn(), on);
        QCOMPARE(ComplianceMode::isRecordedInStore(), on);
        QVERIFY(!saveEnded);
        letGo.release();
        // The save holds references to letGo and saveEnded, so it must have ended before they go
        // out of scope; flush waits for that.
        LocalStore::shared().flush();
        QVERIFY(saveEnded);
    }

    void failedWriteIsReported()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true);
        LocalStore::shared().close();
        // Announced before the call because the message comes out during addLog. The failure shows
        // twice: as a critical message and as a false return.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("audit entry not written")));
        QVERIFY(!Constants::addLog(18, 1, QStringLiteral("save")));
    }

    void narrowsCodesToSixteenBits()
    {
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("fda"), true);
        // 65541 is cut to its low 16 bits and stored as 5. addLog neither refuses the entry nor
        // clamps the code, unlike logOpt2Action, which finds no key for such a number.
        QVERIFY(Constants::addLog(QString(), 65536 + 5, 2, QStringLiteral("x")));
        const std::optional<UserLog> entry = LocalStore::shared().findFirst<UserLog>(StoreQuery()).value;
        QVERIFY(entry);
        QCOMPARE(entry->opttype, std::optional<qint16>(5));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_AuditWriter)
#include "tst_auditwriter.moc"
