/*
 * Pages through the platform's list of cloud records, downloads each record's files in a few
 * parallel slots and writes the matching database rows in batches. A listed record goes from
 * m_queue to m_running, then, once its files are on disk, through m_storePending to the store. Its
 * end is reported through reportFinished(), which also counts down the records the sync still
 * waits for. When the listing has stopped and no listed record is open, endSyncWhenDone() sums up
 * and resets m_sync. Cancelling raises m_syncGeneration, so late list replies are dropped. Members
 * are changed without locks, on the main thread; background jobs work on copies.
 */
#include "cloud/QVDownloadManager.h"

#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudRecordStore.h"
#include "cloud/CloudReplyCode.h"
#include "cloud/QVNet.h"
#include "cloud/RecordFilesDownload.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

struct QVDownloadManager::Running
{
    // m_running holds the lasting reference to this object, so taking an entry out of that list is
    // what makes a late callback of its download find nothing.
    TransferRecord record;
    // Turns null by itself when the download object is deleted, so it is checked before each use.
    QPointer<RecordFilesDownload> files;
};

QVDownloadManager *QVDownloadManager::shareInstance()
{
    // The application object becomes the parent and deletes the manager with itself. The first
    // call must therefore come after QCoreApplication exists; before that, instance() is null and
    // nothing would own the manager.
    static QVDownloadManager *instance = new QVDownloadManager(QCoreApplication::instance());
    return instance;
}

QVDownloadManager::QVDownloadManager(QObject *parent)
    : QObject(parent)
    , m_storeTimer(new QTimer(this))
    , m_announceTimer(new QTimer(this))
{
    m_storeTimer->setSingleShot(true);
    m_storeTimer->setInterval(kStoreBatchDelayMs);
    // Calls storePendingRecords() and not writePendingRecords(): with downloads still running and
    // a small batch, the latter would just start the timer again and the rows would keep waiting.
    connect(m_storeTimer, &QTimer::timeout, this, [this] { storePendingRecords(); });
    // Registered so that both types can also travel as signal arguments through queued
    // connections, which copy them by their meta type.
    qRegisterMetaType<QVDownloadManager::DownloadOutcome>();
    qRegisterMetaType<QVDownloadManager::SyncEnd>();
    m_announceTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would let two announcements come closer.
    m_announceTimer->setTimerType(Qt::PreciseTimer);
    m_announceTimer->setInterval(kChangeNotificationIntervalMs);
    // Sends the trailing announcement. With changes at 0, 50 and 120 ms, the first is posted at
    // once by announceChange(), the other two set the flag and become one post at 200 ms. If
    // nothing changes until 400 ms, the timer runs out without a post and stays stopped, so the
    // next change is posted at once again.
    connect(m_announceTimer, &QTimer::timeout, this, [this] {
        if (!m_announcePending)
            return;
        m_announcePending = false;
        NotificationCenter::sharedInstance().post(QString(NotificationName::ChangeCallback));
        // Changes during the pause go out once more at its end, never sooner.
        m_announceTimer->start();
    });
}

QVDownloadManager::~QVDownloadManager()
{
    for (const std::shared_ptr<Running> &running : std::as_const(m_running)) {
        if (running->files) {
            // The callback is removed before cancel(), so that cancelling cannot call back into a
            // manager that is being destroyed.
            running->files->setFinishedCallback({});
            running->files->cancel();
        }
    }
    // Rows still waiting for their batch are written all the same: their files are on disk.
    m_storeInFlight = false;
    // The flag was cleared just above because storePendingRecords() returns early while a write is
    // under way. A write already running keeps its own snapshots, and its completion finds the
    // QPointer null.
    storePendingRecords();
}

std::optional<TransferRecordList> QVDownloadManager::selectArray() const
{
    // The returned list is a copy, but its entries point to the same records, so later state
    // changes show through it while later additions and removals do not.
    switch (m_selectIndex) {
    case UploadList:
        return m_unDownloadArray;
    case DownloadList:
        return m_downloadingArray;
    case CompleteList:
        return m_completeArray;
    default:
        return std::nullopt;
    }
}

