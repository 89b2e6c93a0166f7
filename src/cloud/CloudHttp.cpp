#include "cloud/CloudHttp.h"

#include "cloud/NetworkErrorText.h"
#include "cloud/RedirectRefusal.h"
#include "foundation/i18n/FormatText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QIODevice>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcCloud, "corvane.cloud")

namespace {
int g_timeLimitCap = 0;
qint64 g_replyLimitCap = 0;
// Set once the network is being ended: requests that end then start no others.
bool g_networkEnding = false;
// Failure texts name the address without its query or user part: some interfaces carry the
// session token there, and these texts reach the log and the user.
constexpr QUrl::FormattingOptions kShownUrlParts = QUrl::RemoveQuery | QUrl::RemoveUserInfo;
} // namespace

namespace {

// Every manager the cloud client made and has not deleted, in the order they were made.
QList<QPointer<QNetworkAccessManager>> &liveManagers()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

// Ends what is still running before the application object goes. Left to the application's
// own teardown, each manager would be deleted with its requests running: its replies deleted
// under a network thread still working for them (a request whose connection closes asks the
// main thread, and waits for it, whether its body can be sent again, while the main thread
// waits in the manager's destructor for that thread), and the managers of single requests,
// made after the shared one, deleted after it and the cookie jar it owns. Here every running
// reply is aborted first, with nothing of the program listening any more (the program is
// ending: no outcome is reported, and uploads stay in their queue file), so that its network
// thread is told to stop; then the replies and managers are deleted, the shared one last.
void endCloudNetwork()
{
    g_networkEnding = true;
    QList<QPointer<QNetworkAccessManager>> managers = std::exchange(liveManagers(), {});
    std::reverse(managers.begin(), managers.end());
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(managers)) {
        if (!manager)
            continue;
        const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies) {
            for (const auto &signal : {&QNetworkReply::finished, &QNetworkReply::metaDataChanged, &QNetworkReply::requestSent})
                QObject::disconnect(reply, signal, nullptr, nullptr);
            QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
            QObject::disconnect(reply, &QNetworkReply::errorOccurred, nullptr, nullptr);
            QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
            if (reply->isRunning())
                reply->abort();
        }
        // A blocking call a network thread made to a reply is released with the reply.
        qDeleteAll(replies);
        delete manager.data();
    }
}

QNetworkAccessManager *adopted(QNetworkAccessManager *manager)
{
    static const bool hooked = [] {
        qAddPostRoutine(endCloudNetwork);
        return true;
    }();
    Q_UNUSED(hooked);
    liveManagers().removeAll(nullptr);
    liveManagers().append(manager);
    return manager;
}

} // namespace

QNetworkAccessManager *cloudNetworkAccessManager()
{
    // Owned by the application, and ended before it goes (endCloudNetwork).
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = adopted(new QNetworkAccessManager(QCoreApplication::instance()));
        // Redirects to another scheme would let an HTTPS request go on over plain HTTP. No
        // request lets Qt follow its redirects (sendHttp and the downloads follow their own,
        // each hop waiting for a connection at its server); this stays as a floor.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

namespace {

// A manager for one request with a body, deleted with its reply, so that the request goes out
// on a connection of its own. On a kept-alive connection the server may close at its idle
// time-out just as the request leaves; it is then unknown whether it was received, so it
// cannot be sent again, and the request would fail for nothing. (Qt keeps a connection for
// reuse whatever the request's own Connection header says, so only a manager of its own
// keeps it from a reused one.) The cookies are the run's, as on the shared manager, which
// owns them and is ended last.
QNetworkAccessManager *singleRequestManager()
{
    QNetworkAccessManager *shared = cloudNetworkAccessManager();
    auto *manager = adopted(new QNetworkAccessManager(QCoreApplication::instance()));
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkCookieJar *cookies = shared->cookieJar();
    manager->setCookieJar(cookies);
    // setCookieJar adopts the jar; it stays with the shared manager.
    cookies->setParent(shared);
    return manager;
}

} // namespace

QNetworkRequest cloudRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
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

bool closedBeforeReply(const QNetworkReply &reply)
{
    return reply.error() == QNetworkReply::RemoteHostClosedError
           && !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

namespace {

const char *const kRequestSentProperty = "corvaneRequestSent";
const char *const kWatchedProperty = "corvaneRequestWatched";

// The connection Qt keeps for an address: one server, as its requests share connections.
QString serverOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + u'/' + url.host().toLower() + u'/' + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

// For each server, how often a request to it left or a request that had left ended: what
// shows that the server takes this client's requests. Main thread only, as the replies are.
QHash<QString, quint64> &serverActivity()
{
    static QHash<QString, quint64> activity;
    return activity;
}

void noteActivity(const QNetworkReply &reply)
{
    ++serverActivity()[serverOf(reply.url())];
}

// A request that left counts again when it ends, answered or not: a connection closed under
// it fails the requests waiting, and that cut is what their unsent failure owes to. The
// callers connect their own handlers after this one, so the count has moved before any of
// them reads it.
void countEnd(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (EarlyCloseResend::wasSent(*reply))
            noteActivity(*reply);
    });
}

} // namespace

