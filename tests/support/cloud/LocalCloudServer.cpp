/*
 * Answers HTTP requests on the loopback address with prepared responses and produces connection
 * faults on demand, driven by the event loop. A connection enters through accept(), readFrom()
 * collects bytes until one request is whole, answer() applies the faults that need no reply, and
 * send() writes the rest from a timer. An entry in m_buffers means that a request is awaited on
 * that socket; it is taken out while an answer is due and put back when the connection is kept.
 * Over HTTPS, stalling and cutting happen earlier, before accept() sees the socket.
 */
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

// An answer waiting for releaseHeld(). It owns copies of the request and response, since those in
// readFrom() and answer() are gone by then; the guarded socket pointer turns null if the client
// leaves.
struct LocalCloudServer::Held
{
    QPointer<QTcpSocket> socket;
    CloudServerRequest request;
    CloudServerResponse response;
};

namespace {

// Hands each connection to `divert` first; one it takes never reaches the TLS server.
class DivertingSslServer : public QSslServer
{
public:
    using QSslServer::QSslServer;
    // Returns true when it has taken over the descriptor, which the TLS server must then leave
    // alone.
    std::function<bool(qintptr)> divert;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (divert && divert(descriptor))
            return;
        QSslServer::incomingConnection(descriptor);
    }
};

} // namespace

CloudServerResponse CloudServerResponse::json(const QByteArray &body, int status)
{
    CloudServerResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// The body is HTML rather than JSON, so a client that does not follow the redirect gets something
// its JSON parser cannot read.
CloudServerResponse CloudServerResponse::redirect(int status, const QString &location)
{
    CloudServerResponse response;
    response.status = status;
    response.contentType = "text/html";
    response.body = "<html>moved</html>";
    response.location = location.toUtf8();
    return response;
}

// Has openssl write a self-signed pair into a temporary folder and loads both files into memory
// before the folder is deleted on return.
std::optional<TestCertificate> TestCertificate::make(QString *error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("the openssl tool is not installed");
        return std::nullopt;
    }
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess process;
    // -nodes leaves the key unencrypted, so it loads without a passphrase. The address has to be
    // in subjectAltName as an IP entry, because clients match the host they connect to against it.
    // The curve key type must agree with the QSsl::Ec used for loading below.
    process.start(tool, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                         QStringLiteral("-out"), certPath});
    // A tool that cannot start also makes waitForFinished() return false, so the exit code is
    // looked at only after a finished run.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl wrote no certificate");
        return std::nullopt;
    }
    TestCertificate made{QSslCertificate(certFile.readAll(), QSsl::Pem), QSslKey(keyFile.readAll(), QSsl::Ec)};
    if (made.certificate.isNull() || made.key.isNull()) {
        *error = QStringLiteral("the certificate made by openssl does not load");
        return std::nullopt;
    }
    return made;
}

// Changes the default of the whole process. Connections that already exist keep their old CA list,
// so this has to come before the client connects.
void TestCertificate::trust() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

LocalCloudServer::LocalCloudServer()
    : m_server(new QTcpServer(this))
{
}

LocalCloudServer::LocalCloudServer(const TestCertificate &certificate)
    : m_certificate(certificate)
{
    auto *server = new DivertingSslServer(this);
    // The staller is looked up for each connection, so it can be set after construction or even
    // after start().
    server->divert = [this](qintptr descriptor) {
        if (!m_staller || !m_staller())
            return false;
        // A plain socket adopts the descriptor, so no TLS code ever answers the client's hello.
        // Being a child of this server, it stays open until the server is destroyed.
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        m_stalled.append(socket);
        return true;
    };
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate.certificate);
    configuration.setPrivateKey(certificate.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    // A client that refuses the certificate ends the handshake; nothing to answer then.
    connect(server, &QSslServer::errorOccurred, server, [](QSslSocket *socket, QAbstractSocket::SocketError) {
        socket->abort();
    });
    // accept() gets HTTPS sockets only after the handshake, so the cut is made here. Such a
    // connection is counted in m_connectionsCut but not in m_connectionsAccepted.
    connect(server, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
        if (m_cutter && m_cutter()) {
            ++m_connectionsCut;
            socket->abort();
        }
    });
    m_server = server;
}

LocalCloudServer::~LocalCloudServer() = default;