void QVDownloadManager::changed()
{
    if (m_changeCallback)
        m_changeCallback();
}

void QVDownloadManager::announceChange()
{
    // While the timer runs, an announcement went out less than one interval ago, so the change is
    // just noted and the timer's handler posts it.
    if (m_announceTimer->isActive()) {
        m_announcePending = true;
        return;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::ChangeCallback));
    m_announceTimer->start();
}

void QVDownloadManager::recordChanged()
{
    changed();
    announceChange();
}

void QVDownloadManager::appendUpload(const TransferRecord &record)
{
    if (!record)
        return;
    m_unDownloadArray.append(record);
    changed();
    emit uploadListChanged();
}

void QVDownloadManager::removeUpload(const TransferRecord &record)
{
    // Records are compared by pointer, so it takes the very object that was appended; a copy with
    // equal contents is not found. When nothing was removed, neither the callback nor the signal
    // fires.
    if (m_unDownloadArray.removeAll(record) > 0) {
        changed();
        emit uploadListChanged();
    }
}

void QVDownloadManager::completeUpload(const TransferRecord &record)
{
    // The record joins the complete list even if it was not in the upload list. Its status is not
    // touched here.
    m_unDownloadArray.removeAll(record);
    m_completeArray.append(record);
    changed();
    announceChange();
    emit uploadListChanged();
}

void QVDownloadManager::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    // Downloads that were held back are started here, up to the slot limit; suspending needs no
    // action because startQueued() checks the flag before each start.
    if (!suspended)
        startQueued();
}

// ---- record sync -----------------------------------------------------------------------

void QVDownloadManager::downloadCloundFiles()
{
    // Records of an earlier sync still running are reported with this one's end.
    m_sync.listing = true;
    m_sync.unlistedFromPage.reset();
    // A new sync tries the server again.
    m_unansweredInARow = 0;
    downloadCloundFilesWithPage(1);
}

