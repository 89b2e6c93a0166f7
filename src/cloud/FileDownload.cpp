/*
 * Downloads one address into a file through a chain of asynchronous steps. start() checks the
 * address, sendRequest() waits for a free connection, and issueRequest() creates the reply, whose
 * signals lead to onMetaData, onReadyRead and onFinished. onFinished either returns to
 * sendRequest(), for a resend or a redirect, or settles the outcome and hands it to finish(). A
 * fault met while the body is being stored is kept in m_failure, and onFinished later turns it
 * into the result. Between two requests m_reply is null, and the two waiting flags keep the
 * download counted as running.
 */
#include "cloud/FileDownload.h"

#include "cloud/CloudHttp.h"
#include "cloud/DownloadedContent.h"
#include "cloud/NetworkErrorText.h"
#include "cloud/RedirectRefusal.h"
#include "foundation/PlainText.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

constexpr qsizetype kHeadSize = DownloadedContent::kHeadBytes;

// Drops the parameters and the case, so "Text/HTML; charset=utf-8" becomes "text/html", the form
// the content checks compare with.
QByteArray mediaTypeOf(const QVariant &header)
{
    QByteArray value = header.toByteArray();
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon >= 0)
        value.truncate(semicolon);
    return value.trimmed().toLower();
}

// filename="x" or filename=x of a Content-Disposition header; empty when there is none.
QString dispositionName(const QByteArray &header)
{
    // The capture stops at a quote or semicolon: attachment; filename="a b.pdf"; size=3 gives "a
    // b.pdf". An unquoted name can keep blanks before the semicolon, hence the trim.
    static const QRegularExpression name(QStringLiteral(R"re(filename\s*=\s*"?([^";]+)"?)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(QString::fromUtf8(header));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

// m_resend reads m_rules because the rules parameter has been moved from by then. This relies on
// m_rules being declared before m_resend in the class.
FileDownload::FileDownload(const QUrl &url, Rules rules, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_target(url)
    , m_rules(std::move(rules))
    , m_resend(m_rules.idleTimeoutMs)
{
}

// Disconnecting comes before abort(), because abort() emits finished and onFinished would
// otherwise run on an object being destroyed. The owner's finished callback is therefore not
// called from here.
FileDownload::~FileDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file)
        m_file->cancelWriting();
}

QString FileDownload::safeFileName(const QString &name, const QString &fallback)
{
    // Controls and the characters that steer display (a right-to-left override shows
    // "\u202Egpj.exe" as "exe.jpg") are named by their code, as everywhere a name is shown.
    QString safe = PlainText::shown(name);
    // Separators are replaced before leading dots are dropped: "../a:b.pdf" becomes ".._a_b.pdf"
    // and then "_a_b.pdf". A name of dots alone ends up empty and gives way to the fallback, which
    // is returned as given.
    for (QChar &c : safe) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QChar(u'_');
    }
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    safe = safe.trimmed();
    if (safe.isEmpty())
        return fallback;
    // Keeps the name within what file systems take (255 bytes), by whole characters.
    return PlainText::cutToUtf8(safe, 200);
}

// Tries the caller's fixed name, then the name in the reply's header, then the last path component
// of the address first asked for, not of a redirect's target. safeFileName supplies the fallback
// when all of these are empty.
QString FileDownload::chosenName() const
{
    if (!m_rules.fixedName.isEmpty())
        return safeFileName(m_rules.fixedName, m_rules.fallbackName);
    QString name;
    if (m_reply)
        name = dispositionName(m_reply->rawHeader("Content-Disposition"));
    if (name.isEmpty())
        name = m_url.fileName(QUrl::FullyDecoded);
    return safeFileName(name, m_rules.fallbackName);
}

void FileDownload::start()
{
    // A download object serves one run; a second start() does nothing, even after a failure.
    if (m_started)
        return;
    m_started = true;
    const QString scheme = m_url.scheme();
    const bool https = scheme == QLatin1String("https");
    if (!m_url.isValid() || m_url.host().isEmpty() || (!https && scheme != QLatin1String("http"))
        || (m_rules.httpsOnly && !https)) {
        const CloudError error = CloudError::make(
            CloudError::Kind::Transport, QNetworkReply::ProtocolUnknownError,
            m_rules.httpsOnly && !https ? localizedFormat(QStringLiteral("%@：只下载HTTPS地址"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)})
                                        : localizedFormat(QStringLiteral("不是下载地址：“%@”"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)}));
        // The failure is reported from the event loop, so the finished callback does not run
        // inside start().
        QTimer::singleShot(0, this, [this, error] { finish({QString(), error, false}); });
        return;
    }

    sendRequest();
}

void FileDownload::sendRequest()
{
    // It waits for a connection of its own rather than in Qt's queue, where its time-out would
    // run before it was sent.
    m_waitingForConnection = true;
    m_resend.waitsForConnection(m_target);
    whenCloudConnectionFree(
        m_target, this,
        [this] {
            // cancel() clears the flag while the wait is on, and the late callback then sends
            // nothing. Otherwise the flag is cleared here, as the reply takes over as the sign of
            // a running download.
            if (!std::exchange(m_waitingForConnection, false))
                return;
            issueRequest();
        },
        CloudConnectionUse::Single);
}

