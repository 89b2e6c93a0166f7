// The waits a user may cancel, walked in the real main window: waits_walk <folder> <suffix>
// plugs a simulated HID logger in and lets the session read it, then
//  - saves its settings from the parameter settings page with the logger held at the first
//    settings piece: the overlay with its Cancel (waits-settings-held-<suffix>.png), the
//    overlay once Cancel is pressed (waits-settings-cancelling-<suffix>.png) and the message
//    that the settings went out and the logger may have taken them
//    (waits-settings-cancelled-<suffix>.png);
//  - has the logger logging, read again from the panel's "Read again", then stops the logging
//    from the panel's button with the logger held at the stop: the same three (waits-stop-held-, waits-stop-cancelling-, waits-stop-cancelled-<suffix>.png);
//  - imports a CSF file carrying 20,000 signatures on the history page and opens it: its
//    signature tab while the rows are read off the main thread, empty under the grey
//    "reading the signatures" notice (waits-signatures-loading-<suffix>.png, the window
//    drawn before the event loop can bring the rows in, so on any machine), and once all
//    20,000 are listed (waits-signatures-listed-<suffix>.png).
// The logger answers the held frame late (on its own clock), after the Cancel. The program
// checks what it pictures (the overlay or window shown, its Cancel, the texts in the
// interface language) and exits non-zero when something is missing. Run it under Xvfb; the
// interface language follows LANGUAGE, the size the screen.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/progress/QVProgressWndController.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WalkArguments.h"
#include "support/WorkerGate.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Holds the worker at the next frame of `command` (of the HID control `sub`, when not
// negative) until the gate is let go, and has the logger answer that frame 1.5 s late on its
// own clock: after the Cancel, while nothing waits for it any more.
std::shared_ptr<WorkerGate> holdAt(HidLoggerSimulator &logger, quint8 command, int sub)
{
    std::shared_ptr<WorkerGate> gate = WorkerGate::make();
    auto armed = std::make_shared<std::atomic<bool>>(true);
    logger.delayReplyOf(command, logger.framesOf(command), std::chrono::milliseconds(1500));
    logger.setFrameObserver([armed, gate, command, sub](const QByteArray &frame) {
        if (quint8(frame[4]) == command && (sub < 0 || quint8(frame[5]) == sub) && armed->exchange(false))
            gate->hold();
    });
    return gate;
}

