#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "frame/progress/ProgressView.h"
#include "frame/progress/QVProgressWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVGGProgressBar.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace Qt::StringLiterals;

// The window form of the progress display and the rows of a per-logger list.
class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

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
