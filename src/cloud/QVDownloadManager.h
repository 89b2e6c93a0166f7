#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "cloud/CloudError.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HttpCancel;
class LocalStore;
class QTimer;
class RecordFilesDownload;

// A transfer item, shared by reference: the lists move the same object from one to another
// and its state changes in place while it is listed.
using TransferRecord = std::shared_ptr<ApiPRalFileVo>;
using TransferRecordList = QList<TransferRecord>;

// The transfer queue of the cloud client: the three lists the transfer window shows, the
// queue that downloads cloud records into the local store, the cancel-all flag and the
// change callback through which the window follows every change.
//
// Everything here lives on the main thread: the lists, the record states, the queue and the
// callback are only touched there, so a window behind the callback may use them directly.
// Record downloads run at most kMaxConcurrentDownloads at a time; their files arrive on the
// network threads and are written to disk there.
class QVDownloadManager : public QObject
{
    Q_OBJECT
public:
    // The lists by selectIndex.
    enum ListIndex : qint64 { UploadList = 0, DownloadList = 1, CompleteList = 2 };

    static constexpr int kMaxConcurrentDownloads = 6;
    // A server that answers no record file: once this many records in a row failed for want
    // of any answer (nothing within the idle time-out, each waited out on a connection of its
    // own, whenCloudConnectionFree; or requests that never left:
    // RecordFilesDownload::Result::unanswered), with no record answered in between, the
    // records still waiting are not tried (they fail at once, saying why) until a new sync or
    // "start all". Two rounds of the slots, so that a round taken whole by the stalled files
    // of a server that answers the others is not taken for one that answers nothing. A slow
    // answer that comes within the time-out, or any record answered, starts the count afresh.
    static constexpr int kMostUnansweredInARow = 12;
    static constexpr int kPageSize = 40;
    static constexpr const char *kFileListPath = "/api/device/DeviceCloudRecord/getFileList";
    // "changeCallbackNoti" to the history page goes out at most once in this time.
    static constexpr int kChangeNotificationIntervalMs = 200;
    // While downloads go on, the rows of downloaded records wait this long, or until this
    // many are ready, to be stored together: one transaction, and one wait for the disk, for
    // many rows instead of one each.
    static constexpr int kStoreBatchDelayMs = 100;
    static constexpr int kStoreBatchRows = 40;

    // How one record download ended.
    enum class DownloadOutcome { Stored, CompleteNotStored, Failed, Cancelled };

    // How a sync ended, once every record it listed has ended: what it listed, the records
    // whose download failed (in list order) and why each did, and the page from which the
    // list could not be read (nothing when every page was) and why.
    struct SyncEnd
    {
        int listed = 0;
        TransferRecordList remaining;
        QStringList reasons; // one for each of remaining
        std::optional<qint64> unlistedFromPage;
        QString unlistedReason;
    };
    // The most record names the closing message lists; the log lists them all.
    static constexpr int kNamesInSyncMessage = 10;

    // The one manager of the run (created on first use, on the main thread).
    static QVDownloadManager *shareInstance();

    // A manager of its own, for tests and benchmarks; the program uses shareInstance().
    explicit QVDownloadManager(QObject *parent = nullptr);
    ~QVDownloadManager() override;

    // ---- the cancel-all flag --------------------------------------------------------------
    // Set by cancelAllDownloads(); reset by the history page before it syncs or uploads
    // again. While set, uploads send nothing and record downloads fetch nothing.
    bool stopAll() const { return m_stopAll; }
    void setStopAll(bool stopAll) { m_stopAll = stopAll; }

    // ---- the lists ------------------------------------------------------------------------
    // Called after every change of the lists and of record states, on the main thread.
    void setChangeCallback(std::function<void()> callback) { m_changeCallback = std::move(callback); }
    const std::function<void()> &changeCallback() const { return m_changeCallback; }

    // The list the transfer window shows; starts at DownloadList.
    qint64 selectIndex() const { return m_selectIndex; }
    void setSelectIndex(qint64 index) { m_selectIndex = index; }
    // The list chosen by selectIndex; nothing for any other index.
    std::optional<TransferRecordList> selectArray() const;

    // Records waiting for, in, or failed in upload.
    const TransferRecordList &unDownloadArray() const { return m_unDownloadArray; }
    // Records queued for, in, or failed in download.
    const TransferRecordList &downloadingArray() const { return m_downloadingArray; }
    // Finished transfers, uploads and downloads alike, in the order they finished.
    const TransferRecordList &completeArray() const { return m_completeArray; }

    // For the upload service: append to the upload list / take a record out of it / move it
    // to the complete list. Each calls the change callback.
    void appendUpload(const TransferRecord &record);
    void removeUpload(const TransferRecord &record);
    void completeUpload(const TransferRecord &record);
    // A record's state changed in place: calls the change callback and announces the change
    // to the history page (coalesced).
    void recordChanged();

