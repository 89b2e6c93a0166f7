// Pictures of the system settings page and the windows around it, to look at:
// CORVANE_SCREENSHOT_DIR=<folder> writes them there (run under Xvfb for real fonts).

#include "SettingsTestSupport.h"

#include "pages/settings/QVAboutMeWndController.h"
#include "pages/settings/QVGuideWndController.h"
#include "pages/settings/QVSystemSettingCloundViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "toolkit/QRCodeVC.h"
#include "devices/DeviceLayer.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Handles pending events first so that layouts and texts are settled, then draws the widget into a
// picture. The file type follows from the ending of the name. save() returns false when the file
// cannot be written, for instance because the folder does not exist, and the callers check that.
bool saveScreenshot(QWidget &widget, const QString &name)
{
    QApplication::processEvents();
    return widget.grab().save(qEnvironmentVariable("CORVANE_SCREENSHOT_DIR") + u'/' + name);
}

// Reads the English texts from the translations built into the program. If they cannot be loaded
// the result is an empty table, so the run goes on without them.
StringsTable englishTable()
{
    return LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{});
}

} // namespace

class tst_SettingsScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase() skips all the tests of the class, so an ordinary run of the
        // suite writes no pictures.
        if (qEnvironmentVariable("CORVANE_SCREENSHOT_DIR").isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        TestSupport::initTestApplication();
        installDeviceLayerHooks();
    }

    void settingsPage_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("file");
        // The tab numbers follow the page: 0 is general, 1 cloud and 2 e-mail. Each row has a file
        // name of its own, so no picture overwrites another.
        QTest::newRow("general") << 0 << false << u"settings-general-zh.png"_s;
        QTest::newRow("cloud") << 1 << false << u"settings-cloud-zh.png"_s;
        QTest::newRow("e-mail") << 2 << false << u"settings-email-zh.png"_s;
        QTest::newRow("general, English") << 0 << true << u"settings-general-en.png"_s;
        QTest::newRow("cloud, English") << 1 << true << u"settings-cloud-en.png"_s;
    }
    void settingsPage()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, file);
        SettingsProfile profile;
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(englishTable());
        // Starts from the stored map and changes two keys, so the other settings keep their
        // values. Manual upload is needed for the picture: with automatic upload the page hides
        // the box that asks before an upload.
        QVariantMap cloud = QVUserManager::shareInstance()->settingConfigMap();
        cloud.insert(u"auto"_s, false);
        cloud.insert(u"showUploadAlert"_s, true);
        QVERIFY(QVUserManager::shareInstance()->setSettingConfigMap(cloud));
        QVSystemSettingViewController page;
        page.resize(1450, 920);
        page.show();
        page.selectTab(tab);
        QVERIFY(saveScreenshot(page, file));
    }

    void startGuide()
    {
        SettingsProfile profile;
        QVGuideWndController guide;
        guide.show();
        QVERIFY(saveScreenshot(guide, u"start-guide-zh.png"_s));
        guide.skipPage();
    }

    void aboutWindow_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << false << u"about-zh.png"_s;
        QTest::newRow("English") << true << u"about-en.png"_s;
    }
    void aboutWindow()
    {
        QFETCH(bool, english);
        QFETCH(QString, file);
        // Stays empty for the Chinese row. For the English one it keeps the translation in force
        // until the picture has been saved.
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(englishTable());
        QVAboutMeWndController about;
        about.show();
        QVERIFY(saveScreenshot(about, file));
        about.closeWnd();
    }

    void qrCode()
    {
        QWidget window;
        window.resize(240, 240);
        auto *layout = new QVBoxLayout(&window);
        // The margins leave 240 - 2 * 20 = 200 pixels each way for the code, with an empty border
        // around it.
        layout->setContentsMargins(20, 20, 20, 20);
        // Made without a parent; addWidget() below hands it to the window, which deletes it when
        // the test ends.
        auto *view = new QRCodeVC;
        view->setQrcodeURL(u"https://cloud.corvanelog.example"_s);
        layout->addWidget(view);
        window.show();
        QVERIFY(saveScreenshot(window, u"qr-code.png"_s));
    }
};

CORVANE_TEST_MAIN(tst_SettingsScreenshots)
#include "tst_settingsscreenshots.moc"