void QVDownloadManager::downloadCloundFilesWithPage(qint64 page)
{
    const QString base = CloudHosts::shared().platformBase();
    if (base.isEmpty()) {
        qCWarning(lcCloud) << "record sync: no cloud platform address is configured";
        // The first page's failure is told with its reason as the sync ends (at once).
        if (page > 1)
            emit message(localizedString(QStringLiteral("接口失败,请重试")), 2.0);
        // syncFinished goes out before listingStopped(), because the latter may emit syncEnded at
        // once when no record is open.
        emit syncFinished(false);
        listingStopped(page, localizedString(QStringLiteral("没有配置云平台地址")));
        return;
    }
    QJsonObject parameters;
    parameters.insert(QStringLiteral("pageSize"), kPageSize);
    parameters.insert(QStringLiteral("pageNum"), page);
    // Captured by value and compared when the reply comes; cancelAllDownloads() raises the member,
    // so a reply asked for before the cancel no longer matches.
    const quint64 generation = m_syncGeneration;
    QPointer<QVDownloadManager> self(this);
    // Each page gets a cancel object of its own, and the member holds that of the latest request.
    m_listRequest = std::make_shared<HttpCancel>();
    QVNet::Get(
        base + QLatin1String(kFileListPath), parameters, true,
        [self, generation, page](const QJsonValue &reply) {
            // A cancel-all in between ends the sync: the page is dropped.
            if (!self || self->m_syncGeneration != generation)
                return;
            const std::optional<qint64> code = cloudReplyCode(reply);
            // A reply without a code counts as code 0, that is, as success. Past this test the
            // optional surely holds a value, so *code may be read.
            if (code.value_or(0) != 0) {
                qCWarning(lcCloud) << "record sync: the platform refused page" << page << "with code" << *code;
                if (page > 1)
                    emit self->message(localizedString(QStringLiteral("操作失败,请重试")), 2.0);
                emit self->syncFinished(false);
                self->listingStopped(page, localizedFormat(QStringLiteral("被拒绝，代码为%@"), {*code}));
                return;
            }
            const QJsonObject data = reply.toObject().value(QStringLiteral("data")).toObject();
            const QJsonArray list = data.value(QStringLiteral("list")).toArray();
            // A reply without "data" or "list" also ends up here, as both then read as empty. An
            // empty first page gives syncFinished(false), an empty later page syncFinished(true);
            // in neither case is a page recorded as unlisted.
            if (list.isEmpty()) {
                emit self->message(localizedString(QStringLiteral("没有云端数据")), 2.0);
                emit self->syncFinished(page > 1);
                self->listingStopped(std::nullopt);
                return;
            }
            const QList<ApiPRalFileVo> records = ApiPRalFileVo::listFromJson(list);
            // Taken once, so that all records of a page carry the same task time.
            const QString now = format(QDateTime::currentDateTime());
            TransferRecordList queued;
            for (const ApiPRalFileVo &record : records) {
                auto shared = std::make_shared<ApiPRalFileVo>(record);
                shared->taskTime = now;
                shared->cloundStatus = CloudTransferWaiting;
                queued.append(shared);
            }
            self->m_downloadingArray.append(queued);
            self->m_sync.listed.append(queued);
            // The whole page is entered as open before the first record is queued. queueDownload()
            // can end a record at once (cancel-all flag set, or server given up on); if it were
            // entered after that, nothing would take it out again and the sync would never end.
            for (const TransferRecord &record : std::as_const(queued))
                self->m_sync.open.insert(record.get());
            for (const TransferRecord &record : std::as_const(queued))
                self->queueDownload(record);
            self->changed();
            const QJsonValue next = data.value(QStringLiteral("nextPage"));
            // The next page must lie beyond the current one, or a reply naming its own page would
            // be fetched for ever. On page 3, a missing nextPage falls back to 4 and is fetched; a
            // nextPage of 3 or 0 stops the listing as complete, even with hasNextPage set.
            if (data.value(QStringLiteral("hasNextPage")).toBool() && next.toInteger(page + 1) > page)
                self->downloadCloundFilesWithPage(next.toInteger(page + 1));
            else {
                emit self->syncFinished(true);
                self->listingStopped(std::nullopt);
            }
        },
        [self, generation, page](const CloudError &error) {
            if (!self || self->m_syncGeneration != generation)
                return;
            qCWarning(lcCloud) << "record sync: page" << page << "failed:" << error.message;
            if (page > 1)
                emit self->message(localizedString(QStringLiteral("接口失败,请重试")), 2.0);
            emit self->syncFinished(false);
            // Records listed from earlier pages go on downloading; the sync ends after the last of
            // them and then names this page as the first one not listed.
            self->listingStopped(page, error.message);
        },
        m_listRequest);
}

void QVDownloadManager::downloadTask()
{
    // The user starts them again: the server is tried again.
    m_unansweredInARow = 0;
    // Iterates over a copy, since a download that completes takes its record out of
    // m_downloadingArray. Failed records stay in that list, which is how they get another try
    // here.
    const TransferRecordList snapshot = m_downloadingArray;
    for (const TransferRecord &record : snapshot) {
        const bool busy = m_queue.contains(record)
                          || std::any_of(m_running.cbegin(), m_running.cend(),
                                         [&](const std::shared_ptr<Running> &r) { return r->record == record; });
        if (!busy)
            queueDownload(record);
    }
}

