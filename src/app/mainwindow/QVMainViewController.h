#pragma once

#include "app/session/DeviceReadJob.h"
#include "app/session/ReadProgressRelay.h"
#include "app/session/ReadingSaver.h"
#include "app/session/TakenUpLoggers.h"
#include "toolkit/QVBaseViewController.h"
#include "devices/DeviceDelegate.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QVDeviceManager;
class LocalStore;
struct Notification;
class QVOperatorContainerViewController;
class QVProgressViewController;
class QVTopContainerViewController;

// The main window's content: the toolbar across the top (80 points) and the operator area
// with its five pages below. The toolbar's page buttons switch the pages.
//
// One second after it has loaded it starts watching for loggers: the device manager hands
// every connected logger (and none after an unplug) to it, the toolbar and the pages, and
// the pages hear of it through "notification_device_disconnct".
//
// It runs the session of a connected logger: the device password, the read on a worker
// behind the progress window (the window itself never waits on a logger), and the save of
// the finished reading as a stored data set, with the upload decision. A save that fails
// says why and keeps the reading; a read that stopped short is stored as partial and the
// user is told how far it got. The progress window's cancel stops the worker's read at
// once. A logger plugged in while another one is read waits its turn: the page and the
// progress window stay with the logger being read, the user is told, and the new logger is
// taken up when that read has ended, if it is still the connected logger then. Only the
// removal of the logger being read ends its read. A read that brings no records (a failed
// or cancelled re-read) leaves the reading shown before in place. A logger taken up before
// that becomes the connected logger again (another one plugged in after it went) gets its
// pages back and is read only when the user asks. A logger another program holds is
// refused with a message saying so.
class QVMainViewController : public QVBaseViewController, public DeviceDelegate
{
    Q_OBJECT
public:
    static constexpr int kMonitorDelayMs = 1000;
    static constexpr int kRefreshDelayMs = 200;
    static constexpr int kHistoryReloadDelayMs = 2000;
    // How long the view waits before it starts watching for loggers (once it has loaded),
    // before a refresh reads the logger again, and before the history hears of a stored
    // reading.
    struct Delays
    {
        int monitorMs = kMonitorDelayMs;
        int refreshMs = kRefreshDelayMs;
        int historyReloadMs = kHistoryReloadDelayMs;
    };

    explicit QVMainViewController(QWidget *parent = nullptr);
    ~QVMainViewController() override;

    QVTopContainerViewController *topContainerVC();
    QVOperatorContainerViewController *operatorContainerVC();
    // The read's progress window, titled "正在读取数据".
    QVProgressViewController *readHud();

    // The device manager it watches: the shared one unless set before the view loads.
    void setDeviceManager(QVDeviceManager *manager) { m_deviceManager = manager; }
    // Before the view loads. Tests that run many sessions set them to 0: a timer of 0 still
    // fires only once the event loop runs again, so events keep their order.
    void setDelays(const Delays &delays) { m_delays = delays; }
    // Installs the status callback on the device manager and starts it.
    void startMonitor();
    // What the device manager reports: a connected logger, or none.
    void deviceStatusChanged(const DevicePtr &device);

    // DeviceDelegate, on the reading thread.
    void readDataProgress(qint64 total, qint64 current) override;

    // Entry of every read: `autoRead` for a connect (the progress window, continuous
    // configuration and the shadow records apply), not for a refresh.
    void loadDataWithDevice(const DevicePtr &device, bool autoRead, bool showShadow);
    // "refreshData": reads the connected logger again.
    void reloadData(const QVariantMap &userInfo);
    // After a re-login: the parameter or system settings page gives way to the device page
    // when the user now logged in lacks its right.
    void closePagesUserMayNotSee();
    // Starts the worker's read of `device`; while another read runs, it follows that one.
    void readDateWithDevice(const DevicePtr &device, bool settingsFirst = false);
    // A read is running.
    bool isReading() const { return m_readJob && m_readJob->isRunning(); }
    // Stores the reading of `device` (nothing without records) on a worker; `partial` marks a
    // read that stopped short, `unplugged` one that stopped as the logger was unplugged. A
    // failure is shown with the offer to try again.
    void saveDeviceLog(const DevicePtr &device, bool alert, bool partial = false, bool unplugged = false);
    // A save has not yet come back with its outcome.
    bool isSaving() const { return m_savesRunning > 0; }
    // The store the readings go to: the shared one unless set.
    void setStore(LocalStore *store) { m_store = store; }