bool LocalCloudServer::start()
{
    // CORVANE_TEST_SERVER_PORTS=<first port>: the servers of the run take the ports from there
    // on, one after another, instead of ones the system picks; a run over chosen ports shows
    // whether a suite assumes anything of its servers' addresses.
    static quint16 nextChosen = quint16(qEnvironmentVariableIntValue("CORVANE_TEST_SERVER_PORTS"));
    bool listening = false;
    // Shared by all servers of the process. With 40000 set, the first server tries 40000, then
    // 40001 if that is taken, and the next server goes on from there. An unset variable reads as 0
    // and skips the loop; the upper bound keeps the counter from wrapping round to 0.
    while (nextChosen != 0 && nextChosen < 65535 && !listening)
        listening = m_server->listen(QHostAddress::LocalHost, nextChosen++);
    // Port 0 lets the system choose, both when no port was asked for and when the chosen range is
    // used up.
    if (!listening && !m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    // QSslServer hands over a socket only once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return true;
}

std::unique_ptr<LocalCloudServer> LocalCloudServer::startTrustedHttps(QString *error)
{
    // Stays empty after a failure, so the next call tries again. Once made, it is added to the CA
    // list a single time, however many servers follow.
    static std::optional<TestCertificate> certificate;
    if (!certificate) {
        certificate = TestCertificate::make(error);
        if (!certificate)
            return nullptr;
        certificate->trust();
    }
    auto server = std::make_unique<LocalCloudServer>(*certificate);
    if (!server->start()) {
        *error = QStringLiteral("the local cloud server cannot listen on 127.0.0.1");
        return nullptr;
    }
    return server;
}

// Meaningful only after start(): until the server listens, its port is 0.
QString LocalCloudServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_certificate ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server->serverPort());
}

void LocalCloudServer::setResponse(const QString &path, const CloudServerResponse &response)
{
    m_responses.insert(path, response);
}

void LocalCloudServer::setConnectionCutter(std::function<bool()> cutter)
{
    m_cutter = std::move(cutter);
    // A connection cut during its handshake is still counted as pending until the handshake's
    // time-out: with the default bound the server would stop accepting for seconds.
    m_server->setMaxPendingConnections(1 << 20);
}

void LocalCloudServer::setHandler(std::function<std::optional<CloudServerResponse>(const CloudServerRequest &)> handler)
{
    m_handler = std::move(handler);
}

// Searches from the newest request back, comparing the path without its query.
std::optional<CloudServerRequest> LocalCloudServer::lastRequest(const QString &path) const
{
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
        if (it->path == path)
            return *it;
    }
    return std::nullopt;
}

void LocalCloudServer::accept(QTcpSocket *socket)
{
    socket->setParent(this);
    ++m_connectionsAccepted;
    // Over HTTPS the cut came before the handshake.
    if (!m_certificate && m_cutter && m_cutter()) {
        ++m_connectionsCut;
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Both maps are keyed by the socket's address, so entries must go with the socket; a later
    // socket at the same address would otherwise inherit them.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        m_answeredBefore.remove(socket);
        socket->deleteLater();
    });
    // Bytes that came in before readyRead was connected may raise no further signal, so they are
    // read now.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void LocalCloudServer::readFrom(QTcpSocket *socket)
{
    // No entry means an earlier request is still being answered. New bytes stay in the socket
    // until send() restores the entry and reads them.
    if (!m_buffers.contains(socket))
        return;
    // The first request on a connection is served as usual; the second finds the mark set by
    // send() and is dropped unread, so it never appears in m_requests.
    if (m_connectionUse == ConnectionUse::IdleCloseAtNextRequest && m_answeredBefore.value(socket)
        && socket->bytesAvailable() > 0) {
        ++m_droppedAtIdleClose;
        m_buffers.remove(socket);
        socket->abort();
        return;
    }
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // value() yields empty fields for a malformed request line instead of reading out of range.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    CloudServerRequest request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const QUrl target(QString::fromLatin1(request.target));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.header("content-length").toLongLong();
    // With the blank line found at 100 and a length of 20, the request is whole at 124 bytes;
    // until then the buffer waits for the next readyRead. A missing length counts as 0.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Ends the life of the reference `buffer`, so the body is copied out first. It must also
    // precede answer(), whose reply may put a fresh entry in.
    m_buffers.remove(socket);
    m_requests.append(request);
    answer(socket, request);
}

