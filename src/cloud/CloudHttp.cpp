#include "cloud/CloudHttp.h"

#include "cloud/NetworkErrorText.h"
#include "foundation/i18n/FormatText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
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

// The body of a request that must go out once. Qt's HTTP client sends a request again, up to
// three more times on fresh connections, when the server closes the connection before a
// reply begins, rewinding the body first. A server that read the body may already have acted
// on it (a record made, a password checked), so this body cannot be rewound: Qt then ends
// the request with ContentReSendError instead of sending it again. (Qt cannot follow a
// redirect that keeps the method with it either; sendExchange follows those itself.)
class SingleSendBody : public QIODevice
{
public:
    SingleSendBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_position + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = m_data.size() - m_position;
        if (left <= 0)
            return -1;
        const qint64 count = std::min(left, maxSize);
        std::copy_n(m_data.constData() + m_position, count, data);
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_data;
    qint64 m_position = 0;
};

// GET and HEAD send no body and may go out again harmlessly; everything else carries one.
bool sendsOnce(const QByteArray &method)
{
    return method != "GET" && method != "HEAD";
}

bool keepsMethod(int status)
{
    return status == 307 || status == 308;
}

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
    if (code == QNetworkReply::ContentReSendError)
        return CloudError::make(CloudError::Kind::Transport, code,
                                localizedFormat(QStringLiteral("%@：服务器没有应答就关闭了连接；请求没有重发，因为服务器可能已经收到"), {reply->url().toDisplayString(kShownUrlParts)}));
    const bool tls = code == QNetworkReply::SslHandshakeFailedError;
    return CloudError::make(tls ? CloudError::Kind::Tls : CloudError::Kind::Transport, code,
                            QStringLiteral("%1: %2").arg(reply->url().toDisplayString(kShownUrlParts),
                                                         networkErrorText(code, reply->errorString())));
}

// The errors Qt derives from an HTTP status alone: the exchange itself went through.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
            && error != QNetworkReply::ContentReSendError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
           || error == QNetworkReply::ProtocolInvalidOperationError;
}

void deliverLater(std::function<void(const HttpOutcome &)> done, HttpOutcome outcome)
{
    QTimer::singleShot(0, cloudNetworkAccessManager(),
                       [done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

void sendExchange(const HttpRequestSpec &spec, std::function<void(const HttpOutcome &)> done, QDeadlineTimer deadline,
                  int redirectsLeft)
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
    QNetworkReply *reply = nullptr;
    if (sendsOnce(spec.method)) {
        // Read as Qt sends it, never buffered by Qt (which could rewind its own copy).
        request.setHeader(QNetworkRequest::ContentLengthHeader, spec.body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new SingleSendBody(spec.body, nullptr);
        reply = cloudNetworkAccessManager()->sendCustomRequest(request, spec.method, body);
        body->setParent(reply);
    } else {
        reply = cloudNetworkAccessManager()->sendCustomRequest(request, spec.method, spec.body);
    }

    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));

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
                     [reply, timedOut, body, tooLarge, limit, spec, deadline, redirectsLeft, done = std::move(done)]() mutable {
        reply->deleteLater();
        HttpOutcome outcome;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!*timedOut && sendsOnce(spec.method) && keepsMethod(status.toInt()) && reply->hasRawHeader("Location")) {
            const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (redirectsLeft <= 0) {
                outcome.error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::TooManyRedirectsError,
                                                 localizedFormat(QStringLiteral("%@：重定向过多"), {reply->url().toDisplayString(kShownUrlParts)}));
            } else if (reply->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
                // The redirect policy's rule, which Qt applies to the redirects it follows.
                outcome.error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::InsecureRedirectError,
                                                 localizedFormat(QStringLiteral("%@：不安全的重定向"), {reply->url().toDisplayString(kShownUrlParts)}));
            } else {
                HttpRequestSpec next = spec;
                next.url = target;
                sendExchange(next, std::move(done), deadline, redirectsLeft - 1);
                return;
            }
            qCDebug(lcCloud) << "request failed:" << outcome.error->message;
            done(outcome);
            return;
        }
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

} // namespace

void sendHttp(const HttpRequestSpec &spec, std::function<void(const HttpOutcome &)> done)
{
    // The limit covers the whole exchange, redirects included.
    sendExchange(spec, std::move(done), QDeadlineTimer(cappedCloudTimeLimit(spec.timeoutMs)),
                 QNetworkRequest().maximumRedirectsAllowed());
}
