#pragma once

#include "cloud/CloudError.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The one network access manager of the cloud client. It lives on the main thread, where
// every request is started and every completion delivered.
QNetworkAccessManager *cloudNetworkAccessManager();

// A request for the cloud client's managers, over HTTP/1.1 only. Offered HTTP/2 over HTTPS,
// Qt sends to a server on one connection until the first handshake settles the protocol,
// queueing the other requests with their time limits running; and a handshake that stalls
// keeps that connection, with every request queued on it, past the end of the request that
// opened it: each request to that server then ran out of time unsent. Over HTTP/1.1 each
// request runs on a connection of its own, which ends with it.
QNetworkRequest cloudRequest(const QUrl &url);

// The most redirects one request follows, in sendHttp and in the downloads (each follows its
// own: RedirectRefusal::nextHop).
constexpr int kCloudMaxRedirects = 5;

// Ends a request from outside, for a wait the user may cancel: the exchange running is
// aborted, a request waiting unsent (in a pause before it goes out again, or for a connection
// of its own) ends at once, and nothing more goes out; the request ends once with a cancelled
// error ("…：已取消"). Main thread; a request sent after cancel() ends at once.
class HttpCancel
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The exchange running for the request (sendHttp's own use).
    void attach(QNetworkReply *reply);
    // What ends the request at once while it waits unsent, called by cancel() unless
    // sent(id) came first (sendHttp's own use); the id to give sent().
    quint64 whileUnsent(std::function<void()> end);
    void sent(quint64 id);

private:
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_running;
    quint64 m_lastWait = 0;
    QMap<quint64, std::function<void()>> m_waits;
};

struct HttpRequestSpec
{
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The whole exchange, from sending to the last byte, redirects and resends included; not
    // the waits for a connection of its own (whenCloudConnectionFree), where nothing is sent.
    int timeoutMs = 60000;
    // The most a reply body may bring. A reply announcing more is refused before its body is
    // read, one sending more is cut off once it passes the bound.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // Optional: ends the request on the user's word.
    std::shared_ptr<HttpCancel> cancel;

    static constexpr qint64 kDefaultMaxReplyBytes = qint64(32) * 1024 * 1024;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }
};

struct HttpReply
{
    int status = 0;
    QByteArray contentType; // the media type alone, lower case, without parameters
    QByteArray body;
};

// A reply arrived (any status) or the exchange failed: transport, time-out, TLS.
struct HttpOutcome
{
    std::optional<HttpReply> reply;
    std::optional<CloudError> error;
};

// Sends one request and calls done exactly once on the main thread, also when the request
// cannot be started (a URL that is not http or https, an empty host). A request that does
// not finish within its time limit is aborted and reported as a time-out. A request on the
// shared manager (GET, HEAD) first waits for a connection of its own (whenCloudConnectionFree,
// CloudConnectionUse::Single); one with a body goes on a connection of its own at once. TLS
// verification applies as configured for the process; it is never switched off here.
// Redirects are followed here, at most kCloudMaxRedirects, never from HTTPS to HTTP; to
// another server (scheme, host, port) without Authorization, cookies or token query items.
// A request with a body follows only 307 and 308 on the same server: any other redirect of
// it is a failure naming where the platform sent it.
void sendHttp(const HttpRequestSpec &spec, std::function<void(const HttpOutcome &)> done);

// True when reply ended because its connection was closed before a byte of the reply came.
bool closedBeforeReply(const QNetworkReply &reply);

// Whether a GET that ended closed before any byte of its reply (closedBeforeReply) goes out
// again. Qt fails every request waiting for a connection to a server when one connection to
// it is closed under a reply (a file cut short, a request closed unanswered), and over HTTPS
// also the request of a connection closed during its handshake; none of those left, so they
// go out again each time, and are not counted against anything while the server takes other
// requests: at a high rate of cuts a request waiting behind many files meets dozens of them,
// and a sync would otherwise fail records, and pages of its list, whose requests never
// reached the server. A failure after which some request to that server left or ended since
// this one last went out (the server is taking requests; a cut request pays with its own
// single resend) starts the count afresh. Failures with nothing of the server's in between
// (a server that closes every connection before a request can leave) go out again at once a
// few times, then after growing pauses (pauseMs); the kMostSilentTries-th in a row ends the
// request, saying so (neverLeftText), as does the request's time limit if it comes first. A
// request that left and was closed unanswered goes out once more: it changes nothing at the
// server, and a server closing at its idle time-out meets requests by chance. A request with
// a body never uses this: it may have been received.
class EarlyCloseResend
{
public:
    // A request that failed unsent with nothing of its server's in between goes out again at
    // once this many times in a row, then after a pause that doubles from the first, up to
    // the most; its kMostSilentTries-th such failure ends it. The user hears of a server that
    // takes no connection within a few seconds, and a server that drops a connection now and
    // then, or restarts, is waited for that long.
    static constexpr int kImmediateSilentResends = 3;
    static constexpr int kFirstSilentPauseMs = 250;
    static constexpr int kMostSilentPauseMs = 2000;
    static constexpr int kMostSilentTries = 8;