    // 32 lower-case hexadecimal digits of a new random identifier: the key of a stored
    // data set.
    static QString GetUUID();
    // The date (now when absent) as "yyyyMMddHHmmss" in local time.
    static QString formatterTime(const std::optional<QDateTime> &date);
    static QString formatterTime(const std::optional<QDateTime> &date, const QString &pattern);

    bool isLogining() const { return m_isLogining; }
    void setIsLogining(bool on) { m_isLogining = on; }
    bool isUpload() const { return m_isUpload; }
    void setIsUpload(bool on) { m_isUpload = on; }
    bool forbidUploadPDF() const { return m_forbidUploadPDF; }
    void setForbidUploadPDF(bool on) { m_forbidUploadPDF = on; }

protected:
    void viewDidLoad() override;

private:
    struct PendingRead
    {
        DevicePtr device;
        bool settingsFirst = false;
        bool showProgress = false;
    };

    void loadAndUpdateSubviews();
    QVDeviceManager &manager();
    // Continuous configuration, the shadow flags and the progress window, then the read.
    // onPages: the pages were handed the logger already (before a password dialog).
    void continueWithDevice(const DevicePtr &device, bool autoRead, bool showShadow, bool onPages);
    void showOnPages(const DevicePtr &device);
    // Starts the read now, or keeps it for when the running read has ended.
    void startRead(const PendingRead &read);
    void startPendingRead();
    void showReadProgress(qint64 total, qint64 current);
    void readFinished(const DeviceReadJob::Outcome &outcome);
    void saveData(const DeviceReadJob::Outcome &outcome);
    // The save's outcome, back on the main thread.
    void deviceLogStored(const StoreResult &result, const DeviceLog &stored, const DevicePtr &device,
                         const ReadingFacts &facts, bool alert, bool partial, bool unplugged, bool upload);
    void tellPartial(const Device &device, qint64 expected, bool unplugged);
    // A logger connected while `reading` is being read waits for that read to end.
    void tellWaiting(const DevicePtr &reading, const DevicePtr &waiting);
    // The progress window's note: the logger waiting its turn and the read's own line (a
    // logger asked again), each on a line of its own.
    void showReadNotes();
    void takeUpWaitingLogger();
    // A logger taken up before is the connected one again: its pages, without a read.
    void showAgain(const DevicePtr &device);
    // The failure of a read that stored nothing, unless the user cancelled it.
    void tellNothingStored(const DeviceReadJob::Outcome &outcome);
    void tellRefused(const QString &why);

    Delays m_delays;
    int m_savesRunning = 0;
    QVTopContainerViewController *m_topContainerVC = nullptr;
    QVOperatorContainerViewController *m_operatorContainerVC = nullptr;
    QVProgressViewController *m_readHud = nullptr;
    QVDeviceManager *m_deviceManager = nullptr;
    LocalStore *m_store = nullptr;
    std::shared_ptr<DeviceReadJob> m_readJob;
    std::optional<PendingRead> m_pendingRead;
    // The logger the device manager told of last: the one its next "none" is about.
    DevicePtr m_connected;
    // Connected while another logger was being read; taken up when that read has ended.
    DevicePtr m_waitingLogger;
    TakenUpLoggers m_takenUp;
    // The manager's last word was a refused logger: the "none" that follows it is no
    // disconnection to tell.
    bool m_refusalTold = false;
    QString m_waitingNote;
    QString m_readNote;
    ReadProgressRelay m_progressRelay{[this](qint64 total, qint64 current) { showReadProgress(total, current); }};
    bool m_isLogining = false;
    bool m_isUpload = false;
    bool m_forbidUploadPDF = false;
};
