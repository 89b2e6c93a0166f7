/*
 * Queues uploads of data sets, generates their files on a worker pool, sends them and keeps the
 * queue across restarts. An upload runs from uploadPDFData through startPipeline, the worker and
 * send to either fail or succeed. The manager holds the list, while m_requests, m_active and
 * m_failures add state per item, keyed by record pointer. A failed item that is still listed keeps
 * its request, so refreshUpload can run it again, also from the retry timer after a network
 * change. persist writes the list to a JSON file and restorePending reads it back.
 */
#include "cloud/QVUploadService.h"

#include "cloud/CloudRecordStore.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "cloud/RecordFolder.h"
#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignedHere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

struct QVUploadService::Job
{
    // One run's request, shared by the event loop, the worker, the network reply and the store
    // callback, so it lives until the last of them is done.
    UploadRequest request;
};

namespace {

const QString kUploadQueueVersionKey = QStringLiteral("version");
const QString kUploadQueueListKey = QStringLiteral("uploads");

QString uploadFailedMessage()
{
    return localizedString(QStringLiteral("上传失败"));
}

// What the worker hands back to the main thread.
struct GeneratedUpload
{
    QStringList paths;
    QJsonObject parameters;
    // Set only when ok is false; it becomes the logged detail, not the message shown on the item.
    QString error;
    bool ok = true;
};

// Runs on a pool thread and therefore takes what it needs as arguments and touches no service
// member. It filters the records, prepares a working copy of the device, has the generator write
// the files and builds the upload parameters. Without a device, or for an edit, no files are
// generated and paths stays empty, which still counts as success.
GeneratedUpload generateUploadFiles(const UploadRequest &request, const UploadFileGenerator &generator)
{
    GeneratedUpload out;
    const DevicePtr device = request.device;
    DeviceDataRecordList list;
    DevicePtr copy;
    bool recalculated = false;
    if (device) {
        const bool zi4Dad = ModelGroups::isZI4Dad(*device);
        for (const DeviceDataRecord &record : device->RecordList) {
            // For these devices a record with the pause flag set but no pause number is left out.
            // A missing flag counts as 0, so that record stays.
            if (zi4Dad && record.PauseFlagBit.value_or(0) == 1 && !record.numberOfPauseBit)
                continue;
            // Both limits are inclusive: with a range of 10:00 to 11:00, records at exactly 10:00
            // and 11:00 stay. A record without a date is kept, since it cannot be compared.
            if (request.startTime && record.date && *record.date < *request.startTime)
                continue;
            if (request.endTime && record.date && *record.date > *request.endTime)
                continue;
            list.append(record);
        }
        copy = device->copy();
        if (copy) {
            // The copy gets its own config and statistics objects, so that recalculating it below
            // does not write into those of the original device.
            if (device->config)
                copy->config = std::make_shared<DeviceConfig>(*device->config);
            if (device->statistics)
                copy->statistics = std::make_shared<DeviceStatistics>(*device->statistics);
            // Filtering can only remove records, so equal sizes mean that nothing was dropped and
            // the existing results still hold. Otherwise the copy is cut down to the kept records
            // and its derived data is worked out again.
            if (list.size() != device->RecordList.size()) {
                recalculated = true;
                copy->RecordList = list;
                copy->parseShadowDataAgain(false);
            }
            if (!copy->identifier)
                copy->identifier = request.logID;
        }
    }
    if (!request.isEdit && copy) {
        UploadFileJob job;
        job.workingCopy = copy;
        job.list = list;
        job.recalculated = recalculated;
        job.dataName = request.pdfData ? request.pdfData->dataName : QString();
        job.folder = RecordFolder::pathFor(job.dataName);
        QString why;
        const std::optional<QStringList> paths = generator ? generator(job, &why) : std::nullopt;
        if (!paths) {
            out.ok = false;
            // The fixed text stands in when no reason is given, as when no generator is set.
            out.error = why.isEmpty() ? localizedString(QStringLiteral("没有报告生成程序")) : why;
            return out;
        }
        out.paths = *paths;
    }
    // The parameters get the original, unfiltered record list next to the possibly reduced copy.
    out.parameters = QVUploadService::uploadParameters(request, copy, device ? device->RecordList : DeviceDataRecordList());
    return out;
}

} // namespace