namespace {

struct ConnectionWait
{
    QPointer<QObject> context;
    std::function<void()> send;
};

// The counted requests running to one server, and the requests waiting for room there.
struct ServerConnections
{
    int running = 0;
    QList<ConnectionWait> waiting;     // CloudConnectionUse::Single
    QList<ConnectionWait> bulkWaiting; // CloudConnectionUse::Bulk
    bool wakeQueued = false;
};

// By server (serverOf). Main thread only, as the replies are.
QHash<QString, ServerConnections> &serverConnections()
{
    static QHash<QString, ServerConnections> connections;
    return connections;
}

// A bulk request leaves one of Qt's connections to the others.
constexpr int kBulkConnectionsPerServer = kCloudConnectionsPerServer - 1;

bool hasRoom(const ServerConnections &connections, CloudConnectionUse use)
{
    return connections.running < (use == CloudConnectionUse::Bulk ? kBulkConnectionsPerServer : kCloudConnectionsPerServer);
}

void forgetIfIdle(const QString &server)
{
    const auto it = serverConnections().find(server);
    if (it != serverConnections().end() && it->running <= 0 && it->waiting.isEmpty() && it->bulkWaiting.isEmpty())
        serverConnections().erase(it);
}

// Sends the requests waiting for `server` while there is room for them: the others first,
// then the bulk ones.
void startWaiting(const QString &server)
{
    if (const auto it = serverConnections().find(server); it != serverConnections().end())
        it->wakeQueued = false;
    for (;;) {
        // Looked up again each time: a request sent is counted, which may move the entries.
        const auto it = serverConnections().find(server);
        if (it == serverConnections().end())
            break;
        ConnectionWait wait;
        if (!it->waiting.isEmpty() && hasRoom(*it, CloudConnectionUse::Single))
            wait = it->waiting.takeFirst();
        else if (it->waiting.isEmpty() && !it->bulkWaiting.isEmpty() && hasRoom(*it, CloudConnectionUse::Bulk))
            wait = it->bulkWaiting.takeFirst();
        else
            break;
        if (wait.context)
            wait.send();
    }
    forgetIfIdle(server);
}

// From the event loop: the ended request's own handlers run first, and the next requests do
// not start inside them.
void wakeLater(const QString &server)
{
    const auto it = serverConnections().find(server);
    if (it == serverConnections().end() || (it->waiting.isEmpty() && it->bulkWaiting.isEmpty()))
        return;
    if (g_networkEnding || it->wakeQueued || !QCoreApplication::instance())
        return;
    it->wakeQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [server] { startWaiting(server); });
}

void endCounted(const QString &server)
{
    const auto it = serverConnections().find(server);
    if (it == serverConnections().end())
        return;
    --it->running;
    if (it->waiting.isEmpty() && it->bulkWaiting.isEmpty()) {
        forgetIfIdle(server);
        return;
    }
    wakeLater(server);
}

} // namespace

