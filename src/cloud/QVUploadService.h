#pragma once

#include "cloud/QVDownloadManager.h"
#include "devices/Device.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

// One upload of a stored data set with its PDF report and CSF file.
struct UploadRequest
{
    TransferRecord pdfData;     // the transfer item; its state changes in place
    qint64 alarmState = 0;      // sent as "warning"
    bool signDisabled = false;  // sent as "signed": the data set carries signatures
    QDateTime createTime;       // sent as "createTime"
    DevicePtr device;           // the logger object reported; may be null
    QString logID;              // the stored data set's logid
    std::optional<QDateTime> startTime; // limits of the records put into the report
    std::optional<QDateTime> endTime;
    bool isEdit = false;        // send the fields only, no files
    // Called first when the platform answered, with its record or nothing.
    std::function<void(const std::optional<ApiPRalFileVo> &record)> files;
    // Called after the stored data set was updated (or could not be).
    std::function<void(bool ok, const QString &error)> saveDatabase;
};

// Writes the report files of one upload into `folder`; the file paths in upload order, or
// nothing with the reason in `error`. Runs on a worker.
struct UploadFileJob
{
    DevicePtr workingCopy;       // may be changed by the generator
    DeviceDataRecordList list;   // the records the report shows
    bool recalculated = false;   // the statistics were recomputed for `list`
    QString folder;
    QString dataName;
};
using UploadFileGenerator = std::function<std::optional<QStringList>(const UploadFileJob &job, QString *error)>;

// The PDF report and CSF file of the data set, "<dataName>.pdf" and "<dataName>.csf" in the
// record's folder (the name made one safe component, RecordFolder::safeComponent), with the graph picture drawn first and removed afterwards.
UploadFileGenerator defaultUploadFileGenerator();

// Sends stored data sets to the cloud: queues the transfer item in the upload list of the
// transfer queue, writes the PDF report and the CSF file on a pool of two workers, and sends
// both with the record's fields as one multipart request.
//
// Every upload ends: accepted (moved to the complete list, the stored data set updated) or
// "upload failed" with the reason in the item's message; nothing stays waiting or uploading
// for ever. Failed uploads are sent again by refreshUpload() (the transfer window's start
// button) and when the network comes back, with a growing pause between automatic retries.
//
// The upload list is kept in a small JSON file, replaced atomically at every change, so that
// uploads pending at quit or at a crash are listed again at the next start (as failed,
// until they are sent again). Lists and states change on the main thread only.
class QVUploadService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGeneratorThreads = 2;
    static constexpr int kFirstRetryDelayMs = 2000;
    static constexpr int kLongestRetryDelayMs = 5 * 60 * 1000;

    // The one service of the run, on the shared transfer queue and queueFilePath().
    static QVUploadService *shareInstance();
    // "upload-queue.json" in the application data folder.
    static QString defaultQueueFilePath();

    // A service of its own, for tests; the program uses shareInstance().
    QVUploadService(QVDownloadManager *manager, const QString &queueFilePath, QObject *parent = nullptr);
    ~QVUploadService() override;

    QVDownloadManager *manager() const { return m_manager; }
    // The pause before the first automatic retry after the network came back, doubled at
    // every further one up to `longestMs`.
    void setRetryDelays(int firstMs, int longestMs);
    QString queueFilePath() const { return m_queueFilePath; }

    // The report writer; the PDF report and CSF file of the data set unless set.
    void setFileGenerator(UploadFileGenerator generator) { m_generator = std::move(generator); }
    // The store the uploaded data sets are updated in; LocalStore::shared() unless set.
    void setStore(LocalStore *store) { m_store = store; }

    // Queues the item and starts its upload; returns at once.
    void uploadPDFData(UploadRequest request);
    // Uploads the item again with arguments taken from it.
    void uploadFileWithLog(const TransferRecord &record);
    // Sends again every item of the upload list that is not being sent.
    void refreshUpload();
    // Puts the uploads the queue file lists back into the upload list as failed, with the
    // stored data set's record; an item whose data set is gone is dropped. Called once at start.
    void restorePending();
    // True while the item's upload runs (generating or sending).
    bool isActive(const TransferRecord &record) const { return m_active.contains(record.get()); }
    // Why the item's last upload failed, translated; empty when it did not.
    QString failureMessage(const TransferRecord &record) const { return m_failures.value(record.get()); }

    // The fields sent with the files.
    static QJsonObject uploadParameters(const UploadRequest &request, const DevicePtr &workingCopy,
                                        const DeviceDataRecordList &allRecords);

    // The reachability monitor's report: [previous status, new status].
    void _networkChanged(const QVariant &statuses);

signals:
    // A transient message for the user, already translated (shown for `seconds`).
    void message(const QString &text, double seconds);
    // An upload ended; `message` says why it failed.
    void uploadFinished(const TransferRecord &record, bool ok, const QString &message);

private:
    struct Job;

    void startPipeline(std::shared_ptr<Job> job);
    void send(std::shared_ptr<Job> job, QStringList paths, QJsonObject parameters);
    void fail(const std::shared_ptr<Job> &job, const QString &message, const QString &detail);
    void succeed(const std::shared_ptr<Job> &job, const ApiPRalFileVo &reply);
    void persist();
    void scheduleRetry();

    QVDownloadManager *m_manager = nullptr;
    QString m_queueFilePath;
    UploadFileGenerator m_generator;
    LocalStore *m_store = nullptr;
    QThreadPool *m_pool = nullptr;
    QSet<const ApiPRalFileVo *> m_active;
    QHash<const ApiPRalFileVo *, QString> m_failures;
    // The request of every listed item, for sending it again; it holds the item alive.
    QHash<const ApiPRalFileVo *, UploadRequest> m_requests;
    QTimer *m_retryTimer = nullptr;
    int m_firstRetryDelayMs = kFirstRetryDelayMs;
    int m_longestRetryDelayMs = kLongestRetryDelayMs;
    int m_retryDelayMs = kFirstRetryDelayMs;
};