QString QVUploadService::defaultQueueFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("upload-queue.json"));
}

QVUploadService *QVUploadService::shareInstance()
{
    // The application object becomes the parent, so it has to exist before the first call, and it
    // deletes the service when it goes.
    static QVUploadService *instance =
        new QVUploadService(QVDownloadManager::shareInstance(), defaultQueueFilePath(), QCoreApplication::instance());
    return instance;
}

QVUploadService::QVUploadService(QVDownloadManager *manager, const QString &queueFilePath, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_queueFilePath(queueFilePath)
    , m_generator(defaultUploadFileGenerator())
    , m_pool(new QThreadPool(this))
    , m_retryTimer(new QTimer(this))
{
    m_pool->setMaxThreadCount(kGeneratorThreads);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        // Doubled at every automatic retry, back to the first pause after a success.
        m_retryDelayMs = std::min(m_retryDelayMs * 2, m_longestRetryDelayMs);
        refreshUpload();
    });
    // Cancel-all empties the list without the service: the file follows every change.
    connect(m_manager, &QVDownloadManager::uploadListChanged, this, &QVUploadService::persist);
    NotificationCenter::sharedInstance().observe(QString(NotificationName::NetworkChange), this,
                                                 [this](const Notification &n) { _networkChanged(n.object); });
}

QVUploadService::~QVUploadService()
{
    // Blocks until running file generation has ended. Results already posted to the application
    // find a null QPointer afterwards and are dropped.
    m_pool->waitForDone();
}

void QVUploadService::setRetryDelays(int firstMs, int longestMs)
{
    m_firstRetryDelayMs = firstMs;
    // Keeps the longest pause from falling below the first: (5000, 1000) gives 5000 for both.
    m_longestRetryDelayMs = std::max(firstMs, longestMs);
    m_retryDelayMs = firstMs;
}

// Entry point for new uploads and retries alike. It starts a job on every call, so a caller that
// may repeat an item has to ask isActive first, as refreshUpload does. A request without pdfData
// is ignored without a signal.
void QVUploadService::uploadPDFData(UploadRequest request)
{
    const TransferRecord record = request.pdfData;
    if (!record)
        return;
    record->taskTime = format(QDateTime::currentDateTime());
    record->cloundStatus = CloudTransferWaiting;
    m_failures.remove(record.get());
    // The stored copy is what a retry starts from, callbacks included. Its pdfData also keeps the
    // record alive, and with it the raw pointer used as key. Request and active mark are set
    // before the item is listed, because a list change triggers persist, which erases requests
    // that are neither listed nor active.
    m_requests.insert(record.get(), request);
    m_active.insert(record.get());
    if (!m_manager->unDownloadArray().contains(record))
        m_manager->appendUpload(record);
    persist();
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    // From the event loop, so that the caller's own bookkeeping is done before any outcome.
    QTimer::singleShot(0, this, [this, job] { startPipeline(job); });
}

