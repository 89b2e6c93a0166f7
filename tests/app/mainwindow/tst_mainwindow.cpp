/*
 * Checks the main window from its size rule up to a logger being plugged in and pulled out. The
 * size rule and the key helpers are called as plain functions; the window cases go through the
 * shared QVMainWindowManager, while the page cases build a QVMainViewController of their own. In
 * the hotplug case a logger travels from a scripted source through DeviceMonitor and
 * QVDeviceManager to the view controller, and from there to the toolbar and the pages. The pages
 * receive it over several event loop turns, so the cases wait for a condition before they compare.
 */
#include "app/mainwindow/MainWindowGeometry.h"
#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVOperatorBaseViewController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "frame/progress/QVProgressViewController.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "toolkit/PZButton.h"
#include "devices/Device.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "pages/history/QVHistoryViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the userInfo of the connection notifications in the order they were posted. It has to
// exist before the logger arrives, or the first post is missed.
struct ConnectionLog
{
    QObject receiver;
    QList<QVariantMap> posted;
    ConnectionLog()
    {
        // The callback keeps this, so the log must stay at its address. The QObject member sees to
        // that, since it makes the struct neither copyable nor movable.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceConnectionChanged), &receiver,
                                                     [this](const Notification &note) { posted.append(note.userInfo); });
    }
};