void countCloudRequest(QNetworkReply *reply)
{
    const QString server = serverOf(reply->url());
    ++serverConnections()[server].running;
    auto counted = std::make_shared<bool>(true);
    const auto ended = [server, counted] {
        if (std::exchange(*counted, false))
            endCounted(server);
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, ended);
    // A reply deleted unfinished (the network ending) frees its connection too.
    QObject::connect(reply, &QObject::destroyed, ended);
}

int cloudRequestsRunning(const QUrl &url)
{
    const auto it = serverConnections().constFind(serverOf(url));
    return it == serverConnections().cend() ? 0 : it->running;
}

void whenCloudConnectionFree(const QUrl &url, QObject *context, std::function<void()> send, CloudConnectionUse use)
{
    const QString server = serverOf(url);
    ServerConnections &connections = serverConnections()[server];
    // A bulk request also lets every other one waiting go first.
    const bool queued = use == CloudConnectionUse::Bulk ? !connections.bulkWaiting.isEmpty() || !connections.waiting.isEmpty()
                                                        : !connections.waiting.isEmpty();
    if (queued || !hasRoom(connections, use)) {
        (use == CloudConnectionUse::Bulk ? connections.bulkWaiting : connections.waiting)
            .append({QPointer<QObject>(context), std::move(send)});
        return;
    }
    send();
    forgetIfIdle(server);
}

EarlyCloseResend::EarlyCloseResend(int silentLimitMs)
    : m_silentLimitMs(silentLimitMs)
{
}

void EarlyCloseResend::waitsForConnection(const QUrl &url)
{
    m_serverActivityBeforeWait = serverActivity().value(serverOf(url));
}

void EarlyCloseResend::watch(QNetworkReply *reply)
{
    m_serverActivityAtAttempt = std::exchange(m_serverActivityBeforeWait, std::nullopt)
                                    .value_or(serverActivity().value(serverOf(reply->url())));
    reply->setProperty(kWatchedProperty, true);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply] {
        reply->setProperty(kRequestSentProperty, true);
        noteActivity(*reply);
    });
    countEnd(reply);
}

void EarlyCloseResend::takeAsSent(QNetworkReply *reply)
{
    m_serverActivityAtAttempt = std::exchange(m_serverActivityBeforeWait, std::nullopt)
                                    .value_or(serverActivity().value(serverOf(reply->url())));
    reply->setProperty(kRequestSentProperty, true);
    countEnd(reply);
}

bool EarlyCloseResend::wasSent(const QNetworkReply &reply)
{
    return reply.property(kRequestSentProperty).toBool();
}

bool EarlyCloseResend::allows(const QNetworkReply &reply)
{
    if (!closedBeforeReply(reply))
        return false;
    if (!wasSent(reply)) {
        if (serverActivity().value(serverOf(reply.url())) != m_serverActivityAtAttempt) {
            m_silentFailures = 0;
            return true;
        }
        if (m_silentFailures == 0)
            m_silentUntil = QDeadlineTimer(cappedCloudTimeLimit(m_silentLimitMs));
        else if (m_silentUntil.hasExpired())
            return false;
        // This failure ends it: the server has refused it often enough, taking nothing else.
        if (m_silentFailures + 1 >= kMostSilentTries)
            return false;
        ++m_silentFailures;
        return true;
    }
    if (m_resentAfterSending)
        return false;
    m_resentAfterSending = true;
    return true;
}

int EarlyCloseResend::pauseMs() const
{
    if (m_silentFailures <= kImmediateSilentResends)
        return 0;
    const int doublings = std::min(m_silentFailures - kImmediateSilentResends - 1, 16);
    return std::min(kFirstSilentPauseMs << doublings, kMostSilentPauseMs);
}

namespace {
std::function<void(int, std::function<void()>)> &pauseClock()
{
    static std::function<void(int, std::function<void()>)> clock;
    return clock;
}
} // namespace

void setCloudPauseClock(std::function<void(int ms, std::function<void()> fire)> clock)
{
    pauseClock() = std::move(clock);
}

