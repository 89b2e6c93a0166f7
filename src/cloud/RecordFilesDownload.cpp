#include "cloud/RecordFilesDownload.h"

#include "cloud/CloudHttp.h"
#include "cloud/DownloadedContent.h"
#include "cloud/FileDownload.h"
#include "cloud/NetworkErrorText.h"
#include "cloud/RecordFileSink.h"
#include "cloud/RedirectRefusal.h"
#include "cloud/RecordFolder.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

CloudError recordFileError(const QString &message, int code = 0)
{
    return CloudError::make(CloudError::Kind::Transport, code, message);
}

QByteArray recordMediaType(const QVariant &header)
{
    QByteArray value = header.toByteArray();
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon >= 0)
        value.truncate(semicolon);
    return value.trimmed().toLower();
}

// A file the record names as ".pdf" is its report and must be one; any other file must at
// least not be a web page.
std::optional<QString> refusedContent(const QString &name, const QByteArray &head, const QByteArray &contentType)
{
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return DownloadedContent::refusedAsPdf(head, contentType);
    return DownloadedContent::refusedAsFile(head, contentType);
}

qint64 g_maximumFileSize = RecordFilesDownload::kMaximumFileSize;

} // namespace

struct RecordFilesDownload::Transfer
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<RecordFileSink> sink;
    QString name;
    QString address; // for messages: without query or user part
    // Where the GET goes now: the file's address, or where the server sent it (followed here,
    // a hop at a time: RedirectRefusal::nextHop).
    QUrl target;
    int redirectsLeft = kCloudMaxRedirects;
    QByteArray head;
    qint64 received = 0;
    // Sent again after its connection closed before any reply; one that cannot leave fails
    // after a few tries in a row (EarlyCloseResend::kMostSilentTries), or once that has gone
    // on for as long as a transfer may receive nothing.
    EarlyCloseResend resend{kIdleTimeoutMs};
    bool tooLarge = false;
    std::optional<QString> refusal;
};

void RecordFilesDownload::setMaximumFileSize(qint64 bytes)
{
    g_maximumFileSize = bytes > 0 ? bytes : kMaximumFileSize;
}

qint64 RecordFilesDownload::maximumFileSize()
{
    return g_maximumFileSize;
}

RecordFilesDownload::RecordFilesDownload(const QList<FileListItem> &files, const QString &folderName, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_folder(folderFor(folderName))
{
}

RecordFilesDownload::~RecordFilesDownload()
{
    // The sinks remove their partial files as they go.
    stopAll();
}

QString RecordFilesDownload::folderFor(const QString &folderName)
{
    return RecordFolder::pathFor(folderName);
}

void RecordFilesDownload::start()
{
    if (m_files.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            Result result;
            result.error = recordFileError(localizedString(QStringLiteral("云端记录中没有文件")), kEmptyListCode);
            result.error->domain = QStringLiteral("localError_Empty");
            report(std::move(result));
        });
        return;
    }
    // A run killed during a download left its partial files here; they would stay forever.
    RecordFileSink::removeLeftovers(m_folder, 2 * qint64(kIdleTimeoutMs), QDateTime::currentDateTime());
    m_transfers.clear();
    for (qsizetype i = 0; i < m_files.size(); ++i)
        m_transfers.push_back(std::make_unique<Transfer>());
    for (qsizetype i = 0; i < m_files.size() && !m_reported; ++i)
        startFile(i);
}

void RecordFilesDownload::startFile(qsizetype index)
{
    const QUrl url(m_files.at(index).fileUrl);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this, url] {
            fileEnded(recordFileError(QStringLiteral("\"%1\" is not a file address").arg(url.toString(QUrl::RemoveQuery))));
        });
        return;
    }
    Transfer &transfer = *m_transfers.at(index);
    transfer.name = FileDownload::safeFileName(m_files.at(index).fileName, QStringLiteral("file%1").arg(index));
    transfer.address = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    transfer.target = url;
    transfer.sink = std::make_unique<RecordFileSink>(m_folder, transfer.name);
    transfer.sink->setDrainedCallback([this, index] { readFrom(index); });
    requestFile(index);
}

void RecordFilesDownload::requestFile(qsizetype index)
{
    // A record's files, and the other records', wait here for a connection rather than in
    // Qt's queue, where their time-out would run before they were sent.
    const QUrl url = m_transfers.at(index)->target;
    m_transfers.at(index)->resend.waitsForConnection(url);
    whenCloudConnectionFree(url, this, [this, index] {
        if (!m_reported)
            sendRequest(index);
    });
}

