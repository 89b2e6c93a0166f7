/*
 * Checks what a save on the system settings page sets off: the tabs are asked to store their
 * values, then come a message, an audit entry and either a notification or a restart. Alerts,
 * notifications and relaunches are written to one EventLog, so a single list comparison proves
 * both their order and that nothing else was logged. The recorders are installed before the save,
 * as they only see what happens afterwards. When a date or time format changed, the audit entry
 * precedes the message; otherwise it follows it. Further tests cover a refusing tab, tabs whose
 * view was not loaded and a tab without a title.
 */
#include "SettingsTestSupport.h"

#include "pages/settings/QVSystemSettingBaseViewController.h"
#include "pages/settings/QVSystemSettingCloundViewController.h"
#include "pages/settings/QVSystemSettingEmailViewController.h"
#include "pages/settings/QVSystemSettingRightViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "pages/settings/SettingsTabStrip.h"
#include "toolkit/QVPopUpButton.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// A tab that counts its saves and answers as told.
class StubTab : public QVBaseViewController, public QVSystemSettingProtocol
{
public:
    // The default title is not empty, so that a stub counts as an ordinary tab; the test of
    // untitled tabs passes an empty one.
    explicit StubTab(bool accepts, const QString &title = u"其他"_s)
        : m_accepts(accepts)
    {
        setTitle(title);
    }
    bool saveConfig() override
    {
        // Counted before answering, so a refused save shows up as well.
        ++saves;
        return m_accepts;
    }
    int saves = 0;

private:
    bool m_accepts;
};

QVSystemSettingBaseViewController *generalTab(const QVSystemSettingViewController &page)
{
    // Searched by type, so the helper does not depend on the tab order; null when the page has no
    // such tab.
    for (QVBaseViewController *tab : page.tabViewControllers()) {
        if (auto *general = qobject_cast<QVSystemSettingBaseViewController *>(tab))
            return general;
    }
    return nullptr;
}

QVSystemSettingCloundViewController *cloudTab(const QVSystemSettingViewController &page)
{
    for (QVBaseViewController *tab : page.tabViewControllers()) {
        if (auto *cloud = qobject_cast<QVSystemSettingCloundViewController *>(tab))
            return cloud;
    }
    return nullptr;
}

// Observes "system_setting_change" into the log for the life of the object.
class NotificationWatch : public QObject
{
public:
    explicit NotificationWatch(EventLog &log)
    {
        // The handler keeps a reference to the log, so the log must outlive the watch. The tests
        // declare the log first, which destroys it last.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::SystemSettingChange), this,
                                                     [&log](const Notification &) { log.add(u"notification"_s); });
    }
};

} // namespace