void QVDownloadManager::cancelAllDownloads()
{
    // From here on, the callbacks of the page being fetched see a different generation and return
    // without touching the lists.
    ++m_syncGeneration;
    // Nothing more goes out for the list: a host that takes no connection is not tried on.
    if (const std::shared_ptr<HttpCancel> list = std::exchange(m_listRequest, {}))
        list->cancel();
    // The queue and the running list are emptied before anything is reported, so a listener of
    // downloadFinished already sees no transfers, and no freed slot is refilled from the old
    // queue.
    const TransferRecordList queued = std::exchange(m_queue, {});
    // Downloads whose files arrived still get their rows written (they are no longer
    // running): the files are on disk, and the rows should say so.
    const QList<std::shared_ptr<Running>> running = std::exchange(m_running, {});
    for (const std::shared_ptr<Running> &r : running) {
        if (r->files) {
            // Without its callback the download cannot report its own end; each record is reported
            // once, in the loop further down.
            r->files->setFinishedCallback({});
            r->files->cancel();
            r->files->deleteLater();
        }
    }
    m_unDownloadArray.clear();
    m_downloadingArray.clear();
    // Stays set until setStopAll(false): a record queued before that is ended as cancelled by
    // startDownload().
    m_stopAll = true;
    m_suspended = false;
    // The user ended the sync: there is nothing to sum up.
    m_sync = Sync();
    // m_sync was reset before these reports, so reportFinished() finds no open record and no
    // syncEnded is emitted.
    for (const TransferRecord &record : queued)
        reportFinished(record, DownloadOutcome::Cancelled);
    for (const std::shared_ptr<Running> &r : running)
        reportFinished(r->record, DownloadOutcome::Cancelled);
    changed();
    announceChange();
    emit uploadListChanged();
    // Rows of records already on disk wait for no other.
    writePendingRecords();
}

// ---- record downloads ------------------------------------------------------------------

void QVDownloadManager::queueDownload(const TransferRecord &record)
{
    // Once the limit is reached, later pages of the same sync fail their records here without
    // queueing them, until the count is reset.
    if (m_unansweredInARow >= kMostUnansweredInARow) {
        failUntried(record);
        return;
    }
    m_queue.append(record);
    startQueued();
}

void QVDownloadManager::noteAnswered(bool unanswered, const std::optional<CloudError> &failure)
{
    // Only a failure for want of any answer counts; anything the server said (a file, a
    // status, a refusal, a body cut short) shows that it answers.
    if (!unanswered || !failure) {
        // A single answer wipes the run: after eleven unanswered records and one that was
        // answered, it takes another twelve in a row to give up.
        m_unansweredInARow = 0;
        return;
    }
    if (m_unansweredInARow == 0)
        m_unansweredReason = failure->message;
    // The eleventh failure in a row still returns here. The twelfth goes on and fails the waiting
    // records. Downloads that were already running may raise the count to 13 and more, but the
    // queue is empty by then, so nothing is repeated.
    if (++m_unansweredInARow < kMostUnansweredInARow || m_queue.isEmpty())
        return;
    qCWarning(lcCloud) << "record sync:" << m_unansweredInARow << "records in a row got no answer; the"
                       << m_queue.size() << "waiting are not tried:" << m_unansweredReason;
    // The queue is emptied first, so that code reacting to the reports cannot start one of the
    // records being failed.
    for (const TransferRecord &record : std::exchange(m_queue, {}))
        failUntried(record);
}

void QVDownloadManager::failUntried(const TransferRecord &record)
{
    // The reason and the failed status are set before reportFinished(), because the report may end
    // the sync, whose summary reads both. Records outside the current sync get no reason entry.
    if (m_sync.open.contains(record.get()))
        m_sync.reasons.insert(record.get(), localizedFormat(QStringLiteral("没有尝试：服务器已连续%1$@次在规定时间内没有应答（%2$@）"),
                                                            {m_unansweredInARow, m_unansweredReason}));
    record->cloundStatus = CloudTransferDownloadFailed;
    changed();
    reportFinished(record, DownloadOutcome::Failed);
}

void QVDownloadManager::startQueued()
{
    // The conditions are checked anew for each record, as startDownload() may end one at once.
    // With the cancel-all flag set no slot is taken, so the loop runs through the whole queue and
    // ends each record as cancelled.
    while (!m_suspended && !m_queue.isEmpty() && m_running.size() < kMaxConcurrentDownloads)
        startDownload(m_queue.takeFirst());
}

