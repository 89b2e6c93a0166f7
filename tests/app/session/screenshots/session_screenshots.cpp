// Pictures of the device session for docs/screenshots: session_screenshots <folder> <suffix>
// writes session-reading-<suffix>.png (a connected logger with the progress window
// mid-read), session-password-<suffix>.png, session-segments-<suffix>.png and
// session-read-<suffix>.png (the device page once a 32,000-record read through the window's
// own connect has ended and been stored). Run it under Xvfb; the interface language follows
// LANGUAGE.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/session/SegmentDialog.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QTest>

namespace {

// Waits with the event loop running, so shown windows get laid out and painted and queued calls
// arrive; a plain sleep would hold all of that back until after the picture.
void settle(int ms = 400)
{
    QTest::qWait(ms);
}

// The window with a dialog drawn where it shows over it.
bool saveOver(QWidget *window, QWidget *dialog, const QString &path)
{
    // The dialog is a window of its own, so grabbing the main window leaves it out and it has to
    // be painted on top. The offset is the difference of the two screen positions: with the window
    // at (100, 50) and the dialog at (400, 250), it is drawn at (300, 200).
    QPixmap picture = window->grab();
    {
        // The painter's block ends the painting before the picture is saved.
        QPainter painter(&picture);
        painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    }
    const bool ok = picture.save(path);
    if (!ok)
        qWarning("cannot write %s", qPrintable(path));
    return ok;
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
    StoreTestProfile profile;

    // A simulated logger, opened as identification opens it.
    SimulatedUsbLogger logger(QStringLiteral("MirEX1TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 12000, 0x0101));
    if (!logger.open())
        return 1;
    const DevicePtr device = logger.devicePointer();

    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    QVMainViewController *main = window->mainVC();
    settle();
    main->setDevice(device);
    main->operatorContainerVC()->setDevice(device);
    main->topContainerVC()->setDevice(device);
    settle();
    // Failures are gathered here, so one picture that can't be written does not stop the later
    // ones; the exit code tells at the end.
    bool ok = true;

    QVProgressViewController *hud = main->readHud();
    hud->hideHud();
    hud->presentAsModalWindow(main);
    // The figures are set by hand, not by a running read: 4536 of the logger's 12000 records, or
    // 37.8 percent.
    hud->setProgress(device, 12000, 4536);
    settle();
    ok &= saveOver(window, hud, QStringLiteral("%1/session-reading-%2.png").arg(folder, suffix));
    hud->hideHud();

    QVDevicePasswordWndController password(std::nullopt, {});
    password.loadWindowIfNeeded();
    password.show();
    // Centres the dialog over the window: a 400x200 dialog over an 800 high, 1000 wide window at
    // the origin gets (499, 399) - (199, 99), so its corner lands at (300, 300).
    password.move(window->geometry().center() - password.rect().center());
    // The text is only filled in for the picture; the dialog is never confirmed.
    password.psdTF()->setText(QStringLiteral("2468"));
    settle();
    ok &= saveOver(window, &password, QStringLiteral("%1/session-password-%2.png").arg(folder, suffix));
    password.hide();

    SegmentChoiceRequest request;
    request.prompt = localizedString(QStringLiteral("可选取分段下载"));
    // The labels are written out here, not worked out from the logger's records. The first spans
    // from the start of the first segment to the end of the last.
    request.labels = {localizedString(QStringLiteral("全部数据")) + QStringLiteral("(2026-03-01 08:00:00 - 2026-03-18 16:40:00)"),
                      QStringLiteral("2026-03-01 08:00:00 - 2026-03-09 16:50:00"),
                      QStringLiteral("2026-03-09 17:00:00 - 2026-03-18 01:50:00"),
                      QStringLiteral("2026-03-18 02:00:00 - 2026-03-18 16:40:00")};
    QVSegmentListWndController segments(request);
    segments.loadWindowIfNeeded();
    segments.show();
    segments.move(window->geometry().center() - segments.rect().center());
    segments.listView()->setCurrentRow(2);
    settle();
    ok &= saveOver(window, &segments, QStringLiteral("%1/session-segments-%2.png").arg(folder, suffix));
    segments.hide();

    // A read as a connect starts it: the progress window, the worker, the pages, the store.
    SimulatedUsbLogger large(QStringLiteral("MirEX1TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 32000, 0x0101));
    if (!large.open())
        return 1;
    {
        int alerts = 0;
        // Answers each modal window with 0 instead of waiting for a user, and pictures it under
        // its own number, such as session-read-alert1-<suffix>.png. An alert alone does not fail
        // the run; only a picture that can't be written does.
        ScopedModalRunner runner([&](QVBaseWindowController &alert) {
            ok &= saveOver(window, &alert, QStringLiteral("%1/session-read-alert%2-%3.png").arg(folder).arg(++alerts).arg(suffix));
            return 0;
        });
        main->loadDataWithDevice(large.devicePointer(), true, false);
        // Polls for up to 600 rounds of 50 ms, about 30 s plus overhead, until neither reading nor
        // saving is under way. A read still short of its records at the limit is caught by the
        // count below.
        for (int i = 0; i < 600 && (main->isReading() || main->isSaving()); ++i)
            settle(50);
        settle();
        if (large.device().RecordList.size() != 32000) {
            qWarning("the read ended with %lld records", qlonglong(large.device().RecordList.size()));
            ok = false;
        }
        ok &= window->grab().save(QStringLiteral("%1/session-read-%2.png").arg(folder, suffix));
    }

    // The window goes while the application object and both simulated loggers, locals of this
    // function, still exist.
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok ? 0 : 1;
}
