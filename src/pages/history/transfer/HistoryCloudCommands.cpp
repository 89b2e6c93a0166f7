/*
 * Turns the history page's cloud actions into work for the download manager, the upload service
 * and the record post. An upload command checks the cloud login, picks the rows that qualify, has
 * their recordings read in the background by withPreparedUploads, and shows the transfer list
 * without waiting for that read. The prepared items then go to the service or the post. The
 * commands and the list share one manager, and the list's callback ends a one-click upload by
 * clearing m_upFinish.
 */
#include "pages/history/transfer/HistoryCloudCommands.h"

#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/services/ShellServices.h"
#include "pages/history/jobs/Background.h"
#include "pages/history/jobs/HistoryUploads.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVAlertWndController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistoryCloud, "corvane.history.cloud")

namespace {

constexpr double kCloudCommandToastSeconds = 2;

QStringList logidsOf(const QList<HistoryRow> &rows)
{
    QStringList logids;
    for (const HistoryRow &row : rows)
        logids.append(row.logid);
    return logids;
}

// Failure comes in two grades: a batch that could not be read at all is shown to the user with the
// store's error, while single data sets without a readable recording only go to the log, so the
// rest of the batch is still queued.
void reportUnreadable(const StoreFetch<HistoryUploads::Batch> &batch)
{
    if (!batch) {
        QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("提示")),
                                                 localizedString(QStringLiteral("读取历史数据失败")) + u'\n'
                                                     + batch.error,
                                                 {});
        return;
    }
    for (const QString &logid : batch.value.skipped)
        qCWarning(lcHistoryCloud).noquote() << "data set" << logid << "has no readable recording and is not uploaded";
}

} // namespace