class tst_SystemSettingPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void saveWithoutRestart_data()
    {
        // Both rows expect the same events: a changed cloud option is no reason to restart.
        QTest::addColumn<bool>("changeCloud");
        QTest::newRow("nothing changed") << false;
        QTest::newRow("only a cloud option changed") << true;
    }
    void saveWithoutRestart()
    {
        QFETCH(bool, changeCloud);
        SettingsProfile profile(true);
        EventLog log;
        auto relauncher = std::make_unique<RecordingRelauncher>(log);
        // The relauncher writes to the same log, so an unwanted restart would appear as an extra
        // event and fail the comparison.
        QVUserManager::shareInstance()->setRelauncher(std::move(relauncher));
        AlertRecorder alerts(log);
        // Stays -1 if no alert appears, which keeps that case apart from an alert with 0 entries.
        int auditAtAlert = -1;
        alerts.setOnAlert([&] { auditAtAlert = SettingsProfile::auditEntries(); });
        NotificationWatch watch(log);

        QVSystemSettingViewController page;
        page.resize(1200, 700);
        page.show();
        if (changeCloud) {
            // Relies on the cloud tab being the second one; its button is clicked while that tab
            // is selected.
            page.selectTab(1);
            QTest::mouseClick(cloudTab(page)->uploadAutoButton(), Qt::LeftButton);
            // Checked before Save is pressed: the option already takes effect at the click.
            QVERIFY(QVUserManager::shareInstance()->isAuto());
        }
        QVCustomButton *save = page.rightVC()->saveButton();
        // Holds in both rows, so Save has its primary look even when nothing was changed.
        QCOMPARE(save->customState(), QVCustomButton::kPrimary);
        QTest::mouseClick(save, Qt::LeftButton);

        QCOMPARE(log.events, (QStringList{u"alert:保存成功"_s, u"notification"_s}));
        QCOMPARE(auditAtAlert, 0); // written after the message has closed
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        // A wrong size ends the test here, so first() below is not called on an empty list.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().opttype, std::optional<qint16>(15));
        QCOMPARE(entries.first().type, std::optional<qint16>(0));
        QCOMPARE(entries.first().detail, u"修改了偏好设置"_s);
    }

    void changedFormatRestarts_data()
    {
        // True changes the date format, false the time format; the other one keeps its value.
        QTest::addColumn<bool>("dateChanged");
        QTest::addColumn<AlertRecorder::Answer>("answer");
        QTest::addColumn<bool>("relaunchSucceeds");
        QTest::addColumn<QStringList>("expected");
        const QString restartMessage = u"alert:保存成功,应用重启后生效"_s;
        // No row lists a notification although a watch is installed: a save that asks for a
        // restart posts none, even if the message is closed or the restart fails.
        QTest::newRow("date format, confirmed") << true << AlertRecorder::Answer::Confirm << true
                                                << QStringList{restartMessage, u"relaunch"_s};
        QTest::newRow("time format, confirmed") << false << AlertRecorder::Answer::Confirm << true
                                                << QStringList{restartMessage, u"relaunch"_s};
        QTest::newRow("message closed") << true << AlertRecorder::Answer::Close << true
                                        << QStringList{restartMessage};
        // The failed relaunch is logged first, then a second alert asks the user to restart by
        // hand.
        QTest::newRow("restart fails") << true << AlertRecorder::Answer::Confirm << false
                                       << QStringList{restartMessage, u"relaunch"_s,
                                                      u"alert:应用无法自动重启,请手动重新打开"_s};
    }
    void changedFormatRestarts()
    {
        QFETCH(bool, dateChanged);
        QFETCH(AlertRecorder::Answer, answer);
        QFETCH(bool, relaunchSucceeds);
        QFETCH(QStringList, expected);
        SettingsProfile profile(true);
        EventLog log;
        auto relauncher = std::make_unique<RecordingRelauncher>(log, relaunchSucceeds);
        QVariantMap stateAtRelaunch;
        // Set before the relauncher is moved into the manager, since the local pointer is null
        // afterwards. It records the state at the moment of the relaunch, which a check after the
        // save could not tell from values written later.
        relauncher->onRelaunch = [&] {
            const QSettings settings;
            stateAtRelaunch = {{u"dateFormat"_s, settings.value(u"dateFormat"_s)},
                               {u"timeFormat"_s, settings.value(u"timeFormat"_s)},
                               {u"audit"_s, SettingsProfile::auditEntries()}};
        };
        QVUserManager::shareInstance()->setRelauncher(std::move(relauncher));
        AlertRecorder alerts(log, answer);
        int auditAtAlert = -1;
        alerts.setOnAlert([&] {
            // Only the first alert counts; the failing restart raises a second one, which must not
            // overwrite the number.
            if (auditAtAlert < 0)
                auditAtAlert = SettingsProfile::auditEntries();
        });
        NotificationWatch watch(log);

        QVSystemSettingViewController page;
        page.show();
        QVSystemSettingBaseViewController *general = generalTab(page);
        QComboBox *popUp = dateChanged ? static_cast<QComboBox *>(general->dateFormatBtn())
                                       : static_cast<QComboBox *>(general->timeFormatBtn());
        // Index 2 is also the value stored: in the date row dateFormat reads 2 and timeFormat 0,
        // which is what toInt() gives for a missing key too.
        popUp->setCurrentIndex(2);
        page.saveSystemConfig();

        QCOMPARE(log.events, expected);
        QCOMPARE(auditAtAlert, 1); // the entry comes before the message
        // When the message is closed the relaunch callback does not run and the map stays empty,
        // so dateFormat would read 0 instead of 2.
        if (expected.contains(u"relaunch"_s)) {
            // By the time the program restarts, the new choice and the entry are on disk.
            QCOMPARE(stateAtRelaunch.value(u"dateFormat"_s).toInt(), dateChanged ? 2 : 0);
            QCOMPARE(stateAtRelaunch.value(u"timeFormat"_s).toInt(), dateChanged ? 0 : 2);
            QCOMPARE(stateAtRelaunch.value(u"audit"_s).toInt(), 1);
        }
    }

    void refusingTabStopsTheSave()
    {
        SettingsProfile profile(true);
        EventLog log;
        QVUserManager::shareInstance()->setRelauncher(std::make_unique<RecordingRelauncher>(log));
        AlertRecorder alerts(log);
        NotificationWatch watch(log);

        auto *before = new StubTab(true);
        auto *refusing = new StubTab(false);
        auto *general = new QVSystemSettingBaseViewController;
        // The order matters: the first tab accepts, the second refuses, and the general tab behind
        // it must not be reached.
        QVSystemSettingViewController page({before, refusing, general});
        page.show();
        // The general tab is not the first one, so its view is loaded by hand before its combo box
        // is used. Choosing index 3 gives it something to store; without that, the missing key
        // would prove little.
        general->loadViewIfNeeded();
        general->dateFormatBtn()->setCurrentIndex(3);
        page.saveSystemConfig();

        QCOMPARE(before->saves, 1);
        QCOMPARE(refusing->saves, 1);
        QVERIFY(!QSettings().contains(u"dateFormat"_s)); // the tab after it was not stored
        // A refused save shows no message of its own, posts no notification and does not restart.
        QVERIFY(log.events.isEmpty());
        QCOMPARE(SettingsProfile::auditEntries(), 0);
    }

    // A Save from the first tab must not store empty choices of tabs never shown.
    void tabsNeverShownKeepTheStoredSettings()
    {
        SettingsProfile profile;
        QSettings settings;
        // Neither 3 nor 1 is 0, so a save that wrote a first entry or an empty choice would be
        // noticed.
        settings.setValue(u"dateFormat"_s, 3);
        settings.setValue(u"timeFormat"_s, 1);
        // Starts from the current map and replaces two keys, so the other cloud settings keep
        // their values.
        QVariantMap cloud = QVUserManager::shareInstance()->settingConfigMap();
        cloud.insert(u"ip"_s, u"cn.cloud.corvanelog.example"_s);
        cloud.insert(u"port"_s, u"8443"_s);
        QVERIFY(QVUserManager::shareInstance()->setSettingConfigMap(cloud));
        EventLog log;
        QVUserManager::shareInstance()->setRelauncher(std::make_unique<RecordingRelauncher>(log));
        AlertRecorder alerts(log);

        auto *email = new QVSystemSettingEmailViewController;
        auto *general = new QVSystemSettingBaseViewController;
        auto *cloudPage = new QVSystemSettingCloundViewController;
        // The email tab comes first and is the one shown, which leaves the other two unopened.
        QVSystemSettingViewController page({email, general, cloudPage});
        page.show();
        // The precondition of the test: with its view loaded, the general tab would have real
        // choices to store.
        QVERIFY(!general->isDidLoad());
        page.saveSystemConfig();

        // No relaunch either, so a tab that was not loaded does not count as a changed format. The
        // notification is absent because this test installs no watch.
        QCOMPARE(log.events, QStringList{u"alert:保存成功"_s});
        QCOMPARE(settings.value(u"dateFormat"_s).toInt(), 3);
        QCOMPARE(settings.value(u"timeFormat"_s).toInt(), 1);
        const QVariantMap stored = QVUserManager::shareInstance()->settingConfigMap();
        QCOMPARE(stored.value(u"ip"_s).toString(), u"cn.cloud.corvanelog.example"_s);
        QCOMPARE(stored.value(u"port"_s).toString(), u"8443"_s);
    }

    void untitledTabHasNoStripButton()
    {
        SettingsProfile profile;
        auto *untitled = new StubTab(true, QString());
        // The untitled tab stands in the middle, so positions differ after it: the email page is
        // tab 2 but strip button 1.
        QVSystemSettingViewController page(
            {new QVSystemSettingBaseViewController, untitled, new QVSystemSettingEmailViewController});
        page.show();
        QCOMPARE(page.tabViewControllers().size(), 3);
        QCOMPARE(page.tabTitles(), (QStringList{u"常规"_s, u"邮件"_s}));
        QCOMPARE(page.tabStrip()->buttonCount(), 2);
        QCOMPARE(page.tabStrip()->selectedIndex(), 0);
        QCOMPARE(page.currentTabIndex(), 0);
    }
};

CORVANE_TEST_MAIN(tst_SystemSettingPage)
#include "tst_systemsettingpage.moc"