// A CSF file of one record carrying `count` signatures, each by a signer of its own.
bool writeSignedFile(const QString &path, int count)
{
    const DevicePtr d = DeviceClasses::create(u"KQ51H"_s);
    d->config->Serial = u"WALK"_s;
    d->logid = u"walk-signed"_s;
    DeviceDataRecord r;
    r.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    r.Temperature = 5.0f;
    r.Humidity = 50.0f;
    d->RecordList.append(r);
    const std::optional<QJsonObject> exported = QVCommonFileCreator().exportDocument(*d);
    if (!exported)
        return false;
    QJsonArray signs;
    for (int i = 0; i < count; ++i) {
        signs.append(QJsonObject{{u"Time"_s, u"2024-05-01T09:00:00"_s},
                                 {u"Meaning"_s, u"审核"_s},
                                 {u"Username"_s, u"qa%1"_s.arg(i)},
                                 {u"Fullname"_s, u"QA %1"_s.arg(i)},
                                 {u"logid"_s, u"walk-signed"_s},
                                 {u"Index"_s, i + 1}});
    }
    QJsonObject document = *exported;
    QJsonObject parameter = document.value(u"Parameter"_s).toObject();
    parameter.insert(u"Signs"_s, signs);
    document.insert(u"Parameter"_s, parameter);
    const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSF(document);
    QFile out(path);
    return file && out.open(QIODevice::WriteOnly) && out.write(*file) == file->size() && out.flush();
}

} // namespace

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

    bool ok = true;
    const auto check = [&ok](bool condition, const char *what) {
        if (!condition) {
            qWarning("not as it should be: %s", what);
            ok = false;
        }
        return condition;
    };
    // The whole screen: the overlays, windows and alerts are not all children of the window.
    const auto picture = [&](const QString &name) {
        QTest::qWait(600);
        const QString path = u"%1/waits-%2-%3.png"_s.arg(folder, name, suffix);
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        check(saved, "a picture was saved");
        qInfo("picture: %s", qPrintable(path));
    };

    RecordingSleeper sleeper;
    const UsbLoggerImage image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 3000, 0x0101);
    std::atomic<HidLoggerSimulator *> simulator{nullptr};
    setHidOpener([&](Device &device, qint32, qint32, quint32, const QString &path) {
        auto *logger = dynamic_cast<UsbDevice *>(&device);
        if (!logger)
            return false;
        logger->setSleeper(sleeper);
        auto made = std::make_unique<HidLoggerSimulator>(image);
        simulator = made.get();
        return logger->openLogger(std::move(made), path);
    });

    QStringList alerts;
    QString alertPicture; // the name the next message is pictured under; empty: just answered
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (auto *progress = qobject_cast<QVProgressWndController *>(&window)) {
            progress->open();
            (void)QTest::qWaitFor([progress] { return !progress->isVisible(); }, 120000);
            return progress->result();
        }
        auto *alert = qobject_cast<QVAlertWndController *>(&window);
        if (!alert)
            return 0;
        alerts << alert->infoView()->text();
        alert->open();
        if (!alertPicture.isEmpty()) {
            picture(alertPicture);
            alertPicture.clear();
        }
        // Questions are confirmed, messages acknowledged.
        alert->defineButtonClick();
        return alert->result();
    });

    auto *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    QVDeviceManager manager(loadDeviceList(), {}, &monitor);
    // The panel's actions reach the logger this walk's manager connected.
    ConnectedLogger::setSource([&manager] { return manager.device(); });
    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QVMainViewController *main = window->mainVC();
    main->setDeviceManager(&manager);
    if (!QTest::qWaitFor([&] { return bool(hotplug->arrived); }, TestSupport::kPatienceMs))
        return 1;
    hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
    QVOperatorContainerViewController *pages = main->operatorContainerVC();
    QVDeviceInfoViewController *devicePage = pages->deviceInfoVC();
    if (!QTest::qWaitFor([&] { return devicePage->device() && !devicePage->device()->RecordList.isEmpty()
                                      && !main->isSaving() && simulator; },
                         60000)) {
        qWarning("the read logger never reached the device page");
        return 1;
    }
    pages->finishPages();
    QTest::qWait(800);
    HidLoggerSimulator &logger = *simulator;

    // ---- the settings write, held at its first settings piece and cancelled ---------------
    {
        QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagSetting),
                          Qt::LeftButton);
        QVDeviceSettingViewController *settings = pages->deviceSettingVC();
        QTest::qWait(500);
        const int piecesBefore = logger.framesOf(0x04);
        const std::shared_ptr<WorkerGate> gate = holdAt(logger, 0x04, -1);
        alerts.clear();
        settings->saveConfig();
        if (check(QTest::qWaitFor([&] { return gate->reached(); }, TestSupport::kPatienceMs),
                  "the settings write reached the logger")) {
            HudOverlay *busy = settings->busyOverlay();
            if (check(busy && busy->isVisible(), "the settings overlay is shown")) {
                check(busy->labelText() == localizedString(u"正在设置参数..."_s), "the overlay says the settings are set");
                check(busy->cancelButton() && busy->cancelButton()->isVisible() && busy->cancelButton()->isEnabled(),
                      "the settings overlay has its Cancel");
                picture(u"settings-held"_s);
                QTest::mouseClick(busy->cancelButton(), Qt::LeftButton);
                check(busy->isVisible() && busy->labelText() == localizedString(u"正在取消"_s),
                      "the settings overlay says it is cancelling");
                check(!busy->cancelButton()->isEnabled(), "the settings overlay's Cancel is greyed");
                picture(u"settings-cancelling"_s);
            }
        }
        alertPicture = u"settings-cancelled"_s;
        gate->release();
        check(QTest::qWaitFor([&] { return !settings->isSaving(); }, TestSupport::kPatienceMs),
              "the settings write ended");
        logger.setFrameObserver({});
        const QString said = localizedString(
            u"已取消等待。参数已经发往记录仪，记录仪可能已经接受了其中部分或全部参数；请重新读取记录仪，查看它现在的参数。"_s);
        check(alerts.contains(said), "the message says the logger may have taken the settings");
        check(alertPicture.isEmpty(), "the settings message was pictured");
        check(logger.framesOf(0x04) == piecesBefore + 1, "the write stopped after the piece held");
        qInfo("settings: %s", qPrintable(alerts.join(u" | "_s)));
        alertPicture.clear();
    }

    // ---- the stop, held at its control frame and cancelled --------------------------------
    {
        QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagInfo),
                          Qt::LeftButton);
        QTest::qWait(500);
        QVDeviceInfoLeftViewController *panel = devicePage->leftVC();
        const std::shared_ptr<WorkerGate> gate = holdAt(logger, 0xC0, 0x03);
        alerts.clear();
        // The logger logging (status 7, the low five bits of byte 37), read again as the
        // message said: the panel offers the stop.
        logger.image().settings[37] = char((quint8(logger.image().settings[37]) & 0xE0) | 7);
        QTest::mouseClick(panel->reloadButton(), Qt::LeftButton);
        check(QTest::qWaitFor([&] { return panel->stopButton()->isEnabled() && !main->isSaving(); }, 60000),
              "the logger read again is logging");
        QTest::qWait(500);
        if (check(panel->stopButton()->isEnabled(), "the panel offers the stop"))
            QTest::mouseClick(panel->stopButton(), Qt::LeftButton);
        if (check(QTest::qWaitFor([&] { return gate->reached(); }, TestSupport::kPatienceMs),
                  "the stop reached the logger")) {
            // A dialog over the middle of the window the panel is in.
            QVProgressViewController *wait = nullptr;
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *progress = qobject_cast<QVProgressViewController *>(widget); progress && progress->isVisible())
                    wait = progress;
            }
            if (check(wait && wait->isVisible(), "the stop's window is shown")) {
                check(wait->titleLabel()->text() == localizedString(u"正在停止记录"_s), "the window says the logging stops");
                check(wait->cancelButton()->isVisible() && wait->cancelButton()->isEnabled(),
                      "the stop's window has its Cancel");
                picture(u"stop-held"_s);
                QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
                check(wait->isVisible() && wait->titleLabel()->text() == localizedString(u"正在取消"_s),
                      "the stop's window says it is cancelling");
                check(!wait->cancelButton()->isEnabled(), "the stop's Cancel is greyed");
                picture(u"stop-cancelling"_s);
            }
        }
        alertPicture = u"stop-cancelled"_s;
        gate->release();
        const QString said = localizedString(
            u"已取消等待。停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。"_s);
        check(QTest::qWaitFor([&] { return alerts.contains(said); }, TestSupport::kPatienceMs),
              "the message says the logger may have stopped");
        logger.setFrameObserver({});
        check(alertPicture.isEmpty(), "the stop message was pictured");
        qInfo("stop: %s", qPrintable(alerts.join(u" | "_s)));
        alertPicture.clear();
    }

    // ---- a file's 20,000 signatures, read off the main thread --------------------------
    {
        constexpr int kSignatures = 20000;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"signed.csf"_s);
        if (check(writeSignedFile(path, kSignatures), "the signed file was written")) {
            QVTopContainerViewController *toolbar = main->topContainerVC();
            toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
            auto *history = main->findChild<QVHistoryViewController *>();
            QTest::qWait(500);
            if (check(history, "the history page is there")) {
                history->centerVC()->setFileChooser([path] { return path; });
                alerts.clear();
                qInfo("importing %d signatures", kSignatures);
                history->centerVC()->importCommonFiles();
                check(QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 120000),
                      "the imported reading is opened");
            }
            QVDeviceInfoViewController *opened = history ? history->deviceInfoVC() : nullptr;
            auto *list = opened ? qobject_cast<QVSignListViewController *>(opened->signListVC()) : nullptr;
            if (check(list, "the opened reading has a signature tab")) {
                opened->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
                check(QTest::qWaitFor([&] { return !list->isLoading(); }, 120000), "the signatures were read");
                check(list->model()->rowCount() == kSignatures, "the file's signatures are listed");
                // The list read again, as after a signature is added. The answer comes back
                // through the event loop, which does not turn until the window has been
                // drawn: the picture shows the list while it is read, on any machine.
                QTest::qWait(500);
                list->loadData();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                check(list->isLoading() && list->model()->rowCount() == 0, "the list is empty while read");
                check(list->notice()->isVisibleTo(window)
                          && list->notice()->text() == localizedString(u"正在读取签名记录…"_s),
                      "the list says it is reading the signatures");
                const QString loading = u"%1/waits-signatures-loading-%2.png"_s.arg(folder, suffix);
                check(window->grab().save(loading), "a picture was saved");
                qInfo("picture: %s", qPrintable(loading));
                check(QTest::qWaitFor([&] { return !list->isLoading(); }, 120000), "the signatures were read again");
                check(list->model()->rowCount() == kSignatures, "all the file's signatures are listed");
                check(!list->notice()->isVisible() || list->notice()->text() != localizedString(u"正在读取签名记录…"_s),
                      "the reading notice is gone");
                picture(u"signatures-listed"_s);
            }
            qInfo("import: %s", qPrintable(alerts.join(u" | "_s)));
        }
    }

    QVMainWindowManager::shareInstance().releaseMainWindow();
    ConnectedLogger::setSource({});
    setHidOpener({});
    return ok ? 0 : 1;
}