void RecordFilesDownload::sendRequest(qsizetype index)
{
    Transfer &transfer = *m_transfers.at(index);
    QNetworkRequest request = cloudRequest(transfer.target);
    // Each hop waits for a connection at its own server (requestFile).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(cappedCloudTimeLimit(kIdleTimeoutMs));
    QNetworkReply *reply = cloudNetworkAccessManager()->get(request);
    transfer.resend.watch(reply);
    countCloudRequest(reply);
    transfer.reply = reply;
    // Qt stops fetching while this much waits in the reply, so a disk slower than the network
    // holds the rest back at the server rather than in memory. A file that fits in it whole
    // is fetched without the limit: under it Qt hands the body over in small steps, each
    // waiting for the main thread, which cost a sync of many small files a third of its
    // time.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || length.toLongLong() > kReplyBufferBytes)
            reply->setReadBufferSize(kReplyBufferBytes);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, index] { readFrom(index); });
    connect(reply, &QNetworkReply::finished, this, [this, index] { received(index); });
}

void RecordFilesDownload::readFrom(qsizetype index)
{
    if (m_reported)
        return;
    Transfer &transfer = *m_transfers.at(index);
    QNetworkReply *reply = transfer.reply;
    if (!reply || transfer.tooLarge || transfer.refusal)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is neither kept nor read.
    if (status != 0 && (status < 200 || status > 299))
        return;
    const qint64 limit = maximumFileSize();
    if (transfer.received == 0) {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit) {
            transfer.tooLarge = true;
            reply->abort();
            return;
        }
    }
    while (reply->bytesAvailable() > 0 && transfer.sink->backlog() < kMaximumBacklogBytes) {
        const qint64 available = std::min(reply->bytesAvailable(), kReplyBufferBytes);
        if (transfer.received + available > limit) {
            transfer.tooLarge = true;
            reply->abort();
            return;
        }
        if (transfer.head.size() < DownloadedContent::kHeadBytes) {
            noteHead(transfer, *reply, available);
            // Once the first bytes show a page instead of the file, the rest is not fetched.
            if (transfer.head.size() >= DownloadedContent::kHeadBytes) {
                transfer.refusal = refusedContent(transfer.name, transfer.head,
                                                  recordMediaType(reply->header(QNetworkRequest::ContentTypeHeader)));
                if (transfer.refusal) {
                    reply->abort();
                    return;
                }
            }
        }
        // Read straight into the piece on its way to the disk: no array of its own per arrival.
        const qint64 taken = transfer.sink->appendFrom(*reply, available);
        if (taken <= 0)
            break;
        transfer.received += taken;
    }
}

void RecordFilesDownload::noteHead(Transfer &transfer, QNetworkReply &reply, qint64 available)
{
    transfer.head += reply.peek(std::min<qint64>(available, DownloadedContent::kHeadBytes - transfer.head.size()));
}

