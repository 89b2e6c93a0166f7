#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

#include <QPointer>

class DelayScheduler;
class QVDeviceInfoViewController;
class QVHistoryCenterViewController;
class QVHistoryRightViewController;

// Page 2 of the operator area: the stored data sets as a list in the centre, the filter and
// commands on the right. Opened data sets show in a device page laid over the whole page;
// its way back ("GoBackHistory") removes it, so every opening gets a fresh one.
class QVHistoryViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVHistoryViewController(QWidget *parent = nullptr, DelayScheduler *scheduler = nullptr);

    // Hands the logger to the status panel and reloads the list with the default range.
    void setDevice(DevicePtr device) override;

    QVHistoryRightViewController *rightVC();
    QVHistoryCenterViewController *centerVC();
    // The device page while data sets are open; null otherwise.
    QVDeviceInfoViewController *deviceInfoVC() const;

    void showDetails(const QList<DevicePtr> &devices, const QString &toast);
    void gobackHistory();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DelayScheduler *m_scheduler = nullptr;
    QVHistoryRightViewController *m_rightVC = nullptr;
    QVHistoryCenterViewController *m_centerVC = nullptr;
    QPointer<QVDeviceInfoViewController> m_deviceInfoVC;
};