void FileDownload::issueRequest()
{
    QNetworkRequest request = cloudRequest(m_target);
    // Each hop waits for a connection at its own server (sendRequest).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limits the time without any transfer, not the whole download. When it runs out, Qt
    // aborts the reply itself, which onFinished has to tell apart from a cancel.
    request.setTransferTimeout(cappedCloudTimeLimit(m_rules.idleTimeoutMs));
    m_reply = cloudNetworkAccessManager()->get(request);
    m_resend.watch(m_reply);
    countCloudRequest(m_reply);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Qt reports a total of -1 when the length is unknown, so such a download gives no
        // progress.
        if (m_progress && total > 0 && !m_failure)
            m_progress(std::clamp(double(received) / double(total), 0.0, 1.0));
    });
}

void FileDownload::cancel()
{
    // While waiting there is no reply to abort and no finished signal to come, so the result is
    // delivered here. Clearing both flags makes the pending callbacks return without sending.
    if ((m_pausedBeforeResend || m_waitingForConnection) && !m_result) {
        m_pausedBeforeResend = false;
        m_waitingForConnection = false;
        m_cancelled = true;
        finish({QString(), CloudError::make(CloudError::Kind::Transport, QNetworkReply::OperationCanceledError,
                                            localizedFormat(QStringLiteral("%@：已取消"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)})),
                true});
        return;
    }
    if (!m_reply || m_result)
        return;
    // Must be set before abort(), whose finished signal brings onFinished to this flag.
    m_cancelled = true;
    m_reply->abort();
}

void FileDownload::onMetaData()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status m_status stays 0, which the other methods read as no HTTP answer seen yet.
    if (!status.isValid())
        return;
    m_status = status.toInt();
    m_contentType = mediaTypeOf(m_reply->header(QNetworkRequest::ContentTypeHeader));
}

bool FileDownload::openTarget()
{
    // onReadyRead calls this for each stored chunk, and onFinished once more; only the first
    // success opens the file.
    if (m_file)
        return true;
    if (!QDir().mkpath(m_rules.folder)) {
        m_failure = CloudError::make(CloudError::Kind::Transport, 0,
                                     localizedFormat(QStringLiteral("无法创建文件夹%@"), {m_rules.folder}));
        return false;
    }
    m_file = std::make_unique<QSaveFile>(QDir(m_rules.folder).filePath(chosenName()));
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_failure = CloudError::make(CloudError::Kind::Transport, 0,
                                     WriteFailure::message(m_file->fileName(), fileErrorText(*m_file)));
        // Dropping the unopened file keeps onFinished from treating it as one to commit or cancel.
        m_file.reset();
        return false;
    }
    return true;
}

void FileDownload::onReadyRead()
{
    // The data is taken out even when it will be discarded, so it does not pile up in the reply
    // after a failure or cancel.
    const QByteArray data = m_reply->readAll();
    if (m_failure || m_cancelled)
        return;
    if (m_status == 0)
        onMetaData();
    // Collects the head across chunks: with a limit of 64, chunks of 40 and 100 bytes add 40 and
    // then 24.
    if (m_head.size() < kHeadSize)
        m_head.append(data.left(kHeadSize - m_head.size()));
    // An error page is read but never stored.
    if (m_status < 200 || m_status > 299)
        return;
    // Counted before writing, so the file never grows past the limit. A body of exactly
    // maximumSize passes; one byte more fails.
    m_received += data.size();
    if (m_received > m_rules.maximumSize) {
        // m_failure has to be in place before abort(), because onFinished, reached through the
        // finished signal, takes its error from it. The same order holds for the write failure
        // below.
        m_failure = CloudError::make(
            CloudError::Kind::Transport, 0,
            localizedFormat(QStringLiteral("%1$@：超过%2$@字节"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), m_rules.maximumSize}));
        m_reply->abort();
        return;
    }
    if (!openTarget()) {
        m_reply->abort();
        return;
    }
    // Cleared so that the reason given for a failed write cannot come from an older error.
    errno = 0;
    if (m_file->write(data) != data.size()) {
        m_failure = CloudError::make(CloudError::Kind::Transport, 0,
                                     WriteFailure::message(m_file->fileName(),
                                                           WriteFailure::reason(*m_file, errno, m_file->fileName())));
        m_reply->abort();
    }
}

