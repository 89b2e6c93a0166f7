/*
 * Works the cloud and e-mail tabs of the preferences as a user would and compares what they show
 * with what QVUserManager has stored. A case makes a SettingsProfile first, usually puts a server
 * list and a settings map in place with storeCloudSettings(), and only then shows the page, which
 * reads them. Clicks, pop-up choices and saveConfig() then change the store, and stored() reads it
 * back. Where the server or port matters, the shared QVCloundUser session is checked too, since it
 * has to follow the stored address. The layout case measures the tabs in four languages at two
 * sizes.
 */
#include "SettingsTestSupport.h"

#include "pages/settings/QVSystemSettingCloundViewController.h"
#include "pages/settings/QVSystemSettingEmailViewController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "cloud/QVCloundUser.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The order counts: the tests name servers by index, 0 to 2, and index 0 is also the one an
// unknown address falls back to. The third value carries its own scheme and port.
const QVariantList kServers{
    QVariantMap{{u"title"_s, u"国际服务器"_s}, {u"value"_s, u"cloud.corvanelog.example"_s}},
    QVariantMap{{u"title"_s, u"中国服务器"_s}, {u"value"_s, u"cn.cloud.corvanelog.example"_s}},
    QVariantMap{{u"title"_s, u"测试服务器"_s}, {u"value"_s, u"http://cloud-test.corvanelog.example:10023"_s}},
};

// Stores the server list and the settings dictionary the page reads.
void storeCloudSettings(const QVariantMap &settings)
{
    // A failing QVERIFY leaves only this helper. The test is marked as failed, but the caller runs
    // on.
    QVERIFY(QVUserManager::shareInstance()->setCloudSetupArray(kServers));
    QVERIFY(QVUserManager::shareInstance()->setSettingConfigMap(settings));
}

// Asks the manager again at each call, so a comparison after a click sees what that click stored.
QVariantMap stored()
{
    return QVUserManager::shareInstance()->settingConfigMap();
}

} // namespace

