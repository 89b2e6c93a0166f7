#pragma once

#include "devices/Device.h"
#include "pages/history/list/HistoryRow.h"
#include "toolkit/QVBaseViewController.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class Debouncer;
class HistoryCloudCommands;
class DelayScheduler;
class HistoryTableModel;
class QMenu;
class QVHistoryRightViewController;
class QVTableView;

// The record list of the history page: every stored data set as one row, read from the
// store's summary columns (the recordings stay archived until a row is opened), narrowed
// by the panel's filter, and the commands of the panel on the chosen rows: open, import,
// delete, remark.
class QVHistoryCenterViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    // Changes of the transfer lists reload the list this long after the last one.
    static constexpr int kTransferReloadDelayMs = 1500;

    using SelectCallback = std::function<void(const QList<DevicePtr> &devices, const QString &message)>;
    using FileChooser = std::function<QString()>;

    explicit QVHistoryCenterViewController(QWidget *parent = nullptr, DelayScheduler *scheduler = nullptr);
    ~QVHistoryCenterViewController() override;

    void setRightVC(QVHistoryRightViewController *rightVC);
    QVHistoryRightViewController *rightVC() const;
    void setSelectCallback(SelectCallback callback) { m_selectCallback = std::move(callback); }
    // The open panel of the import; tests answer it themselves.
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    // The list does not depend on the connected logger.
    void setDevice(DevicePtr device) override;

    QVTableView *tableView() const { return m_tableView; }
    const QList<HistoryRow> &datas() const;
    const QList<HistoryRow> &selectedLogList() const { return m_selectedLogList; }
    // Every stored data set of the last load, newest first.
    const QList<HistoryRow> &logList() const { return m_logList; }
    // True while a load runs on its worker.
    bool isLoading() const { return m_pendingLoads > 0; }

    // Full reload with the default range (the calendar month up to now, alarm box off).
    void _initData();
    // Reload from the store, keeping the panel's filter.
    void reloadAllData();
    // Changes of the transfer lists: one reload, kTransferReloadDelayMs after the last one.
    void apiPRalFileVoToLocal();
    // Runs the panel's filter over the last load; empties the choice.
    void filterData();
    // Redraws the table from the current rows, without a query or a filter run.
    void reloadTable();
    // Rebuilds the row of one data set from the store, in place.
    void uploadReloadTable(const QString &logid);
    void enableTableView(bool enable);

    // The panel's commands.
    void showDetails();
    void doubleClickInTableView();
    void importCommonFiles();
    void deleteRecord();
    void editWMBackup();
    // The cloud commands (uploads, sync, the transfer list); made with the list.
    HistoryCloudCommands *cloudCommands() const { return m_cloud; }
    // The upload item of a row: uploads a data set the cloud does not have; tells the user
    // when it has it already.
    void clickUploadItem(int row);
    // The report folder item of an uploaded row: opens the folder of its report files;
    // where that folder cannot be made, asks the platform for the cloud record instead.
    void clickReportItem(int row);
    // Asks the record server for a cloud record's origin parameters and data (the replies
    // go to the log only).
    static void queryCloudRecord(const QString &recordId);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void buildTable();
    void applyColumnWidths();
    void addEvent();
    void addActionMenu();
    void selectionChanged();
    void applyLoad(QList<HistoryRow> rows);
    void openRecordings(const QStringList &logids);
    void openDataFile(const QString &path, bool isImport);
    void storeRemark(const HistoryRow &row, const QString &remark);
    void forgetRows(const QStringList &logids);

    QPointer<QVHistoryRightViewController> m_rightVC;
    QVTableView *m_tableView = nullptr;
    HistoryTableModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QList<HistoryRow> m_logList;
    QList<HistoryRow> m_selectedLogList;
    SelectCallback m_selectCallback;
    FileChooser m_fileChooser;
    std::unique_ptr<Debouncer> m_transferReload;
    HistoryCloudCommands *m_cloud = nullptr;
    quint64 m_loadGeneration = 0;
    int m_pendingLoads = 0;
};
