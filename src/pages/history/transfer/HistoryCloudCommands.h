#pragma once

#include "pages/history/jobs/HistoryUploads.h"
#include "pages/history/list/HistoryRow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QVDownloadManager;
class QVTransportListViewController;
class QVUploadService;

// The history list's cloud commands: the panel's upload (each chosen data set as one record
// without report files), the one-click upload (every listed data set with its reports, after
// starting the download of all cloud records), a row's upload item, and the cloud sync. All
// need a logged-in cloud user and show the page's one transfer list.
//
// The recordings are unarchived on a worker before they are queued, so a command never
// stalls the window however large the data sets are.
class HistoryCloudCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands read of the list and how they refresh a row.
    struct Host
    {
        std::function<QList<HistoryRow>()> datas;
        std::function<QList<HistoryRow>()> selectedLogList;
        std::function<bool()> hasSelectedRow;
        // Rebuilds the row of a data set from the store.
        std::function<void(const QString &logid)> rowRefresh;
        QWidget *view = nullptr;
    };

    // `manager` and `service` default to the shared ones.
    explicit HistoryCloudCommands(Host host, QVDownloadManager *manager = nullptr, QVUploadService *service = nullptr,
                                  QObject *parent = nullptr);
    ~HistoryCloudCommands() override;

    void uploadPDF();
    void oneClickUpload();
    void clickUploadItem(int row);
    void pullAllCloundData();

    // A one-click upload runs (until the transfer list shows a finished transfer).
    bool upFinish() const { return m_upFinish; }
    // Page counter of the cloud list; the sync starts it at 1.
    int page() const { return m_page; }
    // The page's transfer list; null until a command showed it.
    QVTransportListViewController *transVC() const;
    // How the transfer list is shown (modal by default); tests look at it instead.
    void setPresenter(std::function<void(QVTransportListViewController &)> presenter)
    {
        m_presenter = std::move(presenter);
    }
    // Called with the logids of each batch once it was handed to the upload service or to
    // the record post (tests wait for it).
    std::function<void(const QStringList &logids)> batchQueued;

private:
    void toast(const QString &message);
    bool checkLogin();
    void oneUpLoad(const QList<HistoryRow> &work);
    void asycCloundData();
    QVTransportListViewController &transferList();
    void showTransferList();
    // Prepares the rows' records off the main thread, then hands each to `each` on it (only
    // while this object lives) and reports the batch as queued.
    void withPreparedUploads(const QList<HistoryRow> &rows, std::function<void(const HistoryUploads::Prepared &)> each);
    void uploadRows(const QList<HistoryRow> &rows);
    void postRecords(const QList<HistoryRow> &rows);

    Host m_host;
    QVDownloadManager *m_manager;
    QVUploadService *m_service;
    QPointer<QVTransportListViewController> m_transVC;
    std::function<void(QVTransportListViewController &)> m_presenter;
    bool m_upFinish = false;
    int m_page = 1;
};