    // ---- the download queue ---------------------------------------------------------------
    // A suspended queue starts no further downloads; running ones go on.
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    // Downloads running now, and queued but not yet started.
    int runningDownloads() const { return int(m_running.size()); }
    int queuedDownloads() const { return int(m_queue.size()); }
    // The most downloads that ran at the same time since this manager was made.
    int peakRunningDownloads() const { return m_peakRunning; }

    // ---- record sync ----------------------------------------------------------------------
    // Fetches the cloud record list from page 1 on and queues a download for every record.
    void downloadCloundFiles();
    // Fetches one page (kPageSize records) and queues its records; follows the next page.
    void downloadCloundFilesWithPage(qint64 page);
    // Queues a download for each record of a snapshot of the download list that is not
    // queued or running already.
    void downloadTask();
    // Ends every queued and running transfer: downloads end as cancelled, the upload and
    // download lists are emptied (the complete list stays), stopAll is set and the queue
    // runs again. The change callback runs once.
    void cancelAllDownloads();

    // The store downloads are written to; LocalStore::shared() unless set.
    void setStore(LocalStore *store) { m_store = store; }

    // The application's own folder under the user's application data folder, created when
    // missing.
    static QString folderFilePath();
    // Creates the folder with its parents unless a folder is there; false when it cannot.
    static bool createFileDir(const QString &path);

signals:
    // A transient message for the user, already translated (shown for `seconds`).
    void message(const QString &text, double seconds);
    // A record download ended (after its store write, when there is one).
    void downloadFinished(const TransferRecord &record, QVDownloadManager::DownloadOutcome outcome);
    // The sync stopped fetching pages: after the last page, or at a failure.
    void syncFinished(bool ok);
    // The sync has ended: its list stopped and every record it listed ended (not after a
    // cancel-all). Its message (which records remain) has gone out just before.
    void syncEnded(const QVDownloadManager::SyncEnd &end);
    // Records were added to or taken from the upload list.
    void uploadListChanged();

private:
    struct Running;
    // The sync under way: what it listed and which of those have not ended.
    struct Sync
    {
        bool listing = false;
        TransferRecordList listed;
        QSet<const ApiPRalFileVo *> open;
        QHash<const ApiPRalFileVo *, QString> reasons; // of the records that failed
        std::optional<qint64> unlistedFromPage;
        QString unlistedReason;
    };

    void changed();
    // Every end of a record download goes out here.
    void reportFinished(const TransferRecord &record, DownloadOutcome outcome);
    // The list ended: after its last page, or (unlistedFromPage) at a page that failed, why.
    void listingStopped(std::optional<qint64> unlistedFromPage, const QString &reason = QString());
    void endSyncWhenDone();
    void queueDownload(const TransferRecord &record);
    void startQueued();
    void startDownload(const TransferRecord &record);
    void finishDownload(const TransferRecord &record, DownloadOutcome outcome);
    void releaseSlot(const TransferRecord &record);
    // Counts a record's end for the unanswered run; past the bound, fails the waiting ones.
    void noteAnswered(bool unanswered, const std::optional<CloudError> &failure);
    // Fails `record` without trying it: the server answers nothing (m_unanswered).
    void failUntried(const TransferRecord &record);
    // Stores the rows waiting, now or, while downloads go on, once more have come.
    void writePendingRecords();
    void storePendingRecords();
    void announceChange();

    bool m_stopAll = false;
    std::function<void()> m_changeCallback;
    qint64 m_selectIndex = DownloadList;
    TransferRecordList m_unDownloadArray;
    TransferRecordList m_downloadingArray;
    TransferRecordList m_completeArray;

    bool m_suspended = false;
    TransferRecordList m_queue;
    QList<std::shared_ptr<Running>> m_running;
    int m_peakRunning = 0;
    quint64 m_syncGeneration = 0;
    Sync m_sync;
    // The list page being asked for: a cancel-all ends its request, not only its answer.
    std::shared_ptr<HttpCancel> m_listRequest;
    // Records in a row that got no answer within the time-out, and the first one's reason.
    int m_unansweredInARow = 0;
    QString m_unansweredReason;
    LocalStore *m_store = nullptr;
    TransferRecordList m_storePending;
    bool m_storeInFlight = false;
    QTimer *m_storeTimer = nullptr;

    QTimer *m_announceTimer = nullptr;
    bool m_announcePending = false;
};

Q_DECLARE_METATYPE(QVDownloadManager::DownloadOutcome)
Q_DECLARE_METATYPE(QVDownloadManager::SyncEnd)
