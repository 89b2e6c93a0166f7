#include "cloud/CloudHttp.h"

#include "cloud/NetworkErrorText.h"
#include "foundation/i18n/FormatText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcCloud, "corvane.cloud")

namespace {
int g_timeLimitCap = 0;
qint64 g_replyLimitCap = 0;
// Failure texts name the address without its query or user part: some interfaces carry the
// session token there, and these texts reach the log and the user.
constexpr QUrl::FormattingOptions kShownUrlParts = QUrl::RemoveQuery | QUrl::RemoveUserInfo;
} // namespace

QNetworkAccessManager *cloudNetworkAccessManager()
{
    // Owned by the application so it goes away before Qt Network is torn down.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects to another scheme would let an HTTPS request go on over plain HTTP.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

void setCloudTimeLimitCap(int ms)
{
    g_timeLimitCap = ms;
}

int cappedCloudTimeLimit(int ms)
{
    return g_timeLimitCap > 0 ? std::min(ms, g_timeLimitCap) : ms;
}

void setCloudReplyLimitCap(qint64 bytes)
{
    g_replyLimitCap = bytes;
}

bool isJsonContentType(const QByteArray &contentType)
{
    return contentType == "application/json" || contentType == "text/json" || contentType == "text/javascript";
}

namespace {

QByteArray mediaType(const QVariant &header)
{
    QByteArray value = header.toByteArray();
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon >= 0)
        value.truncate(semicolon);
    return value.trimmed().toLower();
}

CloudError errorOf(QNetworkReply *reply, bool timedOut)
{
    if (timedOut)
        return CloudError::make(CloudError::Kind::Timeout, QNetworkReply::TimeoutError,
                                localizedFormat(QStringLiteral("%@：在规定时间内没有应答"),
                                                {reply->url().toDisplayString(kShownUrlParts)}));
    const QNetworkReply::NetworkError code = reply->error();
    const bool tls = code == QNetworkReply::SslHandshakeFailedError;
    return CloudError::make(tls ? CloudError::Kind::Tls : CloudError::Kind::Transport, code,
                            QStringLiteral("%1: %2").arg(reply->url().toDisplayString(kShownUrlParts),
                                                         networkErrorText(code, reply->errorString())));
}

// The errors Qt derives from an HTTP status alone: the exchange itself went through.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
           || error == QNetworkReply::ProtocolInvalidOperationError;
}

void deliverLater(std::function<void(const HttpOutcome &)> done, HttpOutcome outcome)
{
    QTimer::singleShot(0, cloudNetworkAccessManager(),
                       [done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

} // namespace

void sendHttp(const HttpRequestSpec &spec, std::function<void(const HttpOutcome &)> done)
{
    const QString scheme = spec.url.scheme();
    if (!spec.url.isValid() || spec.url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        deliverLater(std::move(done),
                     {std::nullopt,
                      CloudError::make(CloudError::Kind::Transport, QNetworkReply::ProtocolUnknownError,
                                       localizedFormat(QStringLiteral("不是云端地址：“%@”"),
                                                       {spec.url.toDisplayString(kShownUrlParts)}))});
        return;
    }

    QNetworkRequest request(spec.url);
    for (const auto &[name, value] : spec.headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = cloudNetworkAccessManager()->sendCustomRequest(request, spec.method, spec.body);

    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(cappedCloudTimeLimit(spec.timeoutMs));

    // The body is taken as it arrives, so that a reply larger than it may be is stopped
    // before it is held whole.
    const qint64 limit = g_replyLimitCap > 0 ? std::min(spec.maxReplyBytes, g_replyLimitCap) : spec.maxReplyBytes;
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const auto refuse = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, body, tooLarge, refuse] {
        if (*tooLarge)
            return;
        *body += reply->read(limit + 1 - body->size());
        if (body->size() > limit)
            refuse();
    });

    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timedOut, body, tooLarge, limit, done = std::move(done)] {
        reply->deleteLater();
        HttpOutcome outcome;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status still carries a reply the caller may read; anything else
        // (no status, or the body cut short) is a failed exchange.
        const bool transportFailed = *timedOut || !status.isValid()
                                     || (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error()));
        if (!*tooLarge && !transportFailed) {
            *body += reply->readAll();
            *tooLarge = body->size() > limit;
        }
        if (*tooLarge) {
            body->clear();
            outcome.error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::OperationCanceledError,
                                             localizedFormat(QStringLiteral("%1$@：应答大于允许的%2$@字节"),
                                                             {reply->url().toDisplayString(kShownUrlParts), limit}));
            qCDebug(lcCloud) << "request failed:" << outcome.error->message;
        } else if (transportFailed) {
            outcome.error = errorOf(reply, *timedOut);
            qCDebug(lcCloud) << "request failed:" << outcome.error->message;
        } else {
            outcome.reply = HttpReply{status.toInt(), mediaType(reply->header(QNetworkRequest::ContentTypeHeader)),
                                      std::move(*body)};
        }
        done(outcome);
    });
}
