#include "foundation/ComplianceMode.h"
#include "foundation/QVUserManager.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTest>

namespace {

// Settings keys that must stay absent after a plain read. A key left out here would let a getter
// that stores its default go unnoticed.
const QStringList ownKeys = {
    QStringLiteral("fda"), QStringLiteral("trylogincount"), QStringLiteral("protecttime"),
    QStringLiteral("expiretime"), QStringLiteral("startGuide"), QStringLiteral("continueConfig"),
    QStringLiteral("continueConfigDeviceName"), QStringLiteral("systemSetting"),
    QStringLiteral("cloudSetupArray"), QStringLiteral("isSyncLocalTimeZone"),
};

// Counts through a pointer to the test's own int because setRelauncher() takes the object over by
// unique_ptr. The count therefore carries on when one relauncher replaces another, and the int
// must outlive the calls to relaunch().
class CountingRelauncher : public Relauncher
{
public:
    explicit CountingRelauncher(int *calls, bool outcome)
        : m_calls(calls)
        , m_outcome(outcome)
    {
    }
    bool relaunch() override
    {
        ++*m_calls;
        return m_outcome;
    }

private:
    int *m_calls;
    bool m_outcome;
};

} // namespace

class tst_UserManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void emptyDefaultsGiveDefaultsAndWriteNothing()
    {
        StoreTestProfile profile;
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        QVERIFY(!m->fdaEnable());
        QVERIFY(!m->skipGuide());
        QVERIFY(!m->isContinueConfig());
        QVERIFY(!m->isSyncLocalTimeZone());
        QCOMPARE(m->tryLoginCount(), 3);
        QCOMPARE(m->protectTime(), 5);
        QCOMPARE(m->expireTime(), 30);
        // Null means no name was ever recorded. An empty but non-null name means one was recorded
        // with no device connected, as continueConfigRecordsTheConnectedModel() checks.
        QVERIFY(m->continueConfigDeviceName().isNull());
        QCOMPARE(m->settingConfigMap().value(QStringLiteral("ip")).toString(),
                 QStringLiteral("cloud.corvanelog.example"));
        QCOMPARE(m->cloudSetupArray().size(), 2);
        QVERIFY(m->cloudSetupArray().first().toMap().contains(QStringLiteral("value")));
        QVERIFY(!m->isAuto()); // the resource has no "auto" entry

        // Looked at only after the getters have run, so a default written back by any of them
        // would show up here. The key is passed as the message to name the culprit.
        QSettings settings;
        for (const QString &key : ownKeys)
            QVERIFY2(!settings.contains(key), qPrintable(key));
    }

    void emptyCollectionsCountAsMissing_data()
    {
        QTest::addColumn<QVariant>("systemSetting");
        QTest::addColumn<QVariant>("cloudSetupArray");
        // An empty map or list is present in the settings, yet must give the same defaults as no
        // entry at all.
        QTest::newRow("empty") << QVariant(QVariantMap()) << QVariant(QVariantList());
        // Neither value converts to what is expected: "x" is no map and 42 is no list, so both
        // getters must fall back, the list again to 2 entries.
        QTest::newRow("wrong kind") << QVariant(QStringLiteral("x")) << QVariant(42);
    }
    void emptyCollectionsCountAsMissing()
    {
        QFETCH(QVariant, systemSetting);
        QFETCH(QVariant, cloudSetupArray);
        StoreTestProfile profile;
        // Each temporary QSettings shares its data with the others in the process, so the value is
        // visible to the reload() below. Writing after reload() would test nothing.
        QSettings().setValue(QStringLiteral("systemSetting"), systemSetting);
        QSettings().setValue(QStringLiteral("cloudSetupArray"), cloudSetupArray);
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        QCOMPARE(m->settingConfigMap().value(QStringLiteral("port")).toString(), QStringLiteral("443"));
        QCOMPARE(m->cloudSetupArray().size(), 2);
        // Falling back happens in memory only; the unusable value stays in the settings as it was.
        QCOMPARE(QSettings().value(QStringLiteral("systemSetting")), systemSetting); // not overwritten
    }

    void storedNumbers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // Zero is a real value and must not be mistaken for a missing one, which would give 3.
        QTest::newRow("zero stays zero") << QVariant(0) << 0;
        QTest::newRow("number") << QVariant(7) << 7;
        // Text-based settings formats hand numbers back as strings, so "4" has to be read as 4.
        QTest::newRow("digits as text") << QVariant(QStringLiteral("4")) << 4;
        // A bare toInt() turns "abc" into 0, which the first row treats as valid. The failed
        // conversion has to be noticed for the result to be 3.
        QTest::newRow("garbled text gives the default") << QVariant(QStringLiteral("abc")) << 3;
    }
    void storedNumbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        StoreTestProfile profile;
        QSettings().setValue(QStringLiteral("trylogincount"), stored);
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        QCOMPARE(m->tryLoginCount(), expected);
    }

    void settersWriteAtOnce()
    {
        StoreTestProfile profile;
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        QVariantMap map{{QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("port"), QStringLiteral("8080")},
                        {QStringLiteral("auto"), true}};
        const QVariantList servers{QVariantMap{{QStringLiteral("title"), QStringLiteral("local")},
                                               {QStringLiteral("value"), QStringLiteral("127.0.0.1")}}};
        // The numbers differ from the defaults 3, 5 and 30, so a setter that stored nothing cannot
        // pass after the reload() below.
        QVERIFY(m->setTryLoginCount(0));
        QVERIFY(m->setProtectTime(10));
        QVERIFY(m->setExpireTime(90));
        QVERIFY(m->setSkipGuide(true));
        QVERIFY(m->setIsSyncLocalTimeZone(true));
        QVERIFY(m->setSettingConfigMap(map));
        QVERIFY(m->setCloudSetupArray(servers));
        // isAuto() follows the "auto" entry of the map just set, before any reload.
        QVERIFY(m->isAuto());

        m->reload(); // what the next start will see
        QCOMPARE(m->tryLoginCount(), 0);
        QCOMPARE(m->protectTime(), 10);
        QCOMPARE(m->expireTime(), 90);
        QVERIFY(m->skipGuide());
        QVERIFY(m->isSyncLocalTimeZone());
        QCOMPARE(m->settingConfigMap(), map);
        QCOMPARE(m->cloudSetupArray(), servers);
        QVERIFY(m->isAuto());
        // The skip flag is stored under "startGuide" without being inverted: true there means the
        // guide is skipped.
        QCOMPARE(QSettings().value(QStringLiteral("startGuide")).toBool(), true);
    }

    void continueConfigRecordsTheConnectedModel()
    {
        StoreTestProfile profile;
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        // An empty function stands for no source of a device name.
        m->setConnectedDeviceNameSource({});
        QVERIFY(m->setIsContinueConfig(true));
        QVERIFY(m->isContinueConfig());
        // This check has to be separate, because QString compares null and empty as equal and the
        // next line would accept either.
        QVERIFY(!m->continueConfigDeviceName().isNull());
        QCOMPARE(m->continueConfigDeviceName(), QString());
        QCOMPARE(QSettings().value(QStringLiteral("continueConfigDeviceName")).toString(), QString());

        // The model is recorded when the flag goes off as well as when it goes on.
        m->setConnectedDeviceNameSource([] { return QStringLiteral("KQ5"); });
        QVERIFY(m->setIsContinueConfig(false));
        // With the source gone before reload(), "KQ5" can only come from the settings.
        m->setConnectedDeviceNameSource({});
        m->reload();
        QVERIFY(!m->isContinueConfig());
        QCOMPARE(m->continueConfigDeviceName(), QStringLiteral("KQ5"));
    }

    void complianceSwitchOnlyGoesOn()
    {
        StoreTestProfile profile;
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        QVERIFY(m->setFdaEnable(false)); // off while off is harmless
        QVERIFY(m->setFdaEnable(true));
        QVERIFY(m->fdaEnable());
        QVERIFY(QSettings().value(QStringLiteral("fda")).toBool());
        QVERIFY(ComplianceMode::isRecordedInStore());

        // Must come before the call that logs. It also makes the test fail if the warning is never
        // issued.
        QTest::ignoreMessage(QtWarningMsg, "the compliance mode cannot be switched off");
        QVERIFY(!m->setFdaEnable(false));
        QVERIFY(m->fdaEnable());

        // With the key gone, the mode must still be found on, so the "fda" entry alone does not
        // decide it.
        QSettings().remove(QStringLiteral("fda")); // a hand-edited settings file
        m->reload();
        QVERIFY(m->fdaEnable());
    }

    void complianceSwitchFailsWithoutStore()
    {
        StoreTestProfile profile(false);
        QVUserManager *m = QVUserManager::shareInstance();
        m->reload();
        // A failed switch must leave no trace: neither the flag in memory nor the key in the
        // settings may change.
        QVERIFY(!m->setFdaEnable(true));
        QVERIFY(!m->fdaEnable());
        QVERIFY(!QSettings().contains(QStringLiteral("fda")));
    }

    void restartGoesThroughTheRelauncher()
    {
        QVUserManager *m = QVUserManager::shareInstance();
        int calls = 0;
        m->setRelauncher(std::make_unique<CountingRelauncher>(&calls, true));
        QVERIFY(m->restartOurselves());
        m->setRelauncher(std::make_unique<CountingRelauncher>(&calls, false));
        // The relauncher's own result is passed on to the caller, and a failure still counts as a
        // call.
        QVERIFY(!m->restartOurselves());
        QCOMPARE(calls, 2);
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_UserManager)
#include "tst_usermanager.moc"