void FileDownload::onFinished()
{
    // Sending again is considered only while no body byte has been seen, so nothing already stored
    // could be doubled.
    if (!m_cancelled && m_received == 0 && m_head.isEmpty() && m_resend.allows(*m_reply)) {
        qCDebug(lcCloud) << "download sent again, closed before any reply"
                         << (EarlyCloseResend::wasSent(*m_reply) ? "" : "(never sent)")
                         << m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        m_reply->deleteLater();
        m_reply = nullptr;
        const int pause = m_resend.pauseMs();
        if (pause == 0) {
            sendRequest();
            return;
        }
        m_pausedBeforeResend = true;
        afterCloudPause(pause, this, [this] {
            // cancel() during the pause has already delivered the result, so nothing may be sent
            // any more.
            if (!m_pausedBeforeResend)
                return;
            m_pausedBeforeResend = false;
            sendRequest();
        });
        return;
    }
    // Takes in what is still buffered before the body is judged, or the end of the file would be
    // missing.
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (m_status == 0)
        onMetaData();
    if (!m_cancelled && !m_failure) {
        if (const std::optional<RedirectRefusal::Hop> hop = RedirectRefusal::nextHop(*m_reply, m_url, m_redirectsLeft);
            hop && !hop->refusal) {
            qCDebug(lcCloud) << "download sent on to" << hop->next.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
            m_reply->deleteLater();
            m_reply = nullptr;
            // Nothing of a redirect's body is kept (onReadyRead keeps only a 2xx body).
            m_head.clear();
            m_contentType.clear();
            m_status = 0;
            m_target = hop->next;
            --m_redirectsLeft;
            // A new hop gets a fresh allowance of resends, while m_redirectsLeft keeps counting
            // down over the whole chain.
            m_resend = EarlyCloseResend(m_rules.idleTimeoutMs);
            sendRequest();
            return;
        }
    }
    // Everything needed from the reply is read before it is released below.
    const QNetworkReply::NetworkError networkError = m_reply->error();
    const QString errorString = networkErrorText(m_reply->error(), m_reply->errorString());
    const std::optional<QString> neverLeft = EarlyCloseResend::neverLeftText(*m_reply);
    // A redirect not followed is no answer: it is told why, never by its status.
    std::optional<CloudError> redirectRefusal;
    if (const std::optional<RedirectRefusal::Hop> hop = RedirectRefusal::nextHop(*m_reply, m_url, m_redirectsLeft))
        redirectRefusal = hop->refusal;
    m_reply->deleteLater();
    m_reply = nullptr;

    Result result;
    // The order decides which cause is told. A cancel and a stored failure both abort the reply,
    // so they must come before the network error that the abort itself leaves behind.
    if (m_cancelled) {
        result.cancelled = true;
        result.error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::OperationCanceledError,
                                        localizedFormat(QStringLiteral("%@：已取消"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)}));
    } else if (m_failure) {
        result.error = m_failure;
    } else if (redirectRefusal) {
        result.error = redirectRefusal;
    } else if (m_status != 0 && (m_status < 200 || m_status > 299)) {
        result.error = CloudError::make(
            CloudError::Kind::HttpStatus, m_status,
            localizedFormat(QStringLiteral("%1$@：HTTP状态码%2$@"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), m_status}));
    } else if (networkError == QNetworkReply::OperationCanceledError) {
        result.error = CloudError::make(CloudError::Kind::Timeout, networkError,
                                        localizedFormat(QStringLiteral("%@：在规定时间内没有收到数据"), {m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)}));
    } else if (neverLeft) {
        result.error = CloudError::make(CloudError::Kind::Transport, networkError, *neverLeft);
    } else if (networkError != QNetworkReply::NoError || m_status == 0) {
        result.error = CloudError::make(networkError == QNetworkReply::SslHandshakeFailedError ? CloudError::Kind::Tls
                                                                                               : CloudError::Kind::Transport,
                                        networkError, QStringLiteral("%1: %2").arg(m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), errorString));
    } else if (m_rules.checkContent) {
        if (const std::optional<QString> refused = m_rules.checkContent(m_head, m_contentType))
            result.error = CloudError::make(CloudError::Kind::ContentType, m_status,
                                            QStringLiteral("%1: %2").arg(m_url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), *refused));
    }

    if (!result.error) {
        // An empty body never reached openTarget.
        QString why;
        // For an empty body this creates the file now, so an accepted empty download still leaves
        // an empty file.
        if (!openTarget()) {
            result.error = m_failure;
        } else if (!SavedFile::commit(*m_file, &why)) {
            result.error = CloudError::make(CloudError::Kind::Transport, 0, WriteFailure::message(m_file->fileName(), why));
        } else {
            result.filePath = QFileInfo(m_file->fileName()).absoluteFilePath();
        }
        m_file.reset();
    }
    // Still set only when the download failed after the file was opened; the temporary file is
    // dropped and the destination stays as it was.
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    finish(std::move(result));
}

void FileDownload::finish(Result result)
{
    if (m_result)
        return;
    if (result.error)
        qCInfo(lcCloud).noquote() << "download failed:" << result.error->message;
    // Stored before the callback runs, so isFinished() and result() already answer inside it. The
    // first result stands; later calls return above.
    m_result = result;
    if (m_finished)
        m_finished(result);
}
