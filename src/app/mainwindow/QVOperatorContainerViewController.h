#pragma once

#include "toolkit/QVBaseViewController.h"

#include <QList>

class QStackedLayout;
class QVCFRViewController;
class QVDeviceInfoViewController;
class QVDeviceSettingViewController;
class QVHistoryViewController;
class QVOperatorBaseViewController;
class QVSystemSettingViewController;
class TurnSteps;

// The operator area below the main window's toolbar: five pages, one shown at a time and
// filling the area. Page indexes are the toolbar's page tags: 0 device page, 1 parameter
// settings, 2 history, 3 compliance, 4 system settings. The device page shows first.
//
// Pages are made on first use of their getters and live as long as the container; all
// five exist once its view has loaded.
class QVOperatorContainerViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kPageCount = 5;

    explicit QVOperatorContainerViewController(QWidget *parent = nullptr);
    ~QVOperatorContainerViewController() override;

    // Shows the page of the index; the page shown stays when the index is its own or not a
    // page's.
    void toolbarSelectIndex(qint64 index);
    // Hands the logger (or none) to every page, in steps that run one per turn of the event
    // loop, so that the window answers while a long reading reaches the pages: the page in
    // sight first (the device page in parts), then device page, parameter settings,
    // compliance, system settings, history. A later call drops the steps still waiting; a
    // step does nothing once the container was given another logger.
    void setDevice(DevicePtr device) override;
    // Steps of the last setDevice are still waiting.
    bool pagesPending() const;
    // Runs them now: for whoever must see every page with the logger at once.
    void finishPages();

    qint64 currentIndex() const { return m_currentIndex; }
    // The page at an index (the container's child order), null outside 0 to 4.
    QVOperatorBaseViewController *pageAt(qint64 index);

    QVDeviceInfoViewController *deviceInfoVC();
    QVDeviceSettingViewController *deviceSettingVC();
    QVHistoryViewController *historyVC();
    QVCFRViewController *cfrVC();
    QVSystemSettingViewController *systemSettingVC();

protected:
    void viewDidLoad() override;

private:
    QStackedLayout *m_pages = nullptr;
    qint64 m_currentIndex = 0;
    QVDeviceInfoViewController *m_deviceInfoVC = nullptr;
    QVDeviceSettingViewController *m_deviceSettingVC = nullptr;
    QVHistoryViewController *m_historyVC = nullptr;
    QVCFRViewController *m_cfrVC = nullptr;
    QVSystemSettingViewController *m_systemSettingVC = nullptr;
    TurnSteps *m_pageSteps = nullptr;
};
