/*
 * Plays one simulated USB logger through the running main window and checks that its reading
 * survives every step. A scripted plug event starts the identification and the read, the simulator
 * answers in place of the hardware, and a modal handler answers the dialogs that open on the way.
 * The row saved in LocalStore is then the reference for the history list and the embedded device
 * page. The steps build on each other: opening, annotating and deleting all work on the single row
 * the read left behind.
 */
#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/startup/InstalledServices.h"
#include "devices/DeviceLayer.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/remark/QVCmmtVC.h"
#include "support/RecordingSleeper.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// A reading from the simulated logger, through the real window, to the history page and
// back out of the store.
class TestHistoryEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        installDeviceLayerHooks();
        installRealServices();
    }

    void readingAppearsOpensIsAnnotatedAndDeleted()
    {
        // Declared first so that it is destroyed last, after the device manager, the monitor and
        // the modal handler below.
        StoreTestProfile profile;
        std::optional<UsbLoggerImage> image = SimulatedUsbLogger::imageFor(u"MirEX1TH"_s, 300, 0x0101);
        RecordingSleeper sleeper;
        // The opener holds references to the local image and sleeper, so it must not be called
        // after this function ends; the empty opener set at the end drops them.
        setHidOpener([&](Device &device, qint32, qint32, quint32, const QString &path) {
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            if (!logger)
                return false;
            // Set before the logger is opened, so the sleeper is already in place for the opening
            // itself.
            logger->setSleeper(sleeper);
            return logger->openLogger(std::make_unique<HidLoggerSimulator>(*image), path);
        });
        // The monitor takes ownership through the unique_ptr; the raw pointer is kept to fire the
        // event and is valid only as long as the monitor lives.
        auto *hotplug = new ScriptedHotplug;
        DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
        QVDeviceManager manager(loadDeviceList(), {}, &monitor);
        manager.setIdentifyInBackground(true);

        QStringList alerts;
        QString remark = u"checked on arrival"_s;
        // Dialogs are told apart by type, and one of any other type just gets the result 0.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
                password->psdTF()->setText(u"246810"_s);
                password->defineButtonClick();
            } else if (auto *editor = qobject_cast<QVCmmtVC *>(&window)) {
                editor->cmt()->setText(remark);
                editor->save();
            } else if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                // Never cleared, so the comparison after the deletion also proves that no other
                // alert came up during the read, the opening or the edit.
                alerts.append(alert->infoView()->text());
                if (alert->defineButton()->isVisibleTo(alert))
                    alert->defineButton()->clickCallback()();
            }
            return 0;
        });

        QVMainWindowManager::shareInstance().showMainWindow();
        QVMainViewController &mainView = *QVMainWindowManager::shareInstance().mainWC()->mainVC();
        mainView.setDeviceManager(&manager);
        // The test calls this callback itself, so it has to wait until one has been set.
        QTRY_VERIFY_WITH_TIMEOUT(bool(hotplug->arrived), TestSupport::kPatienceMs);
        hotplug->arrived({0x04D8, 0x0133, 0x01230000, SimulatedUsbLogger::NodePath, true});
        QTRY_VERIFY_WITH_TIMEOUT(manager.device(), TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(LocalStore::shared().count<DeviceLog>().value, 1, 60000);
        // A counted row does not yet mean the window is done saving, so the copy used as reference
        // is taken only after this flag drops.
        QTRY_VERIFY_WITH_TIMEOUT(!mainView.isSaving(), TestSupport::kPatienceMs);
        const DeviceLog stored = LocalStore::shared().findAll<DeviceLog>().value.first();

        auto *history = mainView.findChild<QVHistoryViewController *>();
        QVERIFY(history);
        history->show();
        QVHistoryCenterViewController *list = history->centerVC();
        // The reading appears in the list once the window has reloaded it.
        QTRY_COMPARE_WITH_TIMEOUT(list->datas().size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(list->datas().first().logid, stored.logid);
        QCOMPARE(list->datas().first().sn, stored.sn);

        // Opened in the embedded device page, and back.
        list->tableView()->selectRow(0);
        // Takes no row, as do the edit and delete calls below, hence the selectRow(0) before each.
        list->showDetails();
        QTRY_VERIFY_WITH_TIMEOUT(history->deviceInfoVC(), TestSupport::kPatienceMs);
        QVERIFY(history->deviceInfoVC()->showHistory());
        QCOMPARE(*history->deviceInfoVC()->device()->logid, stored.logid);
        // The page must hold the records themselves, as many as the stored row counts.
        QCOMPARE(history->deviceInfoVC()->device()->RecordList.size(), qsizetype(stored.readCount.value()));
        QVERIFY(!list->tableView()->isEnabled());
        // The device page's own way back.
        // The page shows its panels once it has been laid out, which a loaded machine delays.
        QTRY_VERIFY_WITH_TIMEOUT(history->deviceInfoVC()->rightVC()->gobackButtpn()->isVisibleTo(history->deviceInfoVC()),
                                 TestSupport::kPatienceMs);
        history->deviceInfoVC()->rightVC()->gobackButtpn()->clickCallback()();
        QTRY_VERIFY_WITH_TIMEOUT(!history->deviceInfoVC(), TestSupport::kPatienceMs);
        QVERIFY(list->tableView()->isEnabled());

        // Its remark edited.
        list->tableView()->selectRow(0);
        list->editWMBackup();
        QTRY_COMPARE_WITH_TIMEOUT(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, stored.logid).value->comment, remark,
                                  TestSupport::kPatienceMs);
        // Checked without waiting: once the store has the new remark, the list must show it too.
        QCOMPARE(list->datas().first().comment, remark);

        // Deleted.
        list->tableView()->selectRow(0);
        // The handler confirms the question while this call runs, so the checks after it need no
        // wait.
        list->deleteRecord();
        QCOMPARE(alerts, QStringList{u"是否删除选中的数据?"_s});
        QCOMPARE(LocalStore::shared().count<DeviceLog>().value, 0);
        QVERIFY(list->datas().isEmpty());

        // The main view was given a pointer to the local manager, so the window goes first.
        QVMainWindowManager::shareInstance().releaseMainWindow();
        setHidOpener({});
    }
};

CORVANE_TEST_MAIN(TestHistoryEndToEnd)
#include "tst_historyendtoend.moc"