void QVDownloadManager::startDownload(const TransferRecord &record)
{
    if (m_stopAll) {
        // Cancelled before it started: it ends here rather than waiting for ever.
        reportFinished(record, DownloadOutcome::Cancelled);
        return;
    }
    qCDebug(lcCloud) << "开始下载" << record->dataName;
    auto running = std::make_shared<Running>();
    running->record = record;
    // Added before the download starts, so that the slot counts against the limit from the
    // beginning.
    m_running.append(running);
    m_peakRunning = std::max(m_peakRunning, int(m_running.size()));
    record->cloundStatus = CloudTransferDownloading;
    changed();

    auto *files = new RecordFilesDownload(record->fileList, record->dataName, this);
    running->files = files;
    // Captured weakly, so the callback does not keep the entry alive once it has left m_running; a
    // late call then fails to lock and returns.
    std::weak_ptr<Running> weak = running;
    files->setFinishedCallback([this, weak](const RecordFilesDownload::Result &result) {
        // This strong reference must last to the end of the callback: `record` below refers into
        // the object, and releaseSlot() or finishDownload() drops the entry in m_running while
        // still using it.
        const std::shared_ptr<Running> running = weak.lock();
        if (!running)
            return;
        // Deleted later, not at once, because this callback is called from the download object
        // itself.
        if (running->files)
            running->files->deleteLater();
        const TransferRecord &record = running->record;
        // Comes before the slot is given up: if this failure reaches the limit, the waiting
        // records are failed before one of them could take the slot. A cancelled download says
        // nothing about the server and is not counted.
        if (!result.cancelled)
            noteAnswered(result.folder.isEmpty() && result.unanswered, result.error);
        // A folder means the files arrived, and this decides alone: the cancelled flag and the
        // error are not looked at for the outcome then.
        if (!result.folder.isEmpty()) {
            record->pdfUrl = result.folder;
            record->pdfFileName = result.folder;
            m_downloadingArray.removeAll(record);
            m_completeArray.append(record);
            record->cloundStatus = CloudTransferDone;
            changed();
            // The local id is the key by which the row is looked up and stored; without one the
            // record ends as complete but not stored.
            if (!record->localId.isEmpty()) {
                // The transfer slot is free once the files are on disk; the record is
                // reported when its row is written. Whether it has a creation time, which
                // it needs to be stored, is read there too: reading the platform's time of a
                // text costs the main thread more than the rest of a record's bookkeeping.
                releaseSlot(record);
                m_storePending.append(record);
                writePendingRecords();
                return;
            }
            finishDownload(record, DownloadOutcome::CompleteNotStored);
            return;
        }
        if (result.error) {
            qCWarning(lcCloud) << "--下载失败:" << result.error->message;
            if (m_sync.open.contains(record.get()))
                m_sync.reasons.insert(record.get(), result.error->message);
        }
        // A cancelled download gets the failed status too. If that happens within a sync, the
        // summary counts it among the remaining records, with the general reason when there was no
        // error text.
        record->cloundStatus = CloudTransferDownloadFailed;
        changed();
        finishDownload(record, result.cancelled ? DownloadOutcome::Cancelled : DownloadOutcome::Failed);
    });
    files->start();
}

void QVDownloadManager::writePendingRecords()
{
    // One write runs at a time. Rows that come meanwhile stay pending, and the completion of the
    // running write calls this method again.
    if (m_storeInFlight || m_storePending.isEmpty())
        return;
    // A suspended queue does not count as more to come, as nothing would arrive to fill the batch.
    // While downloads run, 39 rows wait for the timer and the 40th writes them at once; when the
    // last download has ended, even a single row is written without waiting.
    const bool moreToCome = !m_running.isEmpty() || (!m_queue.isEmpty() && !m_suspended);
    if (moreToCome && m_storePending.size() < kStoreBatchRows) {
        // The timer is not restarted by later rows, so a steady flow of them cannot keep putting
        // off the write.
        if (!m_storeTimer->isActive())
            m_storeTimer->start();
        return;
    }
    storePendingRecords();
}