class tst_CloudPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void loadsTheStoredSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("askShown");
        QTest::addColumn<bool>("askTicked");
        QTest::newRow("third server, manual, ask")
            << QVariantMap{{u"ip"_s, u"http://cloud-test.corvanelog.example:10023"_s},
                           {u"port"_s, u"8080"_s},
                           {u"auto"_s, false},
                           {u"showUploadAlert"_s, true}}
            << 2 << u"http://cloud-test.corvanelog.example:10023"_s << false << true << true;
        // old.example is not in the list, so the page opens on index 0. Saving without any edit
        // then replaces the stored address with that of the first server.
        QTest::newRow("unknown server falls back to the first")
            << QVariantMap{{u"ip"_s, u"old.example"_s}} << 0 << u"cloud.corvanelog.example"_s << false << true << false;
        // The stored wish to be asked is true here, but with automatic upload the box is hidden
        // and unticked, and saving writes false over it.
        QTest::newRow("automatic upload never asks")
            << QVariantMap{{u"ip"_s, u"cn.cloud.corvanelog.example"_s}, {u"auto"_s, true}, {u"showUploadAlert"_s, true}}
            << 1 << u"cn.cloud.corvanelog.example"_s << true << false << false;
    }
    void loadsTheStoredSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(int, index);
        QFETCH(QString, address);
        QFETCH(bool, automatic);
        QFETCH(bool, askShown);
        QFETCH(bool, askTicked);
        SettingsProfile profile;
        storeCloudSettings(settings);

        QVSystemSettingCloundViewController page;
        // isVisible() is true only for a widget whose window is shown as well, so the page must be
        // on screen before the box is checked.
        page.show();
        QCOMPARE(page.addressPopButton()->count(), 3);
        QCOMPARE(page.addressPopButton()->currentIndex(), index);
        QCOMPARE(page.addressLabel()->text(), address);
        // The rows without a port give an empty string here, so the field must be empty for them.
        QCOMPARE(page.portTF()->text(), settings.value(u"port"_s).toString());
        QCOMPARE(page.uploadAutoButton()->isChecked(), automatic);
        QCOMPARE(page.uploadSelfButton()->isChecked(), !automatic);
        QCOMPARE(page.upAlertBtn()->isVisible(), askShown);
        QCOMPARE(page.upAlertBtn()->isChecked(), askTicked);

        // Nothing was edited, so this save shows what loading alone made of the stored values.
        QVERIFY(page.saveConfig());
        QCOMPARE(stored().value(u"ip"_s).toString(), address);
        QCOMPARE(stored().value(u"showUploadAlert"_s).toBool(), askTicked);
    }

    void switchingToManualUploadAsksNothing()
    {
        SettingsProfile profile;
        // showUploadAlert is left out on purpose for the check below: comparing with
        // QVariant(false) asks for a value the click has written, where toBool() would also accept
        // a missing key.
        storeCloudSettings({{u"ip"_s, u"cloud.corvanelog.example"_s}, {u"auto"_s, true}, {u"showAD"_s, true},
                            {u"extra"_s, u"kept"_s}});
        QVSystemSettingCloundViewController page;
        page.show();
        QTest::mouseClick(page.uploadSelfButton(), Qt::LeftButton);

        QVERIFY(page.uploadSelfButton()->isChecked());
        QVERIFY(!page.uploadAutoButton()->isChecked());
        QVERIFY(page.upAlertBtn()->isVisible());
        QVERIFY(!page.upAlertBtn()->isChecked());
        QCOMPARE(stored().value(u"auto"_s), QVariant(false));
        QCOMPARE(stored().value(u"showUploadAlert"_s), QVariant(false));
        QCOMPARE(stored().value(u"showAD"_s), QVariant(true));
        QCOMPARE(stored().value(u"extra"_s), QVariant(u"kept"_s)); // keys of others survive

        // The click aims at the centre of the box, so the posted layout has to be carried out
        // first to give the box its final size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the box has just been shown
        QTest::mouseClick(page.upAlertBtn(), Qt::LeftButton);
        QVERIFY(page.upAlertBtn()->isChecked());
        QCOMPARE(stored().value(u"showUploadAlert"_s), QVariant(true));
    }

    // The advert switch of the account menu: shown as stored, stored at once when clicked.
    void advertSwitch()
    {
        SettingsProfile profile;
        storeCloudSettings({{u"ip"_s, u"cloud.corvanelog.example"_s}, {u"showAD"_s, false}, {u"extra"_s, u"kept"_s}});
        QVSystemSettingCloundViewController page;
        page.show();
        QVERIFY(!page.showADBtn()->isChecked());
        QTest::mouseClick(page.showADBtn(), Qt::LeftButton);
        QCOMPARE(stored().value(u"showAD"_s), QVariant(true));
        QCOMPARE(stored().value(u"extra"_s), QVariant(u"kept"_s));
        QTest::mouseClick(page.showADBtn(), Qt::LeftButton);
        QCOMPARE(stored().value(u"showAD"_s), QVariant(false));
    }

    void choosingAServerStoresItWithThePort()
    {
        SettingsProfile profile;
        storeCloudSettings({{u"ip"_s, u"cloud.corvanelog.example"_s}, {u"port"_s, u""_s}});
        QVSystemSettingCloundViewController page;
        page.show();
        // The port is not saved by itself here. It goes into the store together with the server
        // chosen next, and both end up in the session's base URL.
        page.portTF()->setText(u"8443"_s);
        page.addressPopButton()->setCurrentIndex(1);
        // QComboBox sends activated() for a user's choice but not for setCurrentIndex(), so the
        // test sends it itself.
        page.addressPopButton()->activated(1);

        QCOMPARE(page.addressLabel()->text(), u"cn.cloud.corvanelog.example"_s);
        QCOMPARE(stored().value(u"ip"_s).toString(), u"cn.cloud.corvanelog.example"_s);
        QCOMPARE(stored().value(u"port"_s).toString(), u"8443"_s);
        QVCloundUser *session = QVCloundUser::sharedClient();
        QCOMPARE(session->addressIp(), u"cn.cloud.corvanelog.example"_s);
        QCOMPARE(session->port(), u"8443"_s);
        QCOMPARE(session->baseUrl(), u"https://cn.cloud.corvanelog.example:8443"_s);

        // Leaving the page drops an unsaved port edit.
        page.portTF()->setText(u"9999"_s);
        // Showing the page again reads the store, which still holds 8443, so the 9999 is gone.
        page.hide();
        page.show();
        QCOMPARE(page.portTF()->text(), u"8443"_s);
    }

    void portOutsideTheRangeIsRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        // An empty port is allowed and means that the URL carries none. The other rows take both
        // ends of the range, 1 and 65535, and the numbers just outside it.
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("65535") << u"65535"_s << true;
        QTest::newRow("0") << u"0"_s << false;
        QTest::newRow("65536") << u"65536"_s << false;
        QTest::newRow("letters from an edited file") << u"https"_s << false;
    }
    void portOutsideTheRangeIsRefused()
    {
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        SettingsProfile profile;
        storeCloudSettings({{u"ip"_s, u"cloud.corvanelog.example"_s}, {u"port"_s, u"443"_s}});
        // A mark to tell whether the session was touched: an accepted port replaces it with a real
        // URL, a refused one must leave it as it is.
        QVCloundUser::sharedClient()->setBaseUrl(u"unchanged"_s);
        EventLog log;
        AlertRecorder alerts(log);
        QVSystemSettingCloundViewController page;
        page.show();
        // setText() is used in place of key presses, because typing would drop the letters and the
        // last digit of 65536 before the check could see them.
        page.portTF()->setText(port);

        // A change stored at once and the Save both say why they refuse; the refused click
        // does not stay on screen.
        QTest::mouseClick(page.uploadAutoButton(), Qt::LeftButton);
        // No auto key was stored, so the page opened on manual upload and the click above asks for
        // a real change.
        if (accepted) {
            QVERIFY(page.saveConfig());
            QVERIFY(log.events.isEmpty());
            QVERIFY(page.uploadAutoButton()->isChecked());
            QCOMPARE(stored().value(u"port"_s).toString(), port);
            QVERIFY(stored().value(u"auto"_s).toBool());
            // The colon appears only with a port: "1" gives an address ending in ":1", while an
            // empty port ends the URL after the host.
            QCOMPARE(QVCloundUser::sharedClient()->baseUrl(),
                     port.isEmpty() ? u"https://cloud.corvanelog.example"_s
                                    : u"https://cloud.corvanelog.example:"_s + port);
        } else {
            const QString refusal = u"alert:端口必须是1到65535之间的整数"_s;
            QCOMPARE(log.events, QStringList{refusal});
            QVERIFY(!page.uploadAutoButton()->isChecked());
            QVERIFY(page.uploadSelfButton()->isChecked());
            // The refusal puts the stored port back in the field along with the old upload choice.
            QCOMPARE(page.portTF()->text(), u"443"_s);
            QVERIFY(!stored().value(u"auto"_s).toBool());

            // The field shows 443 again after the refused click, so the bad port has to be entered
            // once more before Save can refuse it.
            page.portTF()->setText(port);
            QVERIFY(!page.saveConfig());
            QCOMPARE(log.events, (QStringList{refusal, refusal}));
            QCOMPARE(stored().value(u"port"_s).toString(), u"443"_s);
            QCOMPARE(QVCloundUser::sharedClient()->baseUrl(), u"unchanged"_s);
        }
    }

    void typingTakesOnlyAPortThatCanBeStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("other characters dropped") << u"8a0-8.0"_s << u"8080"_s;
        // Characters are judged one by one: 8099 is fine, the last 9 would make 80999 and is
        // dropped. In the same way 123456 stops at 12345.
        QTest::newRow("above 65535") << u"80999"_s << u"8099"_s;
        QTest::newRow("highest") << u"65535"_s << u"65535"_s;
        QTest::newRow("six digits") << u"123456"_s << u"12345"_s;
    }
    void typingTakesOnlyAPortThatCanBeStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        SettingsProfile profile;
        QVSystemSettingCloundViewController page;
        page.show();
        // The typed text must be the whole content, so anything the page loaded is removed first.
        page.portTF()->clear();
        QTest::keyClicks(page.portTF(), typed);
        QCOMPARE(page.portTF()->text(), shown);
    }

    void everyTextShowsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QSize>("size");
        // The preferences tab in a 1024 x 768 window and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            // Four languages, two tabs and two sizes make sixteen rows.
            for (const bool email : {false, true}) {
                const char *tab = email ? "e-mail" : "cloud";
                QTest::addRow("%s, %s, 1024x768", qPrintable(locale), tab) << locale << email << QSize(406, 508);
                QTest::addRow("%s, %s, scale 2", qPrintable(locale), tab) << locale << email << QSize(342, 349);
            }
        }
    }

    // In the narrow preferences column, in every language: the captions, the server's pop-up
    // and address, the upload choices, the advert switch and the e-mail note show whole
    // inside the tab (which scrolls up and down where it is too low, never sideways), none
    // over another.
    void everyTextShowsWhole()
    {
        QFETCH(QString, locale);
        QFETCH(bool, email);
        QFETCH(QSize, size);
        SettingsProfile profile;
        storeCloudSettings({{u"ip"_s, u"cloud.corvanelog.example"_s}, {u"port"_s, u"443"_s}, {u"auto"_s, false}});
        // Declared outside the call so that the language set by useInterfaceLanguage() lasts until
        // the end of the test, past the making and measuring of the page.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        LayoutFit::FixedFrame column(size);
        // The two controllers are different classes, and the conditional needs one common type, so
        // the first is cast to QWidget.
        QWidget *page = email ? static_cast<QWidget *>(column.hold(new QVSystemSettingEmailViewController))
                              : column.hold(new QVSystemSettingCloundViewController);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column, TestSupport::kPatienceMs));
        // Lets pending layout work finish after the window is exposed, so that the sizes measured
        // below are final.
        QApplication::processEvents();
        QWidget *form = page;
        // With a scroll area the content is measured, not the visible part: text below the lower
        // edge can be scrolled to and is no fault, but content wider than the viewport fails at
        // once.
        if (auto *scroll = page->findChild<QScrollArea *>()) {
            form = scroll->widget();
            QVERIFY2(form->width() <= scroll->viewport()->width(),
                     qPrintable(u"%1 wide in %2"_s.arg(form->width()).arg(scroll->viewport()->width())));
        }
        const QStringList faults = LayoutFit::faults(form);
        // The faults are joined into one message, so a failing row names all of them and not just
        // the first.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

    void emailTabAlwaysSaves()
    {
        SettingsProfile profile;
        QVSystemSettingEmailViewController page;
        QVERIFY(page.saveConfig());
        // The e-mail tab reports success without writing: the systemSetting key must still be
        // absent afterwards.
        QVERIFY(!QSettings().contains(u"systemSetting"_s));
    }
};

CORVANE_TEST_MAIN(tst_CloudPreferences)
#include "tst_cloudpreferences.moc"
