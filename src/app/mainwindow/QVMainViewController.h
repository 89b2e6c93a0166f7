#pragma once

#include "toolkit/QVBaseViewController.h"
#include "devices/DeviceDelegate.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QVDeviceManager;
class QVOperatorContainerViewController;
class QVProgressViewController;
class QVTopContainerViewController;

// The main window's content: the toolbar across the top (80 points) and the operator area
// with its five pages below. The toolbar's page buttons switch the pages.
//
// One second after it has loaded it starts watching for loggers: the device manager hands
// every connected logger (and none after an unplug) to it, the toolbar and the pages, and
// the pages hear of it through "notification_device_disconnct". As the logger's delegate
// it passes read progress on to its progress window.
class QVMainViewController : public QVBaseViewController, public DeviceDelegate
{
    Q_OBJECT
public:
    static constexpr int kMonitorDelayMs = 1000;

    explicit QVMainViewController(QWidget *parent = nullptr);
    ~QVMainViewController() override;

    QVTopContainerViewController *topContainerVC();
    QVOperatorContainerViewController *operatorContainerVC();
    // The read's progress window, titled "正在读取数据".
    QVProgressViewController *readHud();

    // The device manager it watches: the shared one unless set before the view loads.
    void setDeviceManager(QVDeviceManager *manager) { m_deviceManager = manager; }
    // Installs the status callback on the device manager and starts it.
    void startMonitor();
    // What the device manager reports: a connected logger, or none.
    void deviceStatusChanged(const DevicePtr &device);

    // DeviceDelegate, on the reading thread.
    void readDataProgress(qint64 total, qint64 current) override;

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
    void loadAndUpdateSubviews();

    QVTopContainerViewController *m_topContainerVC = nullptr;
    QVOperatorContainerViewController *m_operatorContainerVC = nullptr;
    QVProgressViewController *m_readHud = nullptr;
    QVDeviceManager *m_deviceManager = nullptr;
    bool m_isLogining = false;
    bool m_isUpload = false;
    bool m_forbidUploadPDF = false;
};