HistoryCloudCommands::HistoryCloudCommands(Host host, QVDownloadManager *manager, QVUploadService *service,
                                           QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_manager(manager ? manager : QVDownloadManager::shareInstance())
    , m_service(service ? service : QVUploadService::shareInstance())
{
}

HistoryCloudCommands::~HistoryCloudCommands()
{
    // The list's parent is the page's window, not this object, so it has to be deleted here. If
    // the window went first and took the list along, the QPointer is null and the delete does
    // nothing.
    delete m_transVC;
}

void HistoryCloudCommands::toast(const QString &message)
{
    // Over the page's window, where the click came from.
    OrvHud::showError(message, m_host.view ? m_host.view->window() : nullptr, kCloudCommandToastSeconds);
}

QVTransportListViewController *HistoryCloudCommands::transVC() const
{
    return m_transVC;
}

bool HistoryCloudCommands::checkLogin()
{
    if (QVCloundUser::sharedClient()->isLogin())
        return true;
    toast(localizedString(QStringLiteral("请先登录云账户")));
    return false;
}

QVTransportListViewController &HistoryCloudCommands::transferList()
{
    // Null on first use, and again if the window that owned the former list has deleted it; both
    // cases get a new list.
    if (!m_transVC)
        m_transVC = new QVTransportListViewController(m_manager, m_service, m_host.view ? m_host.view->window() : nullptr);
    return *m_transVC;
}

void HistoryCloudCommands::showTransferList()
{
    QVTransportListViewController &list = transferList();
    if (m_presenter) {
        m_presenter(list);
        return;
    }
    if (list.isVisible()) {
        list.raise();
        return;
    }
    list.showDialogWindow();
}

void HistoryCloudCommands::uploadPDF()
{
    if (!checkLogin())
        return;
    QList<HistoryRow> candidates;
    for (const HistoryRow &row : m_host.selectedLogList()) {
        if (row.hasLocalData)
            candidates.append(row);
    }
    if (candidates.isEmpty() || !m_host.hasSelectedRow()) {
        toast(localizedString(QStringLiteral("请勾选未上传的本地数据")));
        return;
    }
    // Set before the list is shown: the list picks its tab from selectIndex when it loads, and its
    // buttons follow the queue only while stopAll is false.
    m_manager->setSelectIndex(QVDownloadManager::UploadList);
    m_manager->setStopAll(false);
    QList<HistoryRow> unsent;
    for (const HistoryRow &row : candidates) {
        // Data sets whose report files are in the cloud already are not posted again.
        if (row.pdfUrl.isEmpty())
            unsent.append(row);
    }
    // With three ticked rows, one lacking local data and one having a pdfUrl, a single record is
    // posted. If none is left nothing is posted, yet the list still opens.
    postRecords(unsent);
    showTransferList();
}

void HistoryCloudCommands::oneClickUpload()
{
    // The guard is released when the transfer list shows a finished transfer; a list opened
    // from the cloud account menu is told of changes as well, and a finished transfer listed
    // already releases it here too, so a one-click upload is never refused for good.
    if (m_upFinish && m_manager->completeArray().isEmpty()) {
        toast(localizedString(QStringLiteral("正在上传")));
        return;
    }
    if (!checkLogin())
        return;
    m_upFinish = true;
    m_manager->downloadCloundFiles();
    m_manager->setStopAll(false);
    oneUpLoad(m_host.datas());
}

void HistoryCloudCommands::oneUpLoad(const QList<HistoryRow> &work)
{
    if (!checkLogin())
        return;
    m_manager->setSelectIndex(QVDownloadManager::UploadList);
    m_manager->setStopAll(false);
    QPointer<HistoryCloudCommands> self(this);
    transferList().setSenderdClickedBlockd([self](const QString &) {
        if (self)
            self->m_upFinish = false;
    });
    QList<HistoryRow> local;
    for (const HistoryRow &row : work) {
        // Data sets downloaded from the cloud hold no recording to report.
        if (row.hasLocalData)
            local.append(row);
    }
    uploadRows(local);
    showTransferList();
}

void HistoryCloudCommands::clickUploadItem(int row)
{
    // One copy of the list serves both the range check and the access, so the index cannot go
    // stale between them.
    const QList<HistoryRow> rows = m_host.datas();
    if (row < 0 || row >= rows.size())
        return;
    const HistoryRow record = rows.at(row);
    if (!record.ID.isEmpty())
        return;
    if (!checkLogin())
        return;
    m_manager->setSelectIndex(QVDownloadManager::UploadList);
    uploadRows({record});
    showTransferList();
}

void HistoryCloudCommands::pullAllCloundData()
{
    if (!checkLogin())
        return;
    m_page = 1;
    qCDebug(lcHistoryCloud) << "同步云端数据";
    asycCloundData();
}

void HistoryCloudCommands::asycCloundData()
{
    m_manager->downloadCloundFiles();
    m_manager->setStopAll(false);
    showTransferList();
}

// The worker gets only the logids, by value, so it does not depend on the rows or on this object.
// After a readable batch `each` runs per prepared item, then batchQueued once with all requested
// logids, the skipped ones included. An empty row list starts no worker and reports no batch.
void HistoryCloudCommands::withPreparedUploads(const QList<HistoryRow> &rows,
                                               std::function<void(const HistoryUploads::Prepared &)> each)
{
    if (rows.isEmpty())
        return;
    const QStringList logids = logidsOf(rows);
    QPointer<HistoryCloudCommands> self(this);
    runInBackground(
        this, [logids] { return HistoryUploads::prepare(LocalStore::shared(), logids); },
        [self, logids, each = std::move(each)](StoreFetch<HistoryUploads::Batch> batch) {
            reportUnreadable(batch);
            if (!batch || !self)
                return;
            for (const HistoryUploads::Prepared &item : batch.value.items)
                each(item);
            if (self->batchQueued)
                self->batchQueued(logids);
        });
}

void HistoryCloudCommands::uploadRows(const QList<HistoryRow> &rows)
{
    QPointer<HistoryCloudCommands> self(this);
    withPreparedUploads(rows, [self](const HistoryUploads::Prepared &item) {
        UploadRequest request;
        request.pdfData = item.record;
        request.alarmState = item.record->alarmState;
        request.signDisabled = item.isSigned;
        request.createTime = item.record->logTime;
        request.device = item.record->device;
        request.logID = item.record->logid;
        request.files = [](const std::optional<ApiPRalFileVo> &) {};
        const QString localId = item.record->localId;
        // Kept inside the request and called at the service's own time, so it tests self again and
        // holds the id by value. It refreshes the row whatever its two arguments say.
        request.saveDatabase = [self, localId](bool, const QString &) {
            if (self && self->m_host.rowRefresh)
                self->m_host.rowRefresh(localId);
        };
        // No test of self here: withPreparedUploads checks this object before it starts the loop.
        self->m_service->uploadPDFData(std::move(request));
    });
}

void HistoryCloudCommands::postRecords(const QList<HistoryRow> &rows)
{
    withPreparedUploads(rows, [](const HistoryUploads::Prepared &item) {
        // The shared_ptr copy keeps the post alive during the call. With no post installed the
        // item is passed over, and the batch is still reported as queued.
        if (const std::shared_ptr<CloudRecordPost> post = ShellServices::shared().cloudRecordPost)
            post->addRecorderToCloud(item.log, item.record->device, item.record->logTime);
    });
}
