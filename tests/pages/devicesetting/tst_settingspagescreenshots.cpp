// Pictures of the parameter settings page, its time-zone picker and its preset chooser, to look at:
// CORVANE_SCREENSHOT_DIR=<folder> writes them there (run under Xvfb for real fonts). The
// loggers' option names (a status, a start mode) are translated once per process, in the
// language of the first row that needs them: take an English picture in a run of its own,
// e.g. `tst_settingspagescreenshots "page:USB logger, English, small"`.

#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"
#include "pages/devicesetting/timezone/QVTimeZoneSelectWndController.h"
#include "devices/DeviceLayer.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Draws the widget off its own paint code with grab(), so other windows lying over it do not
// matter. The picture format follows the suffix of the name. QPixmap::save makes no folder, so the
// target must exist already; otherwise this returns false and the calling test fails.
bool save(QWidget &widget, const QString &name)
{
    QTest::qWait(400); // the tab underline moves for 0.25 s
    QApplication::processEvents();
    return widget.grab().save(qEnvironmentVariable("CORVANE_SCREENSHOT_DIR") + u'/' + name);
}

// A missing table becomes an empty one here, so the picture run goes on instead of stopping.
StringsTable pageEnglishTable()
{
    return LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{});
}

} // namespace

class tst_SettingsPageScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so an ordinary run without the variable
        // opens no window and writes no picture.
        if (qEnvironmentVariable("CORVANE_SCREENSHOT_DIR").isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        TestSupport::initTestApplication();
        installDeviceLayerHooks();
    }

    void page_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("logger");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("file");
        QTest::newRow("no logger") << false << false << QSize(1450, 920) << u"settings-page-empty-zh.png"_s;
        QTest::newRow("no logger, English") << true << false << QSize(1450, 920) << u"settings-page-empty-en.png"_s;
        QTest::newRow("USB logger") << false << true << QSize(1450, 920) << u"settings-page-usb-zh.png"_s;
        QTest::newRow("USB logger, English, small") << true << true << QSize(1000, 660)
                                                    << u"settings-page-usb-en-small.png"_s;
    }
    void page()
    {
        QFETCH(bool, english);
        QFETCH(bool, logger);
        QFETCH(QSize, size);
        QFETCH(QString, file);
        StoreTestProfile profile(false);
        LocalizedStringManager::sharedInstance()->setLanguageZh(!english);
        // Filled in the English rows alone and kept to the end of the row. Locals are destroyed in
        // reverse order, so the page goes before the language and the simulated logger it was
        // built on.
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(pageEnglishTable());
        // Opened in the rows without a logger too; those rows differ just in that setDevice is not
        // called.
        SimulatedUsbLogger usb(u"MirEX8TH"_s, SimulatedUsbLogger::imageFor(u"MirEX8TH"_s, 10));
        QVERIFY(usb.open());
        // Set by hand before the page receives the device, so the page sees it from the first
        // look.
        usb.devicePointer()->isConnecting = true;
        QVDeviceSettingViewController page;
        page.resize(size);
        page.show();
        // The page is already visible at this point, so the picture shows what setDevice changes
        // on an open page.
        if (logger)
            page.setDevice(usb.devicePointer());
        QVERIFY(save(page, file));
    }

    void timeZonePicker_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << false << u"settings-timezone-zh.png"_s;
        QTest::newRow("English") << true << u"settings-timezone-en.png"_s;
    }
    void timeZonePicker()
    {
        QFETCH(bool, english);
        QFETCH(QString, file);
        // The flag lives in a shared object and is not put back, so each row sets it for itself.
        LocalizedStringManager::sharedInstance()->setLanguageZh(!english);
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(pageEnglishTable());
        // The label is the current choice, so the picture shows the list with a row preselected.
        // No answer handler is needed, as the dialog is closed without confirming.
        QVTimeZoneSelectWndController dialog(u"(UTC+08:00)"_s, {});
        dialog.show();
        QVERIFY(save(dialog, file));
        dialog.close();
    }

    void presetChooser_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << false << u"settings-presets-zh.png"_s;
        QTest::newRow("English") << true << u"settings-presets-en.png"_s;
    }
    void presetChooser()
    {
        QFETCH(bool, english);
        QFETCH(QString, file);
        LocalizedStringManager::sharedInstance()->setLanguageZh(!english);
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(pageEnglishTable());
        // Built with an empty argument, since the picture needs the chooser's look and not its
        // answer.
        QVCategoryApplicationWndControllerController dialog({});
        dialog.show();
        QVERIFY(save(dialog, file));
        dialog.close();
    }
};

CORVANE_TEST_MAIN(tst_SettingsPageScreenshots)
#include "tst_settingspagescreenshots.moc"