// The container is dereferenced unchecked, so main must already have built it, and the reference
// must not be used after main is gone.
QVOperatorContainerViewController &pagesOf(QVMainViewController &main)
{
    return *main.operatorContainerVC();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Runs after each case and each data row, also when a check failed and left the case early, so
    // the release cannot sit at the end of the cases instead. It also runs after cases that never
    // showed the shared window.
    void cleanup() { QVMainWindowManager::shareInstance().releaseMainWindow(); }

    // The rows pin down three steps: the full frame picks 1450 x 1000 or 1200 x 700, the available
    // area cuts that size down, and the result is centred in the available area. The minimum is
    // 1200 x 700, cut down in the same way.
    void sizeRule_data()
    {
        QTest::addColumn<std::optional<QRect>>("full");
        QTest::addColumn<std::optional<QRect>>("available");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");

        // The optional is spelled out because Qt Test wants the streamed type to be exactly the
        // column's type; a bare QRect would be rejected at run time.
        const auto screen = [](int w, int h) { return std::optional<QRect>(QRect(0, 0, w, h)); };
        // Centred: (1920 - 1450) / 2 = 235 and (1200 - 1000) / 2 = 100.
        QTest::newRow("1920 x 1200") << screen(1920, 1200) << screen(1920, 1200) << QRect(235, 100, 1450, 1000)
                                     << QSize(1200, 700);
        QTest::newRow("1280 x 800") << screen(1280, 800) << screen(1280, 800) << QRect(40, 50, 1200, 700)
                                    << QSize(1200, 700);
        // A height of exactly 800 keeps the small size whatever the width: x is (2560 - 1200) / 2
        // = 680.
        QTest::newRow("800 high, however wide") << screen(2560, 800) << screen(2560, 800)
                                                << QRect(680, 50, 1200, 700) << QSize(1200, 700);
        // One pixel more each way picks the large size, which is then cut to the whole 1281 x 801
        // area and so starts at its corner.
        QTest::newRow("just above both") << screen(1281, 801) << screen(1281, 801) << QRect(0, 0, 1281, 801)
                                         << QSize(1200, 700);
        // The large size is chosen by the full frame, but never exceeds the available area.
        QTest::newRow("1440 x 900 with a top panel")
            << screen(1440, 900) << std::optional<QRect>(QRect(0, 32, 1440, 868)) << QRect(0, 32, 1440, 868)
            << QSize(1200, 700);
        // The full frame is over both limits, so the large size is picked. The width fits exactly
        // and the height is cut from 1000 to 840.
        QTest::newRow("1450 x 900 with a dock") << screen(1450, 900) << std::optional<QRect>(QRect(0, 0, 1450, 840))
                                                << QRect(0, 0, 1450, 840) << QSize(1200, 700);
        // The small size is cut to the width of 1024, and the minimum with it, as a minimum of
        // 1200 would not fit the screen. The height of 700 fits, so y is (740 - 700) / 2 = 20.
        QTest::newRow("smaller than the minimum") << screen(1024, 768) << std::optional<QRect>(QRect(0, 0, 1024, 740))
                                                  << QRect(0, 20, 1024, 700) << QSize(1024, 700);
        QTest::newRow("no screen") << std::optional<QRect>() << std::optional<QRect>() << QRect(0, 0, 1200, 700)
                                   << QSize(1200, 700);
        // The origin of the area counts as well: x is 1920 + (1920 - 1450) / 2 = 2155.
        QTest::newRow("second screen to the right") << std::optional<QRect>(QRect(1920, 0, 1920, 1080))
                                                    << std::optional<QRect>(QRect(1920, 0, 1920, 1080))
                                                    << QRect(2155, 40, 1450, 1000) << QSize(1200, 700);
    }

    void sizeRule()
    {
        QFETCH(std::optional<QRect>, full);
        QFETCH(std::optional<QRect>, available);
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        const MainWindowGeometry geometry = MainWindowGeometry::forScreen(full, available);
        QCOMPARE(geometry.frame, frame);
        QCOMPARE(geometry.minimum, minimum);
    }

    void oneWindowTitledInEveryLanguage()
    {
        StoreTestProfile profile;
        QVMainWindowManager &manager = QVMainWindowManager::shareInstance();
        // Holds because cleanup() released the window of the case before; the next call is the one
        // that creates it.
        QVERIFY(!manager.mainWC());
        manager.showMainWindow();
        QVMainWndController *window = manager.mainWC();
        QVERIFY(window);
        QVMainViewController *content = window->mainVC();
        QVERIFY(content);
        QCOMPARE(window->centralWidget(), content);
        // A second call must reuse both the window and its content, hence the two pointer
        // comparisons.
        manager.showMainWindow();
        QCOMPARE(manager.mainWC(), window);
        QCOMPARE(window->mainVC(), content);
        QVERIFY(window->isVisible());
        // The neighbouring literals join into one, and the _s at the end applies to the whole.
        // This needs CORVANE_VERSION to be a string literal, not a variable.
        QCOMPARE(window->windowTitle(), u"CorvaneLog V" CORVANE_VERSION ""_s);
        // The comparison above would accept whatever the macro holds; this one insists on three
        // numbers separated by dots.
        QVERIFY(QRegularExpression(u"^CorvaneLog V\\d+\\.\\d+\\.\\d+$"_s).match(window->windowTitle()).hasMatch());

        // Showing the pages again in English translates them, never the title.
        ScopedInterfaceLanguage english({{u"设备信息"_s, u"Device"_s}});
        // Hidden first, so that the next call really shows the window again under the English
        // table.
        window->hide();
        manager.showMainWindow();
        QCOMPARE(window->windowTitle(), u"CorvaneLog V" CORVANE_VERSION ""_s);
    }

    // The title has to match in full: the window with " 2" added to it stays open.
    void companyWindowsClose()
    {
        StoreTestProfile profile;
        QWidget company;
        company.setWindowTitle(QVMainWndController::kCompanyWindowTitle);
        company.show();
        QWidget similar;
        similar.setWindowTitle(QVMainWndController::kCompanyWindowTitle + u" 2"_s);
        similar.show();
        QVMainWindowManager::shareInstance().showMainWindow();
        QVERIFY(!company.isVisible());
        QVERIFY(similar.isVisible());
    }

    void noFullScreen()
    {
        StoreTestProfile profile;
        QVMainWindowManager::shareInstance().showMainWindow();
        QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
        window->setWindowState(Qt::WindowFullScreen);
        // Lets the window answer the change of state before the state is read back.
        QCoreApplication::processEvents();
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        // An upper bound and not an equality, because the size rule lowers the minimum on a small
        // screen.
        QVERIFY(window->minimumWidth() <= 1200 && window->minimumHeight() <= 700);
    }

    void toolbarOverPages()
    {
        StoreTestProfile profile;
        QVMainViewController main;
        main.resize(1450, 1000);
        main.show();
        QCoreApplication::processEvents();
        // The toolbar takes the top 80 of the 1000 pixels and the pages get the remaining 920.
        QCOMPARE(main.topContainerVC()->geometry(), QRect(0, 0, 1450, 80));
        QCOMPARE(pagesOf(main).geometry(), QRect(0, 80, 1450, 920));
        QCOMPARE(pagesOf(main).currentIndex(), 0);
        // Without a logger the device page shows only its status column.
        QTRY_COMPARE_WITH_TIMEOUT(pagesOf(main).deviceInfoVC()->leftContainerVC()->width(), 246,
                                  TestSupport::kPatienceMs);
        QVERIFY(!pagesOf(main).deviceInfoVC()->centerContainerVC()->isVisible());

        QTest::mouseClick(main.topContainerVC()->buttonWithTag(QVTopContainerViewController::TagHistory),
                          Qt::LeftButton);
        QCOMPARE(pagesOf(main).currentIndex(), 2);
        QVERIFY(pagesOf(main).historyVC()->isVisible());
        // 1450 - 4 x 14 - 2 x 246 for the centre column.
        QTRY_COMPARE_WITH_TIMEOUT(pagesOf(main).historyVC()->centerContainerVC()->width(), 902,
                                  TestSupport::kPatienceMs);
        QCOMPARE(main.readHud()->titleString(), u"正在读取数据"_s);
        // Two calls must give the same object: the progress window is kept, not built anew per
        // call.
        QCOMPARE(main.readHud(), main.readHud());
    }

    void loggersComeAndGo()
    {
        StoreTestProfile profile;
        auto *hotplug = new ScriptedHotplug;
        // The monitor owns the source from here on; the raw pointer is kept to play events and is
        // valid while the monitor lives. The braces matter: with parentheses the line would
        // declare a function with a parameter named hotplug.
        DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
        const QList<DeviceListEntry> list{{0x04D8, 0x0133, u"hid"_s}};
        // This factory takes the place of opening hardware and returns a bare Device. It must copy
        // the location, because the removal further down names the logger by that number alone.
        QVDeviceManager manager(list, [](qint32, qint32, quint64, quint32 location, const QString &) {
            auto device = std::make_shared<Device>();
            device->location = qint32(location);
            return device;
        }, &monitor);
        ConnectionLog log;

        QVMainViewController main;
        main.setDeviceManager(&manager);
        main.resize(1450, 1000);
        main.show();
        // Loggers are watched one second after the view has loaded.
        QVERIFY(!hotplug->arrived);
        // The callback is empty until watching starts, so this wait also tells when it can be
        // called.
        QTRY_VERIFY_WITH_TIMEOUT(bool(hotplug->arrived), TestSupport::kPatienceMs);

        hotplug->arrived({0x04D8, 0x0133, 0x01230000, u"/dev/hidraw3"_s, true});
        QTRY_VERIFY_WITH_TIMEOUT(manager.device(), TestSupport::kPatienceMs);
        const DevicePtr connected = manager.device();
        QCOMPARE(main.device(), connected);
        QCOMPARE(main.topContainerVC()->device(), connected);
        // The pages are handed the logger in steps.
        QTRY_VERIFY_WITH_TIMEOUT(!pagesOf(main).pagesPending(), TestSupport::kPatienceMs);
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i)
            QCOMPARE(pagesOf(main).pageAt(i)->leftVC()->device(), connected);
        // One post for the whole connect, however many pages were handed the logger.
        QCOMPARE(log.posted.size(), 1);
        QCOMPARE(log.posted.first().value(u"connect"_s), QVariant(true));
        QCOMPARE(log.posted.first().value(u"device"_s).value<DevicePtr>(), connected);

        // The connect's own read of this bare logger ends at once (it has nothing to read).
        QTRY_VERIFY_WITH_TIMEOUT(!main.isReading(), TestSupport::kPatienceMs);
        // A read in progress: the progress window follows the logger and closes when it is
        // unplugged.
        QVProgressViewController *hud = main.readHud();
        // Closes the window left from the connect's read, so that the one presented next belongs
        // to this step.
        hud->hideHud();
        hud->presentAsModalWindow(&main);
        // The total comes first, then the count done: 120 and 37 are shown as 37/120.
        main.readDataProgress(120, 37);
        QTRY_COMPARE_WITH_TIMEOUT(hud->countLabel()->text(), u"37/120"_s, TestSupport::kPatienceMs);

        hotplug->removed(0x01230000);
        QTRY_VERIFY_WITH_TIMEOUT(!main.device(), TestSupport::kPatienceMs);
        QVERIFY(!hud->isVisible());
        // main has let go of the logger by now, so the flag is read through the pointer this case
        // kept.
        QVERIFY(connected->cancelReadData);
        QVERIFY(!main.topContainerVC()->device());
        QVERIFY(!main.topContainerVC()->buttonWithTag(QVTopContainerViewController::TagInfo)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!pagesOf(main).pagesPending(), TestSupport::kPatienceMs);
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i) {
            QVERIFY(!pagesOf(main).pageAt(i)->device());
            QVERIFY(!pagesOf(main).pageAt(i)->leftVC()->device());
        }
        QCOMPARE(log.posted.size(), 2);
        QCOMPARE(log.posted.last().value(u"connect"_s), QVariant(false));
    }

    // The pages are handed a logger one step per turn, the page in sight first. A logger
    // replaced or removed while steps wait leaves no page, and no part of the device page,
    // with the one before.
    void pagesFollowTheNewestLogger_data()
    {
        QTest::addColumn<int>("turnsFirst");
        // Counts the extra event loop turns between the page in sight receiving the first logger
        // and the change to the second one or to none.
        QTest::addColumn<bool>("removed");
        QTest::newRow("replaced once the page in sight has it") << 0 << false;
        QTest::newRow("replaced part-way") << 3 << false;
        QTest::newRow("removed part-way") << 3 << true;
        QTest::newRow("removed after the device page") << 8 << true;
    }
    void pagesFollowTheNewestLogger()
    {
        QFETCH(int, turnsFirst);
        QFETCH(bool, removed);
        StoreTestProfile profile;
        QVMainViewController main;
        main.resize(1450, 1000);
        main.show();
        QVOperatorContainerViewController &pages = pagesOf(main);
        const auto first = std::make_shared<Device>();
        const auto second = std::make_shared<Device>();
        // The parameter settings page is in sight: it has the logger before the device page.
        QTRY_VERIFY_WITH_TIMEOUT(pages.isDidLoad() && pages.deviceInfoVC()->isDidLoad(), TestSupport::kPatienceMs);
        pages.toolbarSelectIndex(1);
        QCOMPARE(pages.currentIndex(), 1);
        pages.setDevice(first);
        // setDevice() must return before any page work is done: steps are waiting and even the
        // page in sight has nothing yet.
        QVERIFY(pages.pagesPending());
        QVERIFY(!pages.pageAt(1)->leftVC()->device());
        // Single turns instead of a timed wait, to stop as soon as the page in sight has the
        // logger. A longer wait could run past the point where the device page is still without
        // it.
        while (pages.pageAt(1)->leftVC()->device() != first)
            QCoreApplication::processEvents();
        QVERIFY(!pages.deviceInfoVC()->leftVC()->device());
        for (int turn = 0; turn < turnsFirst; ++turn)
            QCoreApplication::processEvents();

        const DevicePtr expected = removed ? nullptr : DevicePtr(second);
        pages.setDevice(expected);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.pagesPending(), TestSupport::kPatienceMs);
        // Gives a late step that still carries the first logger the chance to run, so that it
        // would show up in the comparisons below.
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1)));
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i) {
            QCOMPARE(pages.pageAt(i)->device(), expected);
            QCOMPARE(pages.pageAt(i)->leftVC()->device(), expected);
        }
        QVDeviceInfoViewController *page = pages.deviceInfoVC();
        // The parts of the device page are compared one by one, since each could keep the old
        // logger while the page itself has the new one.
        QCOMPARE(page->rightVC()->device(), expected);
        QCOMPARE(page->signListVC()->device(), expected);
        QCOMPARE(page->tableVC()->device(), expected);
        QCOMPARE(page->boardVC()->device(), expected);
        // isHidden() rather than isVisible(): the parameter settings page is in sight, so the
        // centre column is not visible in either case.
        QCOMPARE(page->centerContainerVC()->isHidden(), removed);
    }

    void readProgressClosesWhenDone()
    {
        StoreTestProfile profile;
        QVMainViewController main;
        main.show();
        QVProgressViewController *hud = main.readHud();
        hud->presentAsModalWindow(&main);
        main.readDataProgress(50, 50);
        QTRY_VERIFY_WITH_TIMEOUT(!hud->isVisible(), TestSupport::kPatienceMs);
        // Closing also resets the count, here with spaces around the slash, unlike the 37/120 form
        // of a running read.
        QCOMPARE(hud->countLabel()->text(), u"0 / 0"_s);
    }

    void storedDataSetKeys()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = QVMainViewController::GetUUID();
            QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(id).hasMatch());
            QVERIFY(!seen.contains(id));
            seen.insert(id);
        }
        const QDateTime before = QDateTime::currentDateTime();
        const QString now = QVMainViewController::formatterTime(std::nullopt);
        QVERIFY(QRegularExpression(u"^\\d{14}$"_s).match(now).hasMatch());
        // Comparing as text works because the 14 digits have a fixed width and run from year to
        // second. Both times may fall within the same second, hence >= and not >.
        QVERIFY(now >= before.toString(u"yyyyMMddHHmmss"_s));
        // A year below 1000 must still fill four digits: 987 becomes 0987, which keeps the length
        // at 14 and the text order right.
        QCOMPARE(QVMainViewController::formatterTime(QDateTime(QDate(987, 3, 4), QTime(5, 6, 7))),
                 u"09870304050607"_s);
    }
};

// The class with Q_OBJECT stands in a source file, so its generated moc code has to be included
// after it.
CORVANE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
