// Pictures of the main window for docs/screenshots: shell_screenshots <folder> <suffix>
// writes shell-<page>-<suffix>.png for the five pages (a logger connected), with
// shell-settings-advanced-<suffix>.png for the settings page's second tab, and
// shell-progress-<suffix>.png with the read's progress window over the device page, and
// shell-preferences-<tab>-<suffix>.png for each tab of the preferences page, and
// shell-device-reading-{graph,table}-<suffix>.png with a stored temperature and humidity
// reading on the device page (every kind of legend chip: excursions, a fault, marks), and
// shell-device-reading-graph-scrolled-<suffix>.png where the graph tab scrolls, and
// shell-device-reading-filtered-{graph,table}-<suffix>.png with a date filter set through
// its dialog, shell-cloud-login-<suffix>.png with the cloud login window over the page, and
// shell-history-import-<suffix>.png with the history page's "Import file" dialog open, and
// shell-history-importing-<suffix>.png, the whole screen while a file imports.
// Run it under Xvfb (1920 x 1200, or the small screens and QT_SCALE_FACTOR the layout must
// hold at); the interface language follows LANGUAGE.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/progress/QVProgressWndController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/cloud/QVCloundLoginVC.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "devices/DeviceClasses.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/QtBaseTranslation.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

void settle(int ms = 400)
{
    QTest::qWait(ms);
}

bool save(QWidget *window, const QString &path)
{
    const bool ok = window->grab().save(path);
    if (!ok)
        qWarning("cannot write %s", qPrintable(path));
    return ok;
}

// A stored day of a temperature and humidity logger: limits, excursions above and below,
// a gap and two marks.
DevicePtr storedReading()
{
    const DevicePtr wave = DevicePageFixture::wave(QStringLiteral("reading"), 1440);
    DevicePtr d = DeviceClasses::create(QStringLiteral("MirEX1TH"));
    d->identifier = wave->identifier;
    d->config = wave->config;
    d->config->Serial = QStringLiteral("TH2304117");
    d->setHasHumidity(true);
    d->RecordList = wave->RecordList;
    for (int i = 0; i < d->RecordList.size(); ++i) {
        DeviceDataRecord &r = d->RecordList[i];
        if (i > 300 && i < 340)
            r.Temperature = *r.Temperature + 4.0f;
        if (i > 900 && i < 930)
            r.Temperature = *r.Temperature - 4.5f;
        if (i > 520 && i < 560)
            r.Temperature.reset();
    }
    d->TagRecordList << d->RecordList.at(200) << d->RecordList.at(1000);
    d->statistics->TH1Count = 1;
    d->statistics->TL1Count = 1;
    d->isConnecting = false;
    return d;
}

// The window with another window of the program over it, as one picture.
QPixmap withWindowOver(QWidget *window, QWidget *over)
{
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    painter.drawPixmap(over->geometry().topLeft() - window->geometry().topLeft(), over->grab());
    return picture;
}

// The date filter as a user sets it: the page's filter opens its dialog, where the range is
// chosen and confirmed.
bool filterThroughTheDialog(QVDeviceInfoViewController *page, const QDateTime &start, const QDateTime &end)
{
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&answer, start, end] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QVDateFilterWndController *>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            answer.stop();
            dialog->startDate()->setDateTime(start.toLocalTime());
            dialog->endDate()->setDateTime(end.toLocalTime());
            dialog->defineButtonClick();
            return;
        }
    });
    answer.start();
    page->filterDateAction();
    return QTest::qWaitFor([page] { return page->isFilter(); }, 10000);
}

// The window with the dialog the history page's "Import file" opens, as one picture; the
// dialog is cancelled once taken.
bool saveImportDialog(QVMainViewController *main, QWidget *window, const QString &path)
{
    QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagHistory), Qt::LeftButton);
    settle();
    bool taken = false;
    bool shown = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || shown)
            return;
        shown = true;
        // Time to lay out and list the folder before the picture.
        QTimer::singleShot(800, dialog, [&, dialog] {
            taken = withWindowOver(window, dialog).save(path);
            if (!taken)
                qWarning("cannot write %s", qPrintable(path));
            dialog->reject();
        });
    });
    poll.start();
    QTest::mouseClick(main->operatorContainerVC()->historyVC()->rightVC()->importCSFButton(), Qt::LeftButton);
    poll.stop();
    if (!shown)
        qWarning("the import dialog did not open");
    return taken;
}

// The whole screen while the history page imports a large file, its progress window shown
// where the program puts it (over a small or scaled screen too); the file is chosen in the
// import dialog as a user does, and the import is cancelled once the picture is taken.
bool saveImporting(QVMainViewController *main, const QString &folder, const QString &path)
{
    QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagHistory), Qt::LeftButton);
    settle();
    const DevicePtr reading = storedReading();
    const DevicePtr large = DevicePageFixture::wave(QStringLiteral("import"), 200000);
    reading->RecordList = large->RecordList;
    reading->TagRecordList.clear();
    const QString file = folder + QStringLiteral("/shell-walk-import.csf");
    QString error;
    if (!QVCommonFileCreator().exportCommonFile(file, *reading, &error)) {
        qWarning("cannot write the file to import: %s", qPrintable(error));
        return false;
    }
    bool chosen = false;
    bool pictured = false;
    bool taken = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!chosen) {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                chosen = true;
                dialog->selectFile(file);
                static_cast<QDialog *>(dialog)->accept();
            }
            return;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto *progress = qobject_cast<QVProgressWndController *>(top); progress && !pictured) {
                pictured = true;
                QTimer::singleShot(300, progress, [&, progress] {
                    taken = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
                    if (!taken)
                        qWarning("cannot write %s", qPrintable(path));
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
                });
            } else if (auto *notice = qobject_cast<QVAlertWndController *>(top); notice && pictured) {
                // What the import tells once it stopped: that it was cancelled, or imported.
                notice->done(0);
            }
        }
    });
    poll.start();
    QTest::mouseClick(main->operatorContainerVC()->historyVC()->rightVC()->importCSFButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 20000))
        qWarning("the import's windows did not close");
    poll.stop();
    QFile::remove(file);
    if (!chosen)
        qWarning("the import dialog did not open");
    return taken;
}

