#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class DeviceExportAction;
class QLabel;
class QVDeviceInfoDataBoardViewController;
class QVDeviceInfoRightViewController;
class TurnSteps;
struct Notification;
struct SystemUser;

// Page 0 of the operator area, and the page the history opens: the connected logger, or
// stored data sets, as the status panel (left), the graph, data table and signatures tabs
// (centre) and the parameter panel (right).
//
// The live page is handed the read logger through setDevice (nothing when it is unplugged)
// and keeps no list of its own. The history's page is put into history mode, handed the
// first data set, then the whole list, and only then shown: the kind of data table (one
// data set or several side by side) is chosen when the view loads.
//
// The page runs the date filter over the graph and the table, offers signing (SignOffer),
// and exports through the graph's export button, from either tab.
class QVDeviceInfoViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoViewController(QWidget *parent = nullptr);
    ~QVDeviceInfoViewController() override;

    void setDevice(DevicePtr device) override;
    // What setDevice does for the live page, as steps to run one per turn of the event loop
    // (the status panel and the parameter panel, the graph, the table, then the columns
    // shown, and the signatures): handing 65,544 records over in one go would hold the window.
    // A step does nothing once the page shows another logger. `runner` runs them; the
    // page's own actions (filter, export, signing, the picture) finish what is left first.
    QList<std::function<void()>> deviceSteps(const DevicePtr &device, TurnSteps *runner);
    void setDeviceList(QList<DevicePtr> devices) override;
    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool showHistory);

    // Shows the columns for a data set (or only the status panel and the placeholder
    // without one) and offers or withholds the sign controls.
    void updateUIWithDevice(const DevicePtr &device);
    // Wires the export, filter and sign buttons of the graph and the table.
    void addEvent();
    // The date filter dialog over the records of the data set shown.
    void filterDateAction();
    void signData();
    bool isSupportSign() const;
    // The graph's picture of what the page shows, for the cloud upload.
    bool saveToFile(const QString &path);

    void reloadDeviceInfo(const Notification &notification);
    void dealWithDataBoard(const Notification &notification);

    // ---- parts, for the shell and tests --------------------------------------------------
    QVDeviceInfoRightViewController *rightVC();
    QVDeviceInfoDataBoardViewController *boardVC();
    // A QVDeviceInfoDataTableViewController, or a QVDeviceListInfoDataTableViewController
    // for several data sets; null before the view has loaded.
    QVBaseViewController *tableVC() const { return m_tableVC; }
    QVBaseViewController *signListVC();
    QLabel *filterTipsTF();
    QLabel *imageView();
    DeviceExportAction *exportAction() const { return m_exportAction; }

    std::optional<QDateTime> tempStartDate() const { return m_tempStartDate; }
    std::optional<QDateTime> tempEndDate() const { return m_tempEndDate; }
    bool isFilter() const { return m_isFilter; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearFilter();
    void applyFilter(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool cancel,
                     QVBaseViewController *table);
    void setSignControls(bool offered);
    void signingTriesExceeded(const SystemUser &signer);
    void placeOverlays();
    // Runs the hand-over steps still waiting, so that an action sees the logger as shown.
    void finishHandOver();

    QVDeviceInfoRightViewController *m_rightVC = nullptr;
    QVDeviceInfoDataBoardViewController *m_boardVC = nullptr;
    QVBaseViewController *m_tableVC = nullptr;
    QVBaseViewController *m_signListVC = nullptr;
    QLabel *m_filterTipsTF = nullptr;
    QLabel *m_imageView = nullptr;
    DeviceExportAction *m_exportAction = nullptr;
    QPointer<TurnSteps> m_handOver;
    std::optional<QDateTime> m_tempStartDate;
    std::optional<QDateTime> m_tempEndDate;
    bool m_isFilter = false;
    bool m_showHistory = false;
};