void RecordFilesDownload::received(qsizetype index)
{
    if (m_reported)
        return;
    Transfer &transfer = *m_transfers.at(index);
    QNetworkReply *reply = std::exchange(transfer.reply, nullptr);
    if (!reply)
        return;
    reply->deleteLater();
    const QString &address = transfer.address;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (transfer.received == 0 && transfer.resend.allows(*reply)) {
        qCDebug(lcCloud) << "record file sent again, closed before any reply"
                         << (EarlyCloseResend::wasSent(*reply) ? "" : "(never sent)") << address;
        const int pause = transfer.resend.pauseMs();
        if (pause == 0) {
            requestFile(index);
            return;
        }
        // A cancel meanwhile reports at once; nothing goes out after it.
        afterCloudPause(pause, this, [this, index] {
            if (!m_reported)
                requestFile(index);
        });
        return;
    }
    const auto fail = [this, &transfer](const CloudError &error, bool unanswered = false) {
        transfer.sink->finish(false);
        fileEnded(error, unanswered);
    };
    if (transfer.tooLarge)
        return fail(recordFileError(localizedFormat(QStringLiteral("%1$@：文件大于允许的%2$@字节"), {address, maximumFileSize()})));
    if (transfer.refusal)
        return fail(CloudError::make(CloudError::Kind::ContentType, status, QStringLiteral("%1: %2").arg(address, *transfer.refusal)));
    // A redirect is no answer: it is followed, or told why not, never by its status.
    const QUrl asked(m_files.at(index).fileUrl);
    if (const std::optional<RedirectRefusal::Hop> hop = RedirectRefusal::nextHop(*reply, asked, transfer.redirectsLeft)) {
        if (hop->refusal)
            return fail(*hop->refusal);
        qCDebug(lcCloud) << "record file sent on to" << hop->next.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        // Nothing of a redirect's body was kept (readFrom reads only a 2xx body).
        transfer.head.clear();
        transfer.target = hop->next;
        --transfer.redirectsLeft;
        transfer.resend = EarlyCloseResend(kIdleTimeoutMs);
        requestFile(index);
        return;
    }
    // Every abort of this object's own is told apart above or ends nothing (stopAll): a
    // cancelled reply here is one whose transfer time-out struck.
    const CloudError::Kind kind = transferTimedOut(*reply) ? CloudError::Kind::Timeout : CloudError::Kind::Transport;
    if (const std::optional<QString> neverLeft = EarlyCloseResend::neverLeftText(*reply))
        return fail(CloudError::make(kind, reply->error(), *neverLeft), true);
    if (reply->error() != QNetworkReply::NoError && status == 0)
        return fail(CloudError::make(kind, reply->error(), QStringLiteral("%1: %2").arg(address, networkErrorText(*reply))),
                    kind == CloudError::Kind::Timeout);
    if (status < 200 || status > 299)
        return fail(CloudError::make(CloudError::Kind::HttpStatus, status,
                                     localizedFormat(QStringLiteral("%1$@：服务器返回了状态码%2$@"), {address, status})));
    // The headers came and the body did not all come: a time-out, a closed connection or an
    // abort after the status must never leave a part of a file that looks whole.
    if (reply->error() != QNetworkReply::NoError)
        return fail(CloudError::make(kind, reply->error(),
                                     localizedFormat(QStringLiteral("%1$@：文件传输未完成就结束了（%2$@）"), {address, networkErrorText(*reply)})));
    // What is left in the reply (at most its buffer) goes to the writers whatever their
    // backlog: nothing more will come.
    while (reply->bytesAvailable() > 0) {
        const qint64 available = reply->bytesAvailable();
        if (transfer.head.size() < DownloadedContent::kHeadBytes)
            noteHead(transfer, *reply, available);
        const qint64 taken = transfer.sink->appendFrom(*reply, available);
        if (taken <= 0)
            break;
        transfer.received += taken;
    }
    if (transfer.received > maximumFileSize())
        return fail(recordFileError(localizedFormat(QStringLiteral("%1$@：文件大于允许的%2$@字节"), {address, maximumFileSize()})));
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != transfer.received)
        return fail(recordFileError(localizedFormat(QStringLiteral("%1$@：只收到了所声明的%3$@字节中的%2$@字节"), {address, transfer.received, announced.toLongLong()})));
    if (const std::optional<QString> refused = refusedContent(
            transfer.name, transfer.head, recordMediaType(reply->header(QNetworkRequest::ContentTypeHeader))))
        return fail(CloudError::make(CloudError::Kind::ContentType, status, QStringLiteral("%1: %2").arg(address, *refused)));
    QPointer<RecordFilesDownload> self(this);
    transfer.sink->finish(true, [self](const std::optional<QString> &failure) {
        if (self)
            self->fileEnded(failure ? std::optional<CloudError>(recordFileError(*failure)) : std::nullopt);
    });
}

void RecordFilesDownload::cancel()
{
    if (m_reported)
        return;
    Result result;
    result.cancelled = true;
    report(std::move(result));
    stopAll();
}

void RecordFilesDownload::stopAll()
{
    for (const std::unique_ptr<Transfer> &transfer : m_transfers) {
        if (QNetworkReply *reply = transfer->reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            transfer->reply = nullptr;
        }
        // Removes what was written, unless the file is already on its way into place.
        if (transfer->sink)
            transfer->sink->finish(false);
    }
}

void RecordFilesDownload::fileEnded(const std::optional<CloudError> &error, bool unanswered)
{
    if (m_reported)
        return;
    if (error) {
        qCWarning(lcCloud) << "record file download failed:" << error->message;
        if (!m_firstError) {
            m_firstError = error;
            m_firstErrorUnanswered = unanswered;
        }
    }
    if (++m_ended < m_files.size())
        return;
    Result result;
    if (m_firstError) {
        result.error = m_firstError;
        result.unanswered = m_firstErrorUnanswered;
    } else {
        result.folder = m_folder;
    }
    report(std::move(result));
}

void RecordFilesDownload::report(Result result)
{
    if (m_reported)
        return;
    m_reported = true;
    if (m_finished) {
        // The callback may delete this object.
        Finished finished = std::move(m_finished);
        finished(result);
    }
}