void LocalCloudServer::answer(QTcpSocket *socket, const CloudServerRequest &request)
{
    // Chosen before the arrival observer runs, so an answer that the observer sets applies from
    // the next request on.
    const CloudServerResponse response = responseFor(request);
    if (m_arrival)
        m_arrival(request);
    // The faults are tested in this order and the first one set wins. Stalled, reset and hung-up
    // requests never reach send(), so they neither count as in flight nor call the answer
    // observer.
    if (response.stall)
        return;
    if (response.closeWithoutReply) {
        socket->abort();
        return;
    }
    if (response.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    if (response.held) {
        m_held.append(std::make_shared<Held>(Held{QPointer<QTcpSocket>(socket), request, response}));
        return;
    }
    send(socket, request, response);
}

void LocalCloudServer::releaseHeld()
{
    // The list is emptied before anything is sent, so a request held from now on waits for the
    // next release.
    const QList<std::shared_ptr<Held>> held = std::exchange(m_held, {});
    for (const std::shared_ptr<Held> &one : held) {
        // A client that went away meanwhile is still counted as answered.
        send(one->socket.data(), one->request, one->response);
    }
}

void LocalCloudServer::closeHeldOpen()
{
    const QList<QPointer<QTcpSocket>> open = std::exchange(m_heldOpen, {});
    for (const QPointer<QTcpSocket> &socket : open) {
        if (socket)
            socket->disconnectFromHost();
    }
}

// Even a delay of 0 goes through the event loop, so the reply is written after the caller has
// returned. The timer therefore captures copies and a guarded socket, and it is dropped if the
// server is destroyed first.
void LocalCloudServer::send(QTcpSocket *socket, const CloudServerRequest &request, const CloudServerResponse &response)
{
    ++m_inFlight;
    m_peakInFlight = std::max(m_peakInFlight, m_inFlight);
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response, request] {
        // The count and the observer come before the socket check, so that a client that left
        // cannot keep m_inFlight raised.
        --m_inFlight;
        if (m_answered)
            m_answered(request);
        if (!guarded)
            return;
        // Always the full size, even for a cut answer: a 10-byte body with truncateTo 4 announces
        // 10 and sends 4, while fillTo 1000 announces 1000 and leaves 990 to fill().
        const qint64 length = std::max<qint64>(response.body.size(), response.fillTo);
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        if (!response.contentType.isEmpty())
            bytes += "Content-Type: " + response.contentType + "\r\n";
        if (!response.location.isEmpty())
            bytes += "Location: " + response.location + "\r\n";
        if (!response.noContentLength)
            bytes += "Content-Length: " + QByteArray::number(length) + "\r\n";
        const bool keep = m_connectionUse != ConnectionUse::OnePerRequest;
        bytes += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        bytes += response.truncateTo >= 0 ? response.body.left(response.truncateTo) : response.body;
        guarded->write(bytes);
        guarded->flush();
        if (length > response.body.size() && response.truncateTo < 0) {
            fill(guarded, length - response.body.size());
            return;
        }
        // Ready for the next request: the mark arms the idle close and the new entry lets
        // readFrom() work again. Bytes that arrived during the answer have already raised their
        // signal, so they are read here. A cut answer never gets this far, as its connection is
        // closed or held open below.
        if (keep && response.truncateTo < 0) {
            m_answeredBefore.insert(guarded, true);
            m_buffers.insert(guarded, QByteArray());
            if (guarded->bytesAvailable() > 0)
                readFrom(guarded);
            return;
        }
        if (response.holdOpen && response.truncateTo >= 0)
            m_heldOpen.append(guarded);
        else
            guarded->disconnectFromHost();
    });
}

void LocalCloudServer::fill(QTcpSocket *socket, qint64 bytes)
{
    // A few chunks queued at a time: the filler is never held whole, on either side.
    const qint64 kChunk = 256 * 1024;
    // Shared, because the connected copy of the lambda and the one called directly below must
    // count down the same number.
    auto remaining = std::make_shared<qint64>(bytes);
    QPointer<QTcpSocket> guarded(socket);
    const auto pump = [guarded, remaining, kChunk] {
        if (!guarded)
            return;
        // Tops up only while less than 512 KiB is queued, so the queue stays below 768 KiB. Each
        // bytesWritten calls this again until nothing remains.
        while (*remaining > 0 && guarded->bytesToWrite() < 2 * kChunk) {
            const qint64 chunk = std::min(*remaining, kChunk);
            guarded->write(QByteArray(chunk, 'f'));
            *remaining -= chunk;
        }
        // Closes only after the queued bytes have been written, so the client still receives the
        // full announced length.
        if (*remaining == 0)
            guarded->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, pump);
    pump();
}

// The handler comes first, then the answer set for the exact path, then the defaults. The login
// path has to be tested before the general "/api/" prefix, which would match it too and answer
// without a token.
CloudServerResponse LocalCloudServer::responseFor(const CloudServerRequest &request) const
{
    if (m_handler) {
        if (std::optional<CloudServerResponse> handled = m_handler(request))
            return *handled;
    }
    if (const auto it = m_responses.constFind(request.path); it != m_responses.constEnd())
        return *it;
    if (request.path == QLatin1String("/api/base/BaseAccount/login"))
        return CloudServerResponse::json(R"({"code":0,"data":{"token":"token-1"},"JSESSIONID":"session-1"})");
    if (request.path == QLatin1String("/apiLoginAction.do"))
        return CloudServerResponse::json(
            R"({"success":1,"JSESSIONID":"legacy-session","token":"legacy-token","user":{"id":7,"token":"user-token","username":"li"}})");
    if (request.path.startsWith(QLatin1String("/api/")))
        return CloudServerResponse::json(R"({"code":0,"data":{}})");
    return CloudServerResponse::json(R"({"code":404,"message":"no such path"})", 404);
}
