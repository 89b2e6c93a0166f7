// The device page walked in the real main window: devicepage_walk <folder> <suffix> plugs a
// simulated HID logger in, lets the session read and store it, takes a picture of each tab
// of the device page (devicepage-<tab>-<suffix>.png) and of the graph under a date filter
// (devicepage-filtered-<suffix>.png), then exports the reading in all four
// formats into <folder> and opens each file with a reader of its own (poppler for the PDF,
// the zip container of the workbook, the CSF decoder, Python's property-list reader for the
// ACVN archive). Last the CSF file is exported onto a disk without room (a tmpfs of its own
// when run as root): the alert that says why is pictured (devicepage-fulldisk-<suffix>.png)
// and the earlier file must be unchanged. Run it under Xvfb; the interface language follows
// LANGUAGE, the size the screen.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "devices/DeviceLayer.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/export/DeviceExportAction.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/FullDisk.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

// Runs a program to its end and succeeds if it exits with 0 within 60 seconds and its standard
// output contains the expected text. A program that cannot be started fails as well, since waiting
// for it returns false.
bool tool(const QString &program, const QStringList &arguments, const QString &expect)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // With an empty expected text the exit code alone decides.
    if (!expect.isEmpty() && !out.contains(expect)) {
        qWarning("%s: no \"%s\" in its output", qPrintable(program), qPrintable(expect));
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for unusable arguments and 1 for a failed walk. If the logger never gets through, the
// walk stops at once, as nothing after it could work; later failures just clear ok, so the
// remaining pictures and exports are still made.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    StoreTestProfile profile;

    RecordingSleeper sleeper;
    const UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 3000, 0x0101);
    // Each open gets a fresh simulator over the same image, and a device that is not a UsbDevice
    // is refused. The lambda refers to locals of main(), which is why the opener is cleared before
    // they go out of scope.
    setHidOpener([&](Device &device, qint32, qint32, quint32, const QString &path) {
        auto *logger = dynamic_cast<UsbDevice *>(&device);
        if (!logger)
            return false;
        logger->setSleeper(sleeper);
        return logger->openLogger(std::make_unique<HidLoggerSimulator>(image), path);
    });
    QStringList alerts;
    QString alertPicture; // where the next alert is pictured; empty: alerts are just answered
    // Answers the modal windows in place of a user; the number returned is the window's result.
    // The type of the window decides the answer, and a type not listed gets 0.
    ScopedModalRunner runner([&alerts, &alertPicture](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(QStringLiteral("246810"));
            password->defineButtonClick();
            return 0;
        }
        // The progress window is opened for real, and the event loop runs until the work closes
        // it. The outcome of the wait is dropped on purpose: the window's own result is what gets
        // passed on.
        if (auto *progress = qobject_cast<QVProgressWndController *>(&window)) {
            progress->open();
            (void)QTest::qWaitFor([progress] { return !progress->isVisible(); }, 120000);
            return progress->result();
        }
        if (auto *filter = qobject_cast<QVDateFilterWndController *>(&window)) {
            // The middle third of the proposed range.
            filter->loadWindowIfNeeded();
            const QDateTime start = filter->startDate()->dateTime();
            // For a range of 9000 seconds a third is 3000, so the filter runs from 3000 to 6000
            // seconds after the start. The division rounds down.
            const qint64 third = start.secsTo(filter->endDate()->dateTime()) / 3;
            filter->startDate()->setDateTime(start.addSecs(third));
            filter->endDate()->setDateTime(start.addSecs(2 * third));
            filter->defineButtonClick();
            return 1;
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            // The text is recorded whether or not a picture is wanted, since the export checks
            // rely on this list.
            alerts << alert->infoView()->text();
            if (!alertPicture.isEmpty()) {
                window.open();
                QTest::qWait(700);
                // Window 0 means the whole screen, so the picture shows the alert together with
                // the window behind it. A failed picture adds a second text to the list, which
                // then fails the check for exactly one alert.
                if (!QGuiApplication::primaryScreen()->grabWindow(0).save(alertPicture))
                    alerts << QStringLiteral("the alert could not be pictured");
                qInfo("picture: %s", qPrintable(alertPicture));
                // Emptied so that one request gives one picture.
                alertPicture.clear();
            }
        }
        return 0;
    });

    auto *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    // No factory is passed here; the simulated logger comes in through the opener set above.
    QVDeviceManager manager(loadDeviceList(), {}, &monitor);
    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    // Fills the available area, so the pictures take their size from the screen.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QVMainViewController *main = window->mainVC();
    main->setDeviceManager(&manager);
    // The callback is filled once the main view starts watching; an arrival cannot be played
    // before that.
    if (!QTest::qWaitFor([&] { return bool(hotplug->arrived); }, TestSupport::kPatienceMs))
        return 1;
    hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
    QVDeviceInfoViewController *page = main->operatorContainerVC()->deviceInfoVC();
    // Three things must hold: the page has the logger, its records have been read, and storing
    // them is over. Going on during the save would walk a reading that is not finished.
    if (!QTest::qWaitFor([&] { return page->device() && !page->device()->RecordList.isEmpty() && !main->isSaving(); },
                         60000)) {
        qWarning("the read logger never reached the device page");
        return 1;
    }
    QTest::qWait(800);

    bool ok = true;
    // The position in this list is also the tab index, so the order must follow the order of the
    // tabs.
    const QStringList tabs = {QStringLiteral("graph"), QStringLiteral("table"), QStringLiteral("signatures")};
    for (int i = 0; i < tabs.size(); ++i) {
        page->centerContainerVC()->pzTabView()->selectAtIndex(quint64(i), true);
        QTest::qWait(500);
        const QString path = QStringLiteral("%1/devicepage-%2-%3.png").arg(folder, tabs.at(i), suffix);
        // &= evaluates its right side even when ok is already false, so one failed picture does
        // not hold back the next.
        ok &= window->grab().save(path);
    }
    // Back to the first tab, because the filtered picture is one of the graph.
    page->centerContainerVC()->pzTabView()->selectAtIndex(0, true);
    // Brings up the date filter, which the runner above answers with the middle third.
    page->filterDateAction();
    if (!QTest::qWaitFor([page] { return page->isFilter(); }, TestSupport::kPatienceMs)) {
        qWarning("the date filter never took effect");
        ok = false;
    }
    QTest::qWait(500);
    ok &= window->grab().save(QStringLiteral("%1/devicepage-filtered-%2.png").arg(folder, suffix));

    QString destination;
    // Takes the place of the file dialog. It refers to destination, so setting that variable
    // before an export decides where the file goes.
    DeviceExportAction::setSavePathChooser([&destination](QWidget *, const QString &, ExportFormat) {
        return std::optional<QString>(destination);
    });
    for (quint64 index = 0; index < 4; ++index) {
        const ExportFormat format = ExportFormat(index);
        destination = QStringLiteral("%1/walk-%2.%3").arg(folder, suffix, ExportFormats::extension(format));
        // Emptied per export, so the comparison below sees the alerts of this format alone.
        alerts.clear();
        page->exportAction()->exportData(index);
        // Success means exactly one alert with the success text, looked up in the current language
        // because the walk runs in more than one. Otherwise the file is not opened at all.
        if (alerts != QStringList{localizedString(QStringLiteral("保存成功"))}) {
            qWarning("export %s: %s", qPrintable(ExportFormats::typeText(format)), qPrintable(alerts.join(u'|')));
            ok = false;
            continue;
        }
        switch (format) {
        case ExportFormat::Pdf:
            // The PDF is protected, so the check passes the same password the runner typed into
            // the password window.
            ok &= tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=")
                                                + QStringLiteral("246810"), destination}, QString());
            break;
        case ExportFormat::Spreadsheet:
            ok &= tool(QStringLiteral("unzip"), {QStringLiteral("-l"), destination}, QStringLiteral("xl/workbook.xml"));
            break;
        case ExportFormat::Acvn:
            // Python's own reader of binary property lists: the root object's keys.
            ok &= tool(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                       "print(sorted(d['$objects'][d['$top']['root'].data]))"),
                        destination},
                       QStringLiteral("RecordList"));
            break;
        case ExportFormat::Csf: {
            QString error;
            const bool read = bool(QVCommonFileCreator::decodeCSFFile(destination, &error));
            if (!read)
                qWarning("CSF: %s", qPrintable(error));
            ok &= read;
            break;
        }
        }
        qInfo("exported and read back: %s", qPrintable(destination));
    }

    // A disk without room: the export says which file and why, and the earlier file stays.
    {
        FullDisk disk;
        destination = disk.filePath(QStringLiteral("walk-full-%1.csf").arg(suffix));
        const QByteArray earlier = "the earlier file";
        {
            QFile file(destination);
            ok &= file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size();
        }
        disk.fill(0);
        alerts.clear();
        alertPicture = QStringLiteral("%1/devicepage-fulldisk-%2.png").arg(folder, suffix);
        {
            // The scope ends right after the export, before the earlier file is read back.
            FullDisk::Scope full(disk);
            page->exportAction()->exportData(quint64(ExportFormat::Csf));
        }
        QFile kept(destination);
        const bool unchanged = kept.open(QIODevice::ReadOnly) && kept.readAll() == earlier;
        // Passes with a single alert that is not the success text and names the file, while the
        // earlier content is still there byte for byte.
        if (alerts.size() != 1 || alerts.first() == localizedString(QStringLiteral("保存成功"))
            || !alerts.first().contains(destination) || !unchanged) {
            qWarning("export onto a full disk: %s (earlier file %s)", qPrintable(alerts.join(u'|')),
                     unchanged ? "unchanged" : "changed");
            ok = false;
        }
        qInfo("export onto a full disk: %s", qPrintable(alerts.join(u'|')));
    }
    // The chooser refers to a local string and must not outlive it.
    DeviceExportAction::setSavePathChooser({});
    // The shared manager would keep the window beyond main(), so it is released while the device
    // manager and monitor it uses still exist.
    QVMainWindowManager::shareInstance().releaseMainWindow();
    setHidOpener({});
    return ok ? 0 : 1;
}