void QVUploadService::startPipeline(std::shared_ptr<Job> job)
{
    const TransferRecord &record = job->request.pdfData;
    // Checked at the start of each run and not when queueing, so a retry after logging in gets
    // past this point.
    if (!QVCloundUser::sharedClient()->isLogin()) {
        emit message(localizedString(QStringLiteral("请先登录云账户")), 2.0);
        fail(job, localizedString(QStringLiteral("请先登录云账户")), localizedString(QStringLiteral("没有登录的云用户")));
        return;
    }
    record->cloundStatus = CloudTransferUploading;
    m_manager->recordChanged();
    QPointer<QVUploadService> self(this);
    // The worker reads its own copy of the item: the lists change the original meanwhile.
    UploadRequest request = job->request;
    request.pdfData = std::make_shared<ApiPRalFileVo>(*record);
    // The callbacks stay behind in job->request, where send and succeed call them; the worker has
    // no use for them.
    request.files = {};
    request.saveDatabase = {};
    // Copied here so that the worker does not read the member; replacing the generator affects
    // later jobs only.
    const UploadFileGenerator generator = m_generator;
    m_pool->start([self, job, request, generator] {
        GeneratedUpload generated = generateUploadFiles(request, generator);
        // Posts the result to the application's thread. The application is the receiver because
        // the service may be gone by then, and self is tested only there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, job, generated = std::move(generated)] {
            if (!self)
                return;
            if (!generated.ok) {
                emit self->message(localizedString(QStringLiteral("生成文件失败")), 1.0);
                self->fail(job, localizedString(QStringLiteral("生成文件失败")), generated.error);
                return;
            }
            // Generation can take a while, so a cancel that arrived meanwhile is caught before
            // anything is sent. The run still ends through fail, which clears the active mark and
            // emits uploadFinished.
            if (self->m_manager->stopAll()) {
                qCDebug(lcCloud) << "cancel upload:" << job->request.pdfData->sn;
                self->fail(job, uploadFailedMessage(), localizedString(QStringLiteral("传输在发送前已被取消")));
                return;
            }
            self->send(job, generated.paths, generated.parameters);
        });
    });
}

void QVUploadService::send(std::shared_ptr<Job> job, QStringList paths, QJsonObject parameters)
{
    QPointer<QVUploadService> self(this);
    QVFileNet::uploadFiles(paths, parameters, [self, job, paths](const QVFileNet::UploadResult &result) {
        // The generated files stay in the record's folder: the history page opens them.
        if (!self)
            return;
        // Called for failures too, then with an empty record, and before fail or succeed changes
        // the item's state.
        if (job->request.files)
            job->request.files(result.record);
        if (!result.record) {
            self->fail(job, result.message.isEmpty() ? uploadFailedMessage() : result.message, result.detail);
            return;
        }
        self->succeed(job, *result.record);
    });
}

// Common end of every unsuccessful run. The message is stored for the item and emitted, while the
// detail goes only to the log. No retry is scheduled here; that takes a network change or a call
// from outside.
void QVUploadService::fail(const std::shared_ptr<Job> &job, const QString &message, const QString &detail)
{
    const TransferRecord &record = job->request.pdfData;
    qCWarning(lcCloud) << "upload of" << record->dataName << "failed:" << (detail.isEmpty() ? message : detail);
    record->cloundStatus = CloudTransferUploadFailed;
    m_failures.insert(record.get(), message);
    // Has to come before persist, which keeps requests of active items even when they are no
    // longer listed.
    m_active.remove(record.get());
    // An item removed from the list during its run cannot be retried, so its request and message
    // are forgotten. One still listed keeps both.
    if (!m_manager->unDownloadArray().contains(record)) {
        m_requests.remove(record.get());
        m_failures.remove(record.get());
    }
    m_manager->recordChanged();
    persist();
    emit uploadFinished(record, false, message);
}