// The connected logger: as one the device manager hands over, its statistics are read (it
// holds no records yet), so the read that follows the connect completes.
DevicePtr connectedLogger()
{
    auto d = std::make_shared<UsbDevice>();
    d->statistics->RecordCount = 0;
    return d;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own dialogs in the interface language, as the program has them.
    installQtBaseTranslation(*LocalizedStringManager::sharedInstance());
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    StoreTestProfile profile;

    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    QVMainViewController *main = window->mainVC();
    settle();
    main->deviceStatusChanged(connectedLogger());
    settle();

    bool ok = true;
    const QList<std::pair<qint64, QString>> pages{{QVTopContainerViewController::TagInfo, QStringLiteral("device")},
                                                  {QVTopContainerViewController::TagSetting, QStringLiteral("settings")},
                                                  {QVTopContainerViewController::TagHistory, QStringLiteral("history")},
                                                  {QVTopContainerViewController::TagCompliance, QStringLiteral("compliance")},
                                                  {QVTopContainerViewController::TagSystem, QStringLiteral("preferences")}};
    for (const auto &[tag, name] : pages) {
        QTest::mouseClick(main->topContainerVC()->buttonWithTag(tag), Qt::LeftButton);
        settle();
        ok &= save(window, QStringLiteral("%1/shell-%2-%3.png").arg(folder, name, suffix));
        if (tag == QVTopContainerViewController::TagSetting) {
            // The advanced tab, and back to the basic one.
            PZTabView *tabs = main->operatorContainerVC()->deviceSettingVC()->centerContainerVC()->pzTabView();
            tabs->selectAtIndex(1, true);
            settle();
            ok &= save(window, QStringLiteral("%1/shell-settings-advanced-%2.png").arg(folder, suffix));
            tabs->selectAtIndex(0, true);
            settle();
        }
    }

    ok &= saveImportDialog(main, window, QStringLiteral("%1/shell-history-import-%2.png").arg(folder, suffix));
    ok &= saveImporting(main, folder, QStringLiteral("%1/shell-history-importing-%2.png").arg(folder, suffix));

    QVSystemSettingViewController *preferences = main->operatorContainerVC()->systemSettingVC();
    const QStringList tabNames{QStringLiteral("general"), QStringLiteral("cloud"), QStringLiteral("email")};
    for (int tab = 0; tab < preferences->tabViewControllers().size(); ++tab) {
        preferences->selectTab(tab);
        settle();
        const QString name = tab < tabNames.size() ? tabNames.at(tab) : QString::number(tab);
        ok &= save(window, QStringLiteral("%1/shell-preferences-%2-%3.png").arg(folder, name, suffix));
    }

    QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagInfo), Qt::LeftButton);
    {
        const DevicePtr reading = storedReading();
        main->operatorContainerVC()->setDevice(reading);
        settle(800);
        ok &= save(window, QStringLiteral("%1/shell-device-reading-graph-%2.png").arg(folder, suffix));
        QVDeviceInfoViewController *page = main->operatorContainerVC()->deviceInfoVC();
        // Where the graph tab scrolls (a small window), also its lower part.
        if (auto *scroll = page->boardVC()->findChild<QScrollArea *>(); scroll && scroll->verticalScrollBar()->maximum() > 0) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            settle();
            ok &= save(window, QStringLiteral("%1/shell-device-reading-graph-scrolled-%2.png").arg(folder, suffix));
            scroll->verticalScrollBar()->setValue(0);
        }
        page->centerContainerVC()->pzTabView()->selectAtIndex(1, true);
        settle();
        ok &= save(window, QStringLiteral("%1/shell-device-reading-table-%2.png").arg(folder, suffix));
        page->centerContainerVC()->pzTabView()->selectAtIndex(0, true);
        settle();
        const QDateTime first = *reading->RecordList.constFirst().date;
        if (!filterThroughTheDialog(page, first.addSecs(2 * 3600), first.addSecs(14 * 3600))) {
            qWarning("the date filter was not applied");
            ok = false;
        }
        settle(800);
        ok &= save(window, QStringLiteral("%1/shell-device-reading-filtered-graph-%2.png").arg(folder, suffix));
        page->centerContainerVC()->pzTabView()->selectAtIndex(1, true);
        settle();
        ok &= save(window, QStringLiteral("%1/shell-device-reading-filtered-table-%2.png").arg(folder, suffix));
        page->centerContainerVC()->pzTabView()->selectAtIndex(0, true);
        main->operatorContainerVC()->setDevice(connectedLogger());
        settle();
    }
    {
        QVCloundLoginVC login;
        login.loadWindowIfNeeded();
        login.move(window->geometry().center() - login.rect().center());
        login.show();
        settle();
        ok &= withWindowOver(window, &login).save(QStringLiteral("%1/shell-cloud-login-%2.png").arg(folder, suffix));
        login.close();
    }
    QVProgressViewController *hud = main->readHud();
    hud->hideHud();
    hud->presentAsModalWindow(main);
    main->readDataProgress(120, 37);
    settle();
    ok &= withWindowOver(window, hud).save(QStringLiteral("%1/shell-progress-%2.png").arg(folder, suffix));
    hud->hideHud();
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok ? 0 : 1;
}
