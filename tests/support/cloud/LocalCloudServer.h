#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// One request as the local cloud server received it.
struct CloudServerRequest
{
    QByteArray method;
    QByteArray target; // as sent in the request line
    QString path;      // without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body of a form-encoded request.
    QUrlQuery form() const { return QUrlQuery(QString::fromUtf8(body)); }
};

// What the server answers, with its fault knobs.
struct CloudServerResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{\"code\":0}";
    int delayMs = 0;           // wait before answering
    bool stall = false;        // read the request and never answer
    int truncateTo = -1;       // announce the whole body, send only this many bytes, close
    bool closeWithoutReply = false; // reset the connection as soon as the request is read
    bool hangUp = false;       // read the whole request, then close the connection in order, answering nothing
    bool holdOpen = false;     // with truncateTo: keep the connection open, sending nothing more (until closeHeldOpen())
    bool noContentLength = false; // announce no length: the body ends when the connection closes
    QByteArray location = {};  // sent as the Location header (with a 3xx status: a redirect)
    // A large body without holding it: `body` followed by filler bytes up to this size,
    // written as the connection takes them.
    qint64 fillTo = 0;
    bool held = false; // read the request and answer only at LocalCloudServer::releaseHeld()

    static CloudServerResponse json(const QByteArray &body, int status = 200);
    // A 3xx to `location` with the small HTML page a web server sends along.
    static CloudServerResponse redirect(int status, const QString &location);
};

Q_DECLARE_METATYPE(CloudServerResponse)

// A certificate and key for 127.0.0.1, made at test time with the openssl tool.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // Nothing (with the reason in `error`) when the tool is missing or fails.
    static std::optional<TestCertificate> make(QString *error);
    // Adds the certificate to the CA list the process verifies servers against.
    void trust() const;
};

// The cloud platform on 127.0.0.1, over HTTP or, with a certificate, HTTPS. It answers the
// platform's paths with a success by default; tests set an answer per path or a handler.
// Every connection carries one request and is closed after the answer, unless the test asks
// for kept-alive connections.
class LocalCloudServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<CloudServerResponse(const CloudServerRequest &)>;

    // What becomes of a connection once a request on it is answered.
    enum class ConnectionUse {
        OnePerRequest, // "Connection: close", closed after the answer
        KeepAlive,     // kept open for further requests, whatever the client asked
        // Kept open, but the server's idle time-out always strikes as the next request
        // arrives: the connection is closed with that request unread (and not counted). The
        // boundary a server with a keep-alive time-out meets by chance, met every time.
        IdleCloseAtNextRequest,
    };

    // Plain HTTP.
    LocalCloudServer();
    // HTTPS with the given certificate.
    explicit LocalCloudServer(const TestCertificate &certificate);
    ~LocalCloudServer() override;

    bool start();
    // An HTTPS server whose certificate, made once per run, the process trusts; nothing
    // (with the reason in `error`) when it cannot be made or started.
    static std::unique_ptr<LocalCloudServer> startTrustedHttps(QString *error);
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString baseUrl() const;
    QString url(const QString &path) const { return baseUrl() + path; }

    void setResponse(const QString &path, const CloudServerResponse &response);
    // Consulted before the per-path answers; return nothing to fall through.
    void setHandler(std::function<std::optional<CloudServerResponse>(const CloudServerRequest &)> handler);

    QList<CloudServerRequest> requests() const { return m_requests; }
    std::optional<CloudServerRequest> lastRequest(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Requests received and not yet answered, now and at most since the last reset.
    int inFlight() const { return m_inFlight; }
    int peakInFlight() const { return m_peakInFlight; }
    void resetPeakInFlight() { m_peakInFlight = m_inFlight; }
    void setConnectionUse(ConnectionUse use) { m_connectionUse = use; }
    // Connections accepted, and requests lost to the idle close, since the server started.
    int connectionsAccepted() const { return m_connectionsAccepted; }
    int requestsDroppedAtIdleClose() const { return m_droppedAtIdleClose; }
    // Answers every request held so far (CloudServerResponse::held), in the order they came.
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }
    // Connections kept open after a cut answer went out (holdOpen), and closing them in order.
    int heldOpenCount() const { return int(m_heldOpen.size()); }
    void closeHeldOpen();
    // A connection closed the moment it is accepted, before a byte of it is read (over HTTPS
    // before the handshake): the cut an overloaded server or a middlebox makes, whatever
    // request the connection would have carried. Asked once for each connection; nothing set:
    // none is cut.
    void setConnectionCutter(std::function<bool()> cutter);
    int connectionsCut() const { return m_connectionsCut; }
    // Over HTTPS, a connection whose handshake never ends: accepted and never read, the
    // client's hello left unanswered, until the server goes. Asked once for each connection;
    // nothing set: none is stalled.
    void setHandshakeStaller(std::function<bool()> staller) { m_staller = std::move(staller); }
    int connectionsStalled() const { return int(m_stalled.size()); }
    // Called as each request arrives, before it is answered.
    void setArrivalObserver(std::function<void(const CloudServerRequest &)> observer) { m_arrival = std::move(observer); }
    // Called as each answer goes out (also for a request whose client went away).
    void setAnswerObserver(std::function<void(const CloudServerRequest &)> observer) { m_answered = std::move(observer); }

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const CloudServerRequest &request);
    void send(QTcpSocket *socket, const CloudServerRequest &request, const CloudServerResponse &response);
    void fill(QTcpSocket *socket, qint64 bytes);
    CloudServerResponse responseFor(const CloudServerRequest &request) const;

    std::optional<TestCertificate> m_certificate;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, CloudServerResponse> m_responses;
    std::function<std::optional<CloudServerResponse>(const CloudServerRequest &)> m_handler;
    QList<CloudServerRequest> m_requests;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    ConnectionUse m_connectionUse = ConnectionUse::OnePerRequest;
    QHash<QTcpSocket *, bool> m_answeredBefore;
    int m_connectionsAccepted = 0;
    int m_droppedAtIdleClose = 0;
    std::function<bool()> m_cutter;
    int m_connectionsCut = 0;
    std::function<bool()> m_staller;
    QList<QTcpSocket *> m_stalled;
    std::function<void(const CloudServerRequest &)> m_arrival;
    std::function<void(const CloudServerRequest &)> m_answered;
    struct Held;
    QList<std::shared_ptr<Held>> m_held;
    QList<QPointer<QTcpSocket>> m_heldOpen;
};