// Ends the item's queue state first and then updates the stored data set in the background. The
// upload counts as done from the server's reply on: a failed local save is logged and passed to
// saveDatabase, but uploadFinished still reports success.
void QVUploadService::succeed(const std::shared_ptr<Job> &job, const ApiPRalFileVo &reply)
{
    const TransferRecord &record = job->request.pdfData;
    const QString folder = RecordFolder::pathFor(record->dataName);
    record->cloundStatus = CloudTransferDone;
    // Both fields point to the local folder of the generated files, derived from the item's own
    // name. The stored data set gets the folder derived from the name in the reply instead.
    record->pdfUrl = folder;
    record->pdfFileName = folder;
    m_active.remove(record.get());
    m_failures.remove(record.get());
    m_requests.remove(record.get());
    m_retryDelayMs = m_firstRetryDelayMs;
    m_manager->completeUpload(record);
    persist();

    LocalStore *store = m_store ? m_store : &LocalStore::shared();
    const QString logID = job->request.logID;
    const QString replyFolder = RecordFolder::pathFor(reply.dataName);
    QPointer<QVUploadService> self(this);
    store->saveInBackground(
        [logID, reply, replyFolder](StoreContext &ctx) {
            std::optional<DeviceLog> log = ctx.findFirst<DeviceLog>(QStringLiteral("logid"), logID);
            // A failed lookup also yields no log, so it has to be told apart before an empty
            // result is taken as a deletion.
            if (ctx.failed())
                return false;
            // Deleted meanwhile: nothing to update, and nothing is made again.
            if (!log)
                return true;
            CloudRecordStore::applyUploaded(*log, reply, replyFolder);
            return ctx.save(*log);
        },
        [self, job, record](const StoreResult &result) {
            if (!result)
                qCWarning(lcCloud) << "upload: the data set could not be updated:" << result.error;
            if (job->request.saveDatabase)
                job->request.saveDatabase(result.ok, result.error);
            // saveDatabase above runs even when the service is gone; only the list refresh and the
            // signal need it.
            if (self) {
                self->m_manager->recordChanged();
                emit self->uploadFinished(record, true, QString());
            }
        });
}

// Runs a listed item again. If an earlier request is still held, it is reused with its options and
// callbacks; otherwise, as after a restart, one is rebuilt from the record, with the fields not
// set here left at their defaults.
void QVUploadService::uploadFileWithLog(const TransferRecord &record)
{
    if (!record)
        return;
    UploadRequest request;
    const auto earlier = m_requests.constFind(record.get());
    if (earlier != m_requests.cend()) {
        request = *earlier;
    } else {
        LocalStore *store = m_store ? m_store : &LocalStore::shared();
        const StoreFetch<bool> signedHere = SignedHere::dataSet(*store, record->logid);
        request.pdfData = record;
        request.alarmState = record->alarmState;
        // A failed lookup counts as not signed here.
        request.signDisabled = signedHere.ok && signedHere.value;
        request.createTime = record->logTime;
        request.device = record->device;
        request.logID = record->logid;
        const QString localId = record->localId;
        request.files = [](const std::optional<ApiPRalFileVo> &) {};
        // The notification's logId carries the record's localId, not the logid that the store
        // lookups use.
        request.saveDatabase = [localId](bool, const QString &) {
            NotificationCenter::sharedInstance().post(QString(NotificationName::UploadFileSuccess), {},
                                                      {{QStringLiteral("logId"), localId}});
        };
    }
    uploadPDFData(std::move(request));
}

void QVUploadService::refreshUpload()
{
    // Works on a copy of the list, since starting an upload can change the list while the loop
    // runs.
    const TransferRecordList snapshot = m_manager->unDownloadArray();
    for (const TransferRecord &record : snapshot) {
        if (isActive(record))
            continue;
        uploadFileWithLog(record);
    }
}

void QVUploadService::_networkChanged(const QVariant &statuses)
{
    const QVariantList list = statuses.toList();
    // The second entry is the current status and 0 means no network: [1, 0] does nothing, [0, 2]
    // schedules a retry. A missing or short list is treated as 0.
    const int now = list.size() > 1 ? list.at(1).toInt() : 0;
    if (now == 0)
        return;
    scheduleRetry();
}

void QVUploadService::scheduleRetry()
{
    // A running pause is left alone, so a burst of network changes gives one retry and does not
    // keep pushing it back.
    if (m_retryTimer->isActive())
        return;
    m_retryTimer->start(m_retryDelayMs);
}

// ---- the queue file --------------------------------------------------------------------

