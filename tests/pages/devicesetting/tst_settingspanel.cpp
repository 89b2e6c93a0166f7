/*
 * Clicks the two switches of the settings side panel and compares the boxes with what
 * QVUserManager holds, then checks that two buttons are visible and that the titles fit in four
 * languages. The settings object is shared by the process, so the switch tests open a
 * StoreTestProfile and call reload() before they build a panel. Data goes both ways: a click
 * changes the stored setting, and showing the panel brings the stored value back into the box.
 */
#include "pages/devicesetting/QVDeviceSettingRightViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "frame/operator/QVOperatorBaseViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// The side panel of the parameter settings page: its two switches against the settings
// object, and the preset button that stays hidden.
class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The warning below is compared with its Chinese text, so the language is fixed before the
        // first test.
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }

    void continuousConfiguration()
    {
        StoreTestProfile profile(false);
        QVUserManager::shareInstance()->reload();
        QStringList warnings;
        // Stands in for the user: it records the text of the notice and closes it, so the click
        // that raises it can return. It has to exist before that click.
        const ScopedModalRunner runner([&](QVBaseWindowController &window) {
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                warnings.append(alert->infoView()->text());
                alert->closeWindowClick(); // closing the notice does not undo the switch
            }
            return 0;
        });
        QVDeviceSettingRightViewController panel;
        panel.show();
        QVERIFY(!panel.alwaysConfigButton()->isChecked());

        panel.alwaysConfigButton()->click();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith(u"重要:连续配置模式"_s));
        QVERIFY(QVUserManager::shareInstance()->isContinueConfig());

        panel.alwaysConfigButton()->click();
        // Still one: the notice comes when the mode is switched on, not when it is switched off.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(!QVUserManager::shareInstance()->isContinueConfig());
    }

    // The sync switch inverts the stored setting even when the box shows something else,
    // tells the forms, and the box shows the stored value whenever the panel appears.
    void syncLocalTimeZone()
    {
        StoreTestProfile profile(false);
        QVUserManager *settings = QVUserManager::shareInstance();
        settings->reload();
        QVERIFY(settings->setIsSyncLocalTimeZone(true));
        QObject observer;
        int posts = 0;
        // Registered after the setter above, so the count covers just what follows it.
        NotificationCenter::sharedInstance().observe(u"isSyncLocalTimeZone"_s, &observer,
                                                     [&](const Notification &) { ++posts; });
        QVDeviceSettingRightViewController panel;
        panel.show();
        QVERIFY(panel.syncLocalTimeZoneButton()->isChecked());

        // setChecked sends no clicked signal, so box and setting now disagree: box off, setting
        // on. The click turns the box on, yet the setting must become !true = false and the box
        // must follow it. Code that stored the box's state would leave the setting on.
        panel.syncLocalTimeZoneButton()->setChecked(false); // drifted from the setting
        panel.syncLocalTimeZoneButton()->click();
        QVERIFY(!settings->isSyncLocalTimeZone());
        QVERIFY(!panel.syncLocalTimeZoneButton()->isChecked());
        QCOMPARE(posts, 1);

        QVERIFY(settings->setIsSyncLocalTimeZone(true));
        // The setting changed while the box was off; hiding and showing again makes the panel read
        // it afresh.
        panel.hide();
        panel.show();
        QVERIFY(panel.syncLocalTimeZoneButton()->isChecked());
    }

    // The panel is shown twice because work done on showing runs again the second time, and both
    // buttons must survive that.
    void bothButtonsShow()
    {
        StoreTestProfile profile(false);
        QVDeviceSettingRightViewController panel;
        panel.show();
        panel.hide();
        panel.show();
        QVERIFY(panel.categoryButton()->isVisible());
        QVERIFY(panel.deviceUpdateButton()->isVisible());
    }

    void everyTitleShowsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    // The panel keeps its column's width at every window size: long titles take two lines.
    void everyTitleShowsWhole()
    {
        QFETCH(QString, locale);
        StoreTestProfile profile(false);
        std::optional<ScopedInterfaceLanguage> language;
        // Comes before the panel is built, so its titles are made in the row's language.
        useInterfaceLanguage(language, locale);
        QWidget column;
        column.setFixedSize(QVOperatorBaseViewController::kSideColumnWidth, 500);
        auto *layout = new QVBoxLayout(&column);
        // Without margins the panel gets the full column width, which is the width the titles must
        // fit.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QVDeviceSettingRightViewController(&column);
        layout->addWidget(panel);
        column.show();
        // Sizes are settled once the window is exposed and pending layout events have run;
        // measuring earlier could report faults that vanish.
        QVERIFY(QTest::qWaitForWindowExposed(&column, TestSupport::kPatienceMs));
        QApplication::processEvents();
        const QStringList faults = LayoutFit::faults(panel);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }
};

CORVANE_TEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