void QVDownloadManager::storePendingRecords()
{
    if (m_storeInFlight || m_storePending.isEmpty())
        return;
    m_storeTimer->stop();
    // Rows that became ready while the last write ran go in one transaction: a sync of
    // thousands of records must not wait for the disk once per record.
    const TransferRecordList batch = std::exchange(m_storePending, {});
    // The records may change on the main thread while the job runs, so the job gets copies by
    // value and does not touch the shared objects.
    QList<ApiPRalFileVo> snapshots;
    snapshots.reserve(batch.size());
    for (const TransferRecord &record : batch)
        snapshots.append(*record);
    m_storeInFlight = true;
    LocalStore *store = m_store ? m_store : &LocalStore::shared();
    QPointer<QVDownloadManager> self(this);
    // Which of them were stored; those without a creation time are not.
    auto stored = std::make_shared<QList<bool>>(snapshots.size(), false);
    store->saveInBackground(
        [snapshots, stored](StoreContext &ctx) {
            for (qsizetype i = 0; i < snapshots.size(); ++i) {
                const ApiPRalFileVo &snapshot = snapshots.at(i);
                // Skipped without failing the batch; its entry in `stored` stays false, so the
                // record is reported as CompleteNotStored while the others can still be stored.
                if (snapshot.createTime() == 0)
                    continue;
                (*stored)[i] = true;
                // An existing row with this id is updated, so downloading a record again does not
                // add a second one. The check for failure must come before the result is used: a
                // failed lookup would otherwise look like a missing row and lead to a new one.
                std::optional<DeviceLog> existing = ctx.findFirst<DeviceLog>(QStringLiteral("logid"), snapshot.localId);
                if (ctx.failed())
                    return false;
                DeviceLog log = existing ? *existing : DeviceLog();
                CloudRecordStore::applyDownloaded(log, snapshot, snapshot.pdfUrl, !existing.has_value());
                if (!ctx.save(log))
                    return false;
            }
            return true;
        },
        [self, batch, stored](const StoreResult &result) {
            // A failed write does not undo the download: the files and the record's place in the
            // complete list stay as they are.
            if (!result)
                qCWarning(lcCloud) << "record download: the data sets could not be stored:" << result.error;
            if (!self)
                return;
            // Cleared first, or writePendingRecords() below would return early and the rows
            // gathered meanwhile would be left waiting. An entry in `stored` is set before its row
            // is saved, so a record counts as stored only if the whole write succeeded too.
            self->m_storeInFlight = false;
            // The files are here either way; the rows follow at the next sync.
            for (qsizetype i = 0; i < batch.size(); ++i)
                self->reportFinished(batch.at(i), result && stored->at(i) ? DownloadOutcome::Stored
                                                                          : DownloadOutcome::CompleteNotStored);
            self->announceChange();
            self->writePendingRecords();
        });
}

void QVDownloadManager::releaseSlot(const TransferRecord &record)
{
    // Frees the slot without reporting the record, whose end is still to come with its row; the
    // next download need not wait for the database.
    for (qsizetype i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i)->record == record) {
            m_running.removeAt(i);
            break;
        }
    }
    startQueued();
}

void QVDownloadManager::finishDownload(const TransferRecord &record, DownloadOutcome outcome)
{
    for (qsizetype i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i)->record == record) {
            m_running.removeAt(i);
            break;
        }
    }
    // The entry is already out of m_running, so listeners see the slot as free.
    reportFinished(record, outcome);
    // Refilling comes before the row check, so that writePendingRecords() sees the downloads just
    // started and can hold a small batch back for them.
    startQueued();
    writePendingRecords();
}

void QVDownloadManager::reportFinished(const TransferRecord &record, DownloadOutcome outcome)
{
    emit downloadFinished(record, outcome);
    // remove() is true just once for each listed record. A record outside the sync, or one retried
    // after it had already ended, is reported by the signal but cannot end the sync again.
    if (m_sync.open.remove(record.get()))
        endSyncWhenDone();
}