void QVUploadService::persist()
{
    if (m_queueFilePath.isEmpty())
        return;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        // Items the list no longer holds (cancel-all) are forgotten.
        if (!m_manager->unDownloadArray().contains(it->pdfData) && !m_active.contains(it.key())) {
            m_failures.remove(it.key());
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
    QJsonArray uploads;
    for (const TransferRecord &record : m_manager->unDownloadArray()) {
        // restorePending finds the data set by its logid, so an item without one could not be
        // restored.
        if (record->logid.isEmpty())
            continue;
        QJsonObject entry;
        entry.insert(QStringLiteral("logid"), record->logid);
        entry.insert(QStringLiteral("dataName"), record->dataName);
        entry.insert(QStringLiteral("taskTime"), record->taskTime);
        entry.insert(QStringLiteral("status"), record->cloundStatus);
        // Empty for an item that has no recorded failure.
        entry.insert(QStringLiteral("message"), m_failures.value(record.get()));
        uploads.append(entry);
    }
    QJsonObject document;
    document.insert(kUploadQueueVersionKey, 1);
    document.insert(kUploadQueueListKey, uploads);
    QDir().mkpath(QFileInfo(m_queueFilePath).absolutePath());
    QString why;
    if (!SavedFile::writeWhole(m_queueFilePath, QJsonDocument(document).toJson(), &why))
        qCWarning(lcCloud).noquote() << "the upload queue could not be saved:" << WriteFailure::message(m_queueFilePath, why);
}

// Lists the uploads left over from the last session without starting them. Each is rebuilt from
// its stored data set, so the file supplies only the logid, time, status and message. A missing,
// unreadable or damaged file leaves the list as it is.
void QVUploadService::restorePending()
{
    QFile file(m_queueFilePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCloud) << "the upload queue" << m_queueFilePath << "cannot be read:" << file.errorString();
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcCloud) << "the upload queue" << m_queueFilePath << "is damaged and is ignored";
        return;
    }
    LocalStore *store = m_store ? m_store : &LocalStore::shared();
    // The entries are taken into memory before the first append, because each list change makes
    // persist overwrite the file.
    const QJsonArray uploads = document.object().value(kUploadQueueListKey).toArray();
    for (const QJsonValue &value : uploads) {
        const QJsonObject entry = value.toObject();
        const QString logid = entry.value(QStringLiteral("logid")).toString();
        if (logid.isEmpty())
            continue;
        // Skips data sets already in the list, which also makes a second call or a repeated entry
        // harmless.
        const bool listed = std::any_of(m_manager->unDownloadArray().cbegin(), m_manager->unDownloadArray().cend(),
                                        [&](const TransferRecord &r) { return r->logid == logid; });
        if (listed)
            continue;
        const StoreFetch<std::optional<DeviceLog>> log = store->findFirst<DeviceLog>(QStringLiteral("logid"), logid);
        if (!log.ok || !log.value) {
            qCWarning(lcCloud) << "a pending upload is dropped: its data set" << logid << "is no longer stored";
            continue;
        }
        auto record = std::make_shared<ApiPRalFileVo>(ApiPRalFileVo::log2VO(*log.value));
        record->taskTime = entry.value(QStringLiteral("taskTime")).toString();
        const bool failed = entry.value(QStringLiteral("status")).toInteger() == CloudTransferUploadFailed;
        // Whatever the saved status, the item comes back as failed, since no run is behind it any
        // more. One that had failed keeps its message; one saved while waiting or uploading gets
        // the text for an unfinished upload.
        record->cloundStatus = CloudTransferUploadFailed;
        QString why = entry.value(QStringLiteral("message")).toString();
        if (!failed || why.isEmpty())
            why = localizedString(QStringLiteral("上传未完成"));
        // Stored before the append, so that a persist triggered by it already writes the message.
        m_failures.insert(record.get(), why);
        m_manager->appendUpload(record);
    }
    // Brings the file in line with the restored list, without the entries that were dropped.
    persist();
}