void afterCloudPause(int ms, QObject *context, std::function<void()> then)
{
    if (!pauseClock()) {
        QTimer::singleShot(ms, context, std::move(then));
        return;
    }
    QPointer<QObject> guard(context);
    pauseClock()(ms, [guard, then = std::move(then)] {
        if (guard)
            then();
    });
}

std::optional<QString> EarlyCloseResend::neverLeftText(const QNetworkReply &reply)
{
    if (!reply.property(kWatchedProperty).toBool() || !closedBeforeReply(reply) || wasSent(reply))
        return std::nullopt;
    return neverLeftText(reply.url());
}

QString EarlyCloseResend::neverLeftText(const QUrl &url)
{
    return localizedFormat(QStringLiteral("%@：请求没能发出：服务器一再在请求发出之前关闭连接，其间也没有接受本机的其他请求"),
                           {url.toDisplayString(kShownUrlParts)});
}

void HttpCancel::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_running && m_running->isRunning())
        m_running->abort();
    // Each ends its request, which may start another: taken one at a time.
    while (!m_waits.isEmpty())
        m_waits.take(m_waits.firstKey())();
}

quint64 HttpCancel::whileUnsent(std::function<void()> end)
{
    m_waits.insert(++m_lastWait, std::move(end));
    return m_lastWait;
}

void HttpCancel::sent(quint64 id)
{
    m_waits.remove(id);
}

