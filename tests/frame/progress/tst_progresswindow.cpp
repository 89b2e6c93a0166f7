#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "frame/progress/ProgressView.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/progress/QVProgressWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVGGProgressBar.h"
#include "toolkit/WindowPlacement.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Within the area, or where the window is larger than it, starting where it starts: its
// title and cancel button on the screen.
bool standsWithin(const QRect &frame, const QRect &area)
{
    const bool across = frame.width() > area.width() ? frame.left() == area.left()
                                                     : frame.left() >= area.left() && frame.right() <= area.right();
    const bool down = frame.height() > area.height() ? frame.top() == area.top()
                                                     : frame.top() >= area.top() && frame.bottom() <= area.bottom();
    return across && down;
}

QString shownAt(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect area = WindowPlacement::availableAreaOf(window);
    return u"window %1,%2 %3x%4 on the area %5,%6 %7x%8"_s.arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace

// The window form of the progress display and the rows of a per-logger list.
class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The run on a small screen sees the screen it was given, or it proves nothing.
        const QString expected = qEnvironmentVariable("CORVANE_EXPECT_SCREEN_AREA");
        if (!expected.isEmpty()) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(u"%1x%2"_s.arg(area.width()).arg(area.height()), expected);
        }
    }

    void reportsAndPlacement()
    {
        QVProgressWndController window;
        window.setTitleString(u"固件正在升级"_s);
        window.loadWindowIfNeeded();
        QCOMPARE(window.titleLabel()->text(), u"固件正在升级"_s);
        QCOMPARE(window.countLabel()->text(), u"0 / 0"_s);
        auto device = std::make_shared<UsbDevice>();
        window.setProgress(device, 120, 37);
        QTRY_COMPARE_WITH_TIMEOUT(window.countLabel()->text(), u"37/120"_s, TestSupport::kPatienceMs);
        QCOMPARE(window.progressLabel()->text(), u"31 %"_s);
        QCOMPARE(window.device(), DevicePtr(device));
        // Centred across, its top 100 points above the middle of the screen.
        const QPoint at = QVProgressWndController::placement(QRect(0, 0, 1920, 1080));
        const QRect panel(at + QPoint(window.width() - QVProgressWndController::kWidth,
                                      window.height() - QVProgressWndController::kHeight) / 2,
                          QSize(QVProgressWndController::kWidth, QVProgressWndController::kHeight));
        QCOMPARE(panel.center().x(), 960 - 1);
        QCOMPARE(panel.bottom() + 1, 540 - 100);
    }

    // On every screen the window stands within the area the screen leaves it, its title and
    // cancel button reachable: at scale two a 1024 x 768 screen is 512 x 384 points, where
    // the rule for larger screens put its top 98 points above the screen.
    void placementWithinTheArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080);
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768);
        QTest::newRow("1024 x 768 at scale 2") << QRect(0, 0, 512, 384);
        QTest::newRow("1366 x 768 at scale 1.5") << QRect(0, 0, 911, 512);
        QTest::newRow("lower than the window") << QRect(0, 0, 640, 200);
        QTest::newRow("under a panel") << QRect(0, 28, 512, 356);
        QTest::newRow("second screen") << QRect(1920, -200, 512, 384);
    }
    void placementWithinTheArea()
    {
        QFETCH(QRect, area);
        QVProgressWndController window;
        window.loadWindowIfNeeded();
        const QRect frame(QVProgressWndController::placement(area), window.size());
        QVERIFY2(standsWithin(frame, area), qPrintable(u"%1,%2"_s.arg(frame.x()).arg(frame.y())));
        QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        // Where the area has room, as high above its middle as on a large screen.
        if (area.height() >= 2 * (QVProgressWndController::kHeight + 100 + 16)) {
            const int panelBottom = frame.top() + 16 + QVProgressWndController::kHeight;
            QCOMPARE(panelBottom, area.top() + area.height() / 2 - 100);
        }
    }

    // The progress windows as they are shown, on whatever screen the run has (the suite runs
    // again on a small screen at scale two, tests.cmake): the window of its own, and the view
    // shown over an owner larger than the screen and partly off it, also once a note grew it.
    void shownProgressWindowsStayOnScreen()
    {
        QVProgressWndController window;
        window.setTitleString(u"正在导入"_s);
        QString windowFault;
        {
            const ScopedModalRunner runner([&](QVBaseWindowController &shown) {
                shown.open();
                if (!QTest::qWaitForWindowExposed(&shown) || !standsWithin(shown.frameGeometry(),
                                                                           WindowPlacement::availableAreaOf(shown)))
                    windowFault = shownAt(shown);
                shown.done(0);
                return 0;
            });
            window.showDialogWindow();
        }
        QVERIFY2(windowFault.isEmpty(), qPrintable(windowFault));

        QWidget owner;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        owner.setGeometry(QRect(screen.topLeft() - QPoint(200, 300), screen.size() + QSize(400, 500)));
        owner.show();
        QVProgressViewController view;
        view.presentAsModalWindow(&owner);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(standsWithin(view.frameGeometry(), WindowPlacement::availableAreaOf(view)), qPrintable(shownAt(view)));
        view.setNote(u"记录仪正在等待读取。"_s.repeated(20));
        QVERIFY2(standsWithin(view.frameGeometry(), WindowPlacement::availableAreaOf(view)), qPrintable(shownAt(view)));
        view.hideHud();
    }

    // Cancel and an unplug of the followed logger close the window and leave the cancel
    // flags set for the transfer loop; an unplug of another logger is ignored.
    void cancelAndUnplug_data()
    {
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closed");
        QTest::newRow("cancel, read") << false << u"cancel"_s << true;
        QTest::newRow("cancel, firmware") << true << u"cancel"_s << true;
        // Escape would otherwise close the window and leave the work running unseen.
        QTest::newRow("escape, read") << false << u"escape"_s << true;
        QTest::newRow("unplug, same logger") << false << u"5"_s << true;
        QTest::newRow("unplug, another logger") << false << u"6"_s << false;
    }
    void cancelAndUnplug()
    {
        QFETCH(bool, firmware);
        QFETCH(QString, how);
        QFETCH(bool, closed);
        QVProgressWndController window;
        window.setIsUpdateDevice(firmware);
        window.loadWindowIfNeeded();
        auto device = std::make_shared<UsbDevice>();
        device->location = 5;
        window.setProgress(device, 10, 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.device(), TestSupport::kPatienceMs);
        window.show();
        if (how == u"cancel"_s)
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        else if (how == u"escape"_s)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDisconnect), how);
        QCOMPARE(!window.isVisible(), closed);
        QCOMPARE(bool(device->cancelReadData), closed);
        const bool unplugged = how != u"cancel"_s && how != u"escape"_s;
        QCOMPARE(bool(device->cancelFwDown), closed && (firmware || unplugged));
    }

    // With a cancelling title the window stays after Cancel or Escape, says so and offers
    // no second cancel, until its owner closes it once the work has stopped.
    void cancelStaysUntilTheWorkStops_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void cancelStaysUntilTheWorkStops()
    {
        QFETCH(bool, escape);
        QVProgressWndController window;
        window.setTitleString(u"正在导入"_s);
        window.setCancellingTitle(u"正在取消"_s);
        window.loadWindowIfNeeded();
        auto token = std::make_shared<Device>();
        window.setShare(token, 0.3, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(window.device(), TestSupport::kPatienceMs);
        QCOMPARE(window.progressLabel()->text(), u"30 %"_s);
        QVERIFY(window.countLabel()->text().isEmpty());
        window.show();
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        QVERIFY(token->cancelReadData);
        QVERIFY(window.isVisible());
        QCOMPARE(window.titleLabel()->text(), u"正在取消"_s);
        QVERIFY(!window.cancelButton()->isEnabled());
        window.closeDialogWindow();
        QVERIFY(!window.isVisible());
    }

    // An owner that makes the cancel button do its own cancel (the exports, which count
    // any closing as one) hears Escape too.
    void escapeDoesWhatTheButtonDoes()
    {
        QVProgressWndController window;
        window.loadWindowIfNeeded();
        int cancelled = 0;
        window.cancelButton()->setClickCallback([&window, &cancelled] {
            ++cancelled;
            window.windowModelClose();
        });
        window.setProgress(nullptr, 3, 1);
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(cancelled, 1);
        QVERIFY(!window.isVisible());
    }

    void progressRows()
    {
        ProgressParentView list;
        QCOMPARE(list.sizeHint(), QSize(600, 0));
        auto *row = new ProgressView(&list);
        new ProgressView(&list);
        QCOMPARE(list.sizeHint(), QSize(600, 600));
        auto device = std::make_shared<Device>();
        device->setDeviceName(u"KQ-5"_s);
        row->progressLabel()->setText(u"50%"_s);
        row->setDevice(device);
        QCOMPARE(row->titleLabel()->text(), u"KQ-5"_s);
        QCOMPARE(row->progress()->value(), 0);
        QVERIFY(row->progressLabel()->text().isEmpty());
        QCOMPARE(row->device(), DevicePtr(device));
        device.reset();
        QVERIFY(!row->device());
    }
};

CORVANE_TEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
