// Pictures of the main window for docs/screenshots: shell_screenshots <folder> <suffix>
// writes shell-<page>-<suffix>.png for the five pages (a logger connected) and
// shell-progress-<suffix>.png with the read's progress window over the device page, and
// shell-preferences-<tab>-<suffix>.png for each tab of the preferences page.
// Run it under Xvfb (1920 x 1200, or the small screens and QT_SCALE_FACTOR the layout must
// hold at); the interface language follows LANGUAGE.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "frame/progress/QVProgressViewController.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "toolkit/PZButton.h"
#include "devices/usb/UsbDevice.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        qWarning("usage: shell_screenshots <folder> <suffix>");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    TestSupport::initTestApplication();
    StoreTestProfile profile;

    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    QVMainViewController *main = window->mainVC();
    settle();
    main->deviceStatusChanged(std::make_shared<UsbDevice>());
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
    }

    QVSystemSettingViewController *preferences = main->operatorContainerVC()->systemSettingVC();
    const QStringList tabNames{QStringLiteral("general"), QStringLiteral("cloud"), QStringLiteral("email")};
    for (int tab = 0; tab < preferences->tabViewControllers().size(); ++tab) {
        preferences->selectTab(tab);
        settle();
        const QString name = tab < tabNames.size() ? tabNames.at(tab) : QString::number(tab);
        ok &= save(window, QStringLiteral("%1/shell-preferences-%2-%3.png").arg(folder, name, suffix));
    }

    QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagInfo), Qt::LeftButton);
    QVProgressViewController *hud = main->readHud();
    hud->hideHud();
    hud->presentAsModalWindow(main);
    main->readDataProgress(120, 37);
    settle();
    // The window and its progress window as one picture.
    QPixmap picture = window->grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(hud->geometry().topLeft() - window->geometry().topLeft(), hud->grab());
    }
    ok &= picture.save(QStringLiteral("%1/shell-progress-%2.png").arg(folder, suffix));
    hud->hideHud();
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok ? 0 : 1;
}