void HttpCancel::attach(QNetworkReply *reply)
{
    m_running = reply;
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

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool keepsMethod(int status)
{
    return status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isCredentialHeader(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

bool isCredentialQueryName(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("token") || lower == QLatin1String("access_token")
           || lower == QLatin1String("jsessionid") || lower == QLatin1String("password") || lower == QLatin1String("psd");
}

// A request sent on to another server (scheme, host and port): without the credentials the
// platform gave us, which that server has no business seeing. Query items are dropped by
// name, and also wherever they repeat a value the request carried as a credential, so a
// token copied into the new address under another name does not travel either.
HttpRequestSpec withoutCredentials(const HttpRequestSpec &spec, const QUrl &from, const QUrl &target)
{
    QList<QByteArray> secrets;
    HttpRequestSpec next = spec;
    next.url = target;
    next.headers.clear();
    for (const auto &[name, value] : spec.headers) {
        if (!isCredentialHeader(name)) {
            next.headers.append(qMakePair(name, value));
            continue;
        }
        if (name.toLower() == "cookie") {
            for (const QByteArray &cookie : value.split(';')) {
                const qsizetype equals = cookie.indexOf('=');
                secrets.append(cookie.mid(equals + 1).trimmed());
            }
            continue;
        }
        const qsizetype space = value.indexOf(' ');
        secrets.append(space >= 0 ? value.mid(space + 1).trimmed() : value.trimmed());
    }
    for (const auto &[name, value] : QUrlQuery(from).queryItems(QUrl::FullyDecoded)) {
        if (isCredentialQueryName(name) && !value.isEmpty())
            secrets.append(value.toUtf8());
    }
    // Split by hand so that the items kept go on exactly as the server wrote them.
    QList<QByteArray> kept;
    for (const QByteArray &item : target.query(QUrl::FullyEncoded).toUtf8().split('&')) {
        const qsizetype equals = item.indexOf('=');
        const QString name = QUrl::fromPercentEncoding(equals >= 0 ? item.left(equals) : item);
        QByteArray value = equals >= 0 ? item.mid(equals + 1) : QByteArray();
        value = QByteArray::fromPercentEncoding(value.replace('+', ' '));
        if (item.isEmpty() || isCredentialQueryName(name) || (!value.isEmpty() && secrets.contains(value)))
            continue;
        kept.append(item);
    }
    next.url.setQuery(kept.isEmpty() ? QString() : QString::fromUtf8(kept.join('&')), QUrl::StrictMode);
    return next;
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
    if (const std::optional<QString> neverLeft = EarlyCloseResend::neverLeftText(*reply))
        return CloudError::make(CloudError::Kind::Transport, code, *neverLeft);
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

bool cancelled(const HttpRequestSpec &spec)
{
    return spec.cancel && spec.cancel->isCancelled();
}

CloudError cancelledError(const QUrl &url)
{
    return CloudError::make(CloudError::Kind::Transport, QNetworkReply::OperationCanceledError,
                            localizedFormat(QStringLiteral("%@：已取消"), {url.toDisplayString(kShownUrlParts)}));
}

void deliverLater(std::function<void(const HttpOutcome &)> done, HttpOutcome outcome)
{
    QTimer::singleShot(0, cloudNetworkAccessManager(),
                       [done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

using Done = std::function<void(const HttpOutcome &)>;

void startExchange(const HttpRequestSpec &spec, Done done, QDeadlineTimer deadline, int redirectsLeft,
                   EarlyCloseResend resend);

// The request's `done` while it waits unsent (for a connection, or in a pause before it goes
// out again): whichever comes first takes it, the wait's end or the user's cancel, which so
// ends the request at once.
struct Unsent
{
    Done done;
    quint64 wait = 0; // its HttpCancel's
};

std::shared_ptr<Unsent> holdUnsent(const HttpRequestSpec &spec, Done done)
{
    auto held = std::make_shared<Unsent>(Unsent{std::move(done)});
    if (spec.cancel) {
        held->wait = spec.cancel->whileUnsent([held, url = spec.url] {
            if (Done end = std::exchange(held->done, {})) {
                qCDebug(lcCloud) << "request cancelled unsent:" << url.toDisplayString(kShownUrlParts);
                end({std::nullopt, cancelledError(url)});
            }
        });
    }
    return held;
}

// The request's `done` as its wait ends; nothing when a cancel ended the request meanwhile.
Done takeUnsent(const HttpRequestSpec &spec, const std::shared_ptr<Unsent> &held)
{
    Done done = std::exchange(held->done, {});
    if (spec.cancel)
        spec.cancel->sent(held->wait);
    return done;
}

// `budgetMs`: what is left of the request's time limit, which runs only from the moment the
// request is handed to Qt. `resend`: how often this exchange already went out again after
// being closed before any reply.
void sendExchange(const HttpRequestSpec &spec, Done done, qint64 budgetMs, int redirectsLeft, EarlyCloseResend resend)
{
    if (cancelled(spec)) {
        deliverLater(std::move(done), {std::nullopt, cancelledError(spec.url)});
        return;
    }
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
    budgetMs = std::max<qint64>(0, budgetMs);
    // A request with a body goes on a connection of its own at once (singleRequestManager).
    if (sendsOnce(spec.method)) {
        startExchange(spec, std::move(done), QDeadlineTimer(budgetMs), redirectsLeft, std::move(resend));
        return;
    }
    resend.waitsForConnection(spec.url);
    const std::shared_ptr<Unsent> held = holdUnsent(spec, std::move(done));
    whenCloudConnectionFree(
        spec.url, cloudNetworkAccessManager(),
        [spec, held, budgetMs, redirectsLeft, resend]() mutable {
            if (Done done = takeUnsent(spec, held))
                startExchange(spec, std::move(done), QDeadlineTimer(budgetMs), redirectsLeft, std::move(resend));
        },
        CloudConnectionUse::Single);
}

void startExchange(const HttpRequestSpec &spec, Done done, QDeadlineTimer deadline, int redirectsLeft,
                   EarlyCloseResend resend)
{
    QNetworkRequest request = cloudRequest(spec.url);
    for (const auto &[name, value] : spec.headers)
        request.setRawHeader(name, value);
    // Qt would follow a redirect with every header of the request, Authorization included,
    // to whatever server it names, and turn a POST into a GET without its body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nullptr;
    if (sendsOnce(spec.method)) {
        // Read as Qt sends it, never buffered by Qt (which could rewind its own copy).
        request.setHeader(QNetworkRequest::ContentLengthHeader, spec.body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new SingleSendBody(spec.body, nullptr);
        QNetworkAccessManager *manager = singleRequestManager();
        reply = manager->sendCustomRequest(request, spec.method, body);
        body->setParent(reply);
        QObject::connect(reply, &QObject::destroyed, manager, &QObject::deleteLater);
    } else {
        QNetworkAccessManager *manager = cloudNetworkAccessManager();
        // A custom request goes out with an upload device, even an empty one, and Qt then never
        // says that it was sent (requestSent), which EarlyCloseResend needs.
        if (spec.method == "GET" && spec.body.isEmpty()) {
            reply = manager->get(request);
            resend.watch(reply);
        } else if (spec.method == "HEAD" && spec.body.isEmpty()) {
            reply = manager->head(request);
            resend.watch(reply);
        } else {
            reply = manager->sendCustomRequest(request, spec.method, spec.body);
            // Nothing will say whether it left: it is taken to have left, and goes out once more at most.
            resend.takeAsSent(reply);
        }
        countCloudRequest(reply);
    }

    if (spec.cancel)
        spec.cancel->attach(reply);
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
                     [reply, timedOut, body, tooLarge, limit, spec, deadline, redirectsLeft, resend, done = std::move(done)]() mutable {
        reply->deleteLater();
        HttpOutcome outcome;
        if (cancelled(spec)) {
            outcome.error = cancelledError(spec.url);
            qCDebug(lcCloud) << "request cancelled:" << spec.url.toDisplayString(kShownUrlParts);
            done(outcome);
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        if (!*timedOut && isRedirect(code) && reply->hasRawHeader("Location")) {
            const QUrl from = reply->url();
            const QUrl target = from.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            const bool otherServer = !sameOrigin(from, target);
            if (redirectsLeft <= 0) {
                outcome.error = RedirectRefusal::tooMany(from);
            } else if (from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
                outcome.error = RedirectRefusal::insecure(from, target);
            } else if (sendsOnce(spec.method) && (!keepsMethod(code) || otherServer)) {
                // A 301, 302 or 303 would have the request repeated as a GET without its body,
                // which is not the request the user made; a body (a login, an upload) never
                // goes to a server other than the one it was meant for.
                outcome.error = RedirectRefusal::withBody(from, target);
            } else {
                sendExchange(otherServer ? withoutCredentials(spec, from, target) : [&] {
                    HttpRequestSpec next = spec;
                    next.url = target;
                    return next;
                }(), std::move(done), deadline.remainingTime(), redirectsLeft - 1, EarlyCloseResend(int(deadline.remainingTime())));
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
        if (transportFailed && !*timedOut && !sendsOnce(spec.method) && resend.allows(*reply)) {
            qCDebug(lcCloud) << "sent again, closed before any reply" << (EarlyCloseResend::wasSent(*reply) ? "" : "(never sent)")
                             << reply->url().toDisplayString(kShownUrlParts);
            const int pause = resend.pauseMs();
            if (pause == 0) {
                sendExchange(spec, std::move(done), deadline.remainingTime(), redirectsLeft, resend);
                return;
            }
            const std::shared_ptr<Unsent> held = holdUnsent(spec, std::move(done));
            afterCloudPause(pause, cloudNetworkAccessManager(), [spec, held, deadline, redirectsLeft, resend]() mutable {
                // A cancel during the pause ended the request then.
                Done done = takeUnsent(spec, held);
                if (!done)
                    return;
                // The time limit ran out while it could not leave: that is what the user hears.
                if (deadline.hasExpired()) {
                    const CloudError error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::RemoteHostClosedError,
                                                              EarlyCloseResend::neverLeftText(spec.url));
                    qCDebug(lcCloud) << "request failed:" << error.message;
                    done({std::nullopt, error});
                    return;
                }
                sendExchange(spec, std::move(done), deadline.remainingTime(), redirectsLeft, resend);
            });
            return;
        }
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
        } else if (transportFailed && *timedOut && resend.failingUnsent() && !EarlyCloseResend::wasSent(*reply)) {
            outcome.error = CloudError::make(CloudError::Kind::Transport, QNetworkReply::RemoteHostClosedError,
                                             EarlyCloseResend::neverLeftText(spec.url));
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
    sendExchange(spec, std::move(done), cappedCloudTimeLimit(spec.timeoutMs), kCloudMaxRedirects,
                 EarlyCloseResend(spec.timeoutMs));
}