void QVDownloadManager::listingStopped(std::optional<qint64> unlistedFromPage, const QString &reason)
{
    m_sync.listing = false;
    m_sync.unlistedFromPage = unlistedFromPage;
    m_sync.unlistedReason = reason;
    endSyncWhenDone();
}

void QVDownloadManager::endSyncWhenDone()
{
    // Both conditions are needed: between pages all listed records may have ended while more are
    // to come, and after the last page some may still be downloading or waiting for their rows.
    if (m_sync.listing || !m_sync.open.isEmpty())
        return;
    SyncEnd end;
    end.listed = int(m_sync.listed.size());
    end.unlistedFromPage = m_sync.unlistedFromPage;
    end.unlistedReason = m_sync.unlistedReason;
    for (const TransferRecord &record : std::as_const(m_sync.listed)) {
        // Judged by the status at this moment, not by the reported outcome: a record that failed
        // but was retried with success before the sync ended is not counted, nor is one whose
        // files arrived but whose row was not stored.
        if (record->cloundStatus == CloudTransferDownloadFailed) {
            end.remaining.append(record);
            end.reasons.append(m_sync.reasons.value(record.get(), localizedString(QStringLiteral("下载失败"))));
        }
    }
    // Reset before any signal goes out, so that a listener may start a new sync without its state
    // being wiped afterwards. What is needed below has been copied into `end`.
    m_sync = Sync();
    // A sync whose first page failed listed nothing: it says why here, at once.
    if (end.listed == 0) {
        if (end.unlistedFromPage)
            emit message(localizedFormat(QStringLiteral("同步结束：第%1$@页起的云端记录没有列出（%2$@）"),
                                         {*end.unlistedFromPage, end.unlistedReason}),
                         2.0);
        emit syncEnded(end);
        return;
    }
    if (!end.remaining.isEmpty()) {
        QStringList names;
        QStringList logged;
        for (qsizetype i = 0; i < end.remaining.size(); ++i) {
            const TransferRecord &record = end.remaining.at(i);
            if (names.size() < kNamesInSyncMessage)
                names << record->dataName;
            logged << QStringLiteral("%1 (%2): %3").arg(record->dataName, record->ID, end.reasons.at(i));
        }
        // With 13 failed records the message gives the count 13, ten names and an ellipsis, while
        // the log line names all 13.
        if (end.remaining.size() > kNamesInSyncMessage)
            names << QStringLiteral("…");
        qCWarning(lcCloud).noquote() << "record sync ended:" << end.remaining.size() << "of" << end.listed
                                     << "records were not downloaded:" << logged.join(QStringLiteral("; "));
        // The count stands where no word has to agree with it, in every language; the first
        // record's failure says why.
        emit message(localizedFormat(QStringLiteral("同步结束：%1$@条云端记录没有下载（%2$@）。%3$@：%4$@"),
                                     {end.remaining.size(), names.join(localizedString(QStringLiteral("、"))),
                                      end.remaining.first()->dataName, end.reasons.first()}),
                     2.0);
    }
    // Independent of the block above: when records failed and a page could not be listed, two
    // messages go out, followed by syncEnded.
    if (end.unlistedFromPage) {
        qCWarning(lcCloud) << "record sync ended: the records from page" << *end.unlistedFromPage << "on were not listed:"
                           << end.unlistedReason;
        emit message(localizedFormat(QStringLiteral("同步结束：第%1$@页起的云端记录没有列出（%2$@）"),
                                     {*end.unlistedFromPage, end.unlistedReason}),
                     2.0);
    }
    emit syncEnded(end);
}

// ---- folders ---------------------------------------------------------------------------

QString QVDownloadManager::folderFilePath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The result is not checked, so the path is returned even when the folder could not be
    // created; that case is logged in createFileDir().
    createFileDir(path);
    return path;
}

bool QVDownloadManager::createFileDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Asks for a folder, not just for something with that name: where a plain file has the path,
    // mkpath() is tried, fails and the method returns false.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        qCWarning(lcCloud) << "cannot create the folder" << path;
        return false;
    }
    return true;
}