    // `silentLimitMs`: how long unsent failures with nothing of the server's in between may go
    // on before the request fails (shortened by the time-limit cap, setCloudTimeLimitCap).
    explicit EarlyCloseResend(int silentLimitMs);

    // Notes when the reply's request leaves (QNetworkReply::requestSent), and what its server
    // has taken from this client so far. Called on each reply as it is made, before the event
    // loop runs again.
    void watch(QNetworkReply *reply);
    // For a request that first waits for a connection of its own (whenCloudConnectionFree):
    // notes what its server has taken so far, before the wait. What the server takes while
    // the request waits shows, as it would while the request waited in Qt's own queue, that
    // the server takes requests; watch() then keeps this note.
    void waitsForConnection(const QUrl &url);
    // For a reply Qt never reports as sent (a custom request, which goes with an upload
    // device): taken to have left.
    void takeAsSent(QNetworkReply *reply);
    // Whether the request had left when `reply` ended (only for watched replies).
    static bool wasSent(const QNetworkReply &reply);

    // Whether the ended `reply` of this request is sent again; counts it when it is.
    bool allows(const QNetworkReply &reply);
    // After allows(): how long to wait before sending it again (0: at once).
    int pauseMs() const;
    // Whether the tries before the current one failed unsent, the server taking nothing of
    // this client's in between: a time limit that then ends a try still unsent ends a request
    // that never left.
    bool failingUnsent() const { return m_silentFailures > 0; }

    // For a watched reply that ended closed before it left: what the user is told (the
    // address without query or user part, and why).
    static std::optional<QString> neverLeftText(const QNetworkReply &reply);
    static QString neverLeftText(const QUrl &url);

private:
    int m_silentLimitMs;
    quint64 m_serverActivityAtAttempt = 0;
    std::optional<quint64> m_serverActivityBeforeWait;
    int m_silentFailures = 0; // in a row
    QDeadlineTimer m_silentUntil;
    bool m_resentAfterSending = false;
};

// Runs `then` on the main thread after a pause of `ms` before a request goes out again, unless
// `context` is gone by then. Tests hand the pauses to a clock of their own
// (setCloudPauseClock: it is given each pause and the call that ends it); none set, a timer.
void afterCloudPause(int ms, QObject *context, std::function<void()> then);
void setCloudPauseClock(std::function<void(int ms, std::function<void()> fire)> clock);

// Qt opens at most this many connections to one server (per manager, over HTTP/1.1) and
// keeps any further request in a queue of its own, where the request's time limit
// (QNetworkRequest::setTransferTimeout, or sendHttp's own) already runs: a request queued
// behind stalled ones would fail as if the server had sent nothing, though it never reached
// the server. So every request on cloudNetworkAccessManager() waits for a connection of its
// own in whenCloudConnectionFree, where no limit runs, and Qt is never handed more than it
// sends at once.
constexpr int kCloudConnectionsPerServer = 6;

// How a request waiting in whenCloudConnectionFree shares its server's connections.
enum class CloudConnectionUse {
    // One of the many requests of a bulk download (record files): they take all but one of
    // the connections, so that the other requests (a page of the list, a login, a file the
    // user asked for) never wait behind stalled files.
    Bulk,
    // Any other request: it may take every connection, and goes before bulk requests waiting.
    Single,
};

// Counts `reply`, a request on cloudNetworkAccessManager(), as taking a connection to its
// server (scheme, host, port) until it ends. Every request of that manager is counted, so
// that requests waiting in whenCloudConnectionFree see all that holds the server's
// connections; none lets Qt follow a redirect (to another server, uncounted): each hop is a
// request of its own, waiting for a connection at the server it goes to. Main thread.
void countCloudRequest(QNetworkReply *reply);
// The requests counted (countCloudRequest) as running to `url`'s server.
int cloudRequestsRunning(const QUrl &url);
// Runs `send` at once when a connection to `url`'s server is free for a request of that use
// and no earlier one of that use waits there, otherwise once enough of the running requests
// have ended, in the order asked; never once `context` is gone. A bulk request goes while
// fewer than kCloudConnectionsPerServer - 1 counted requests run there, any other while fewer
// than kCloudConnectionsPerServer do. `send` makes one counted request (cloudRequest) to that
// server, or none (when what it was for has ended).
void whenCloudConnectionFree(const QUrl &url, QObject *context, std::function<void()> send,
                             CloudConnectionUse use = CloudConnectionUse::Bulk);

// Shortens every request's time limit to at most `ms` (0: no cap), so that tests of the
// time limits need not wait a minute.
void setCloudTimeLimitCap(int ms);
// `ms`, shortened by that cap.
int cappedCloudTimeLimit(int ms);

// Lowers every request's reply bound to at most `bytes` (0: no cap), so that tests of the
// bound need not send 32 MB.
void setCloudReplyLimitCap(qint64 bytes);

// True for the JSON media types the platform's JSON replies carry.
bool isJsonContentType(const QByteArray &contentType);
