#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/FileDownload.h"
#include "cloud/RecordFilesDownload.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "cloud/QVNet.h"
#include "cloud/ZAZENetwork.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"
#include "support/cloud/ClosingServer.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;


namespace {

struct Answer
{
    bool done = false;
    bool ok = false;
    QJsonValue reply;
    std::optional<CloudError> error;
};

// The requests that carry a body, each through the product's own entry point.
enum class BodyRequest { Post, Put, PostJson, PostJsonFormData, LegacyForm, LegacyLogin, ReportUpload, LegacyReportUpload };

// A small report for the requests that upload one; empty when it could not be written.
QString requestsReportFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4 report") < 0 || !file.flush())
        return {};
    return path;
}

} // namespace

Q_DECLARE_METATYPE(BodyRequest)

// The request layer against the local platform over HTTPS, with a certificate made for the
// run and trusted by the process as a CA would be.
class tst_CloudRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        std::optional<TestCertificate> certificate = TestCertificate::make(&error);
        QVERIFY2(certificate, qPrintable(error));
        certificate->trust();
        m_certificate = certificate;
        m_server = std::make_unique<LocalCloudServer>(*certificate);
        QVERIFY(m_server->start());
        QVERIFY(m_server->baseUrl().startsWith(u"https://"_s));
        setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
    }

    void init()
    {
        m_server->clearRequests();
        QVCloundUser::sharedClient()->setToken(QString());
    }

    // Get, POST and PUT want a 2xx JSON reply; POSTJSON wants JSON whatever the status.
    void replyAcceptance_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("truncateTo");
        QTest::addColumn<bool>("clientOk");
        QTest::addColumn<int>("clientKind");
        QTest::addColumn<bool>("postJsonOk");
        QTest::addColumn<int>("postJsonKind");

        const int none = -1;
        const int status = int(CloudError::Kind::HttpStatus);
        const int type = int(CloudError::Kind::ContentType);
        const int notJson = int(CloudError::Kind::NotJson);
        const int transport = int(CloudError::Kind::Transport);
        QTest::newRow("200 json object") << 200 << "application/json"_ba << R"({"code":0})"_ba << -1 << true << none
                                         << true << none;
        QTest::newRow("200 json with charset") << 200 << "application/json; charset=utf-8"_ba << R"([1,2])"_ba << -1
                                               << true << none << true << none;
        QTest::newRow("200 text/javascript") << 200 << "text/javascript"_ba << R"({"a":1})"_ba << -1 << true << none
                                             << true << none;
        QTest::newRow("200 json as html") << 200 << "text/html"_ba << R"({"code":0})"_ba << -1 << false << type
                                          << true << none;
        QTest::newRow("200 html page") << 200 << "text/html"_ba << "<html><body>hi</body></html>"_ba << -1 << false
                                       << type << false << notJson;
        QTest::newRow("200 empty json") << 200 << "application/json"_ba << ""_ba << -1 << false << notJson << false
                                        << notJson;
        QTest::newRow("200 invalid json") << 200 << "application/json"_ba << R"({"code":)"_ba << -1 << false
                                          << notJson << false << notJson;
        QTest::newRow("200 truncated") << 200 << "application/json"_ba << R"({"code":0,"data":"abcdef"})"_ba << 9
                                       << false << transport << false << transport;
        QTest::newRow("500 json") << 500 << "application/json"_ba << R"({"code":1})"_ba << -1 << false << status
                                  << true << none;
        QTest::newRow("404 html") << 404 << "text/html"_ba << "<html>missing</html>"_ba << -1 << false << status
                                  << false << notJson;
    }

    void replyAcceptance()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, truncateTo);
        QFETCH(bool, clientOk);
        QFETCH(int, clientKind);
        QFETCH(bool, postJsonOk);
        QFETCH(int, postJsonKind);

        CloudServerResponse response = CloudServerResponse::json(body, status);
        response.contentType = contentType;
        response.truncateTo = truncateTo;
        m_server->setResponse(u"/api/case"_s, response);

        Answer get = runGet(m_server->url(u"/api/case"_s), true);
        QCOMPARE(get.ok, clientOk);
        if (!clientOk)
            QCOMPARE(int(get.error->kind), clientKind);

        Answer put;
        QVNet::PUT(m_server->url(u"/api/case"_s), {{u"remark"_s, u"x"_s}},
                   [&](const QJsonValue &reply) { put = {true, true, reply, std::nullopt}; },
                   [&](const CloudError &error) { put = {true, false, QJsonValue(), error}; });
        QTRY_VERIFY_WITH_TIMEOUT(put.done, TestSupport::kPatienceMs);
        QCOMPARE(put.ok, clientOk);

        Answer post = runPostJson(m_server->url(u"/api/case"_s));
        QCOMPARE(post.ok, postJsonOk);
        if (postJsonOk) {
            const QJsonDocument sent = QJsonDocument::fromJson(body);
            QCOMPARE(post.reply, sent.isArray() ? QJsonValue(sent.array()) : QJsonValue(sent.object()));
        } else {
            QCOMPARE(int(post.error->kind), postJsonKind);
            if (postJsonKind == int(CloudError::Kind::NotJson)) {
                QCOMPARE(post.error->domain, u"localError"_s);
                QCOMPARE(post.error->code, 1000);
            }
        }
    }

    void failedExchangesEndInANamedError_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<int>("kind");
        CloudServerResponse stall;
        stall.stall = true;
        CloudServerResponse slow = CloudServerResponse::json(R"({"code":0})");
        slow.delayMs = 2 * TestSupport::kCloudTimeLimitMs;
        CloudServerResponse closed;
        closed.closeWithoutReply = true;
        QTest::newRow("stalled") << stall << int(CloudError::Kind::Timeout);
        QTest::newRow("answer after the limit") << slow << int(CloudError::Kind::Timeout);
        QTest::newRow("closed without reply") << closed << int(CloudError::Kind::Transport);
    }

    void failedExchangesEndInANamedError()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(int, kind);
        m_server->setResponse(u"/api/fault"_s, response);
        // Some interfaces carry the session token in the query: failure texts, which reach the
        // log and the user, name the address without it.
        const Answer get = runGet(m_server->url(u"/api/fault"_s), false, {{u"token"_s, u"secret-token-value"_s}});
        QVERIFY(!get.ok);
        QCOMPARE(int(get.error->kind), kind);
        QVERIFY2(get.error->message.contains(u"/api/fault"_s), qPrintable(get.error->message));
        QVERIFY2(!get.error->message.contains(u"secret-token-value"_s), qPrintable(get.error->message));
        const Answer post = runPostJson(m_server->url(u"/api/fault"_s));
        QVERIFY(!post.ok);
        QCOMPARE(int(post.error->kind), kind);
        QVERIFY(!post.error->message.isEmpty());
    }

    // A server that takes the request and closes without a word may have acted on it: the
    // request goes out once, never again behind the caller's back, and the caller hears of
    // the failure. (An upload sent four times is four records; a login sent four times is the
    // password sent four times.)
    void bodyGoesOutOnceWhenTheConnectionDrops_data()
    {
        QTest::addColumn<BodyRequest>("kind");
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("reset"); // the connection reset rather than closed in order
        QTest::newRow("POST") << BodyRequest::Post << true << false;
        QTest::newRow("PUT") << BodyRequest::Put << true << false;
        QTest::newRow("POSTJSON (login)") << BodyRequest::PostJson << true << false;
        QTest::newRow("POSTJSON over http") << BodyRequest::PostJson << false << false;
        QTest::newRow("POSTJSON, reset") << BodyRequest::PostJson << true << true;
        QTest::newRow("POSTJSONFORMDATA") << BodyRequest::PostJsonFormData << true << false;
        QTest::newRow("older interface form") << BodyRequest::LegacyForm << true << false;
        QTest::newRow("older interface login") << BodyRequest::LegacyLogin << true << false;
        QTest::newRow("report upload") << BodyRequest::ReportUpload << true << false;
        QTest::newRow("report upload over http") << BodyRequest::ReportUpload << false << false;
        QTest::newRow("report upload over http, reset") << BodyRequest::ReportUpload << false << true;
        QTest::newRow("older report upload") << BodyRequest::LegacyReportUpload << true << false;
    }
    void bodyGoesOutOnceWhenTheConnectionDrops()
    {
        QFETCH(BodyRequest, kind);
        QFETCH(bool, https);
        QFETCH(bool, reset);
        LocalCloudServer plain;
        LocalCloudServer *server = m_server.get();
        if (!https) {
            QVERIFY(plain.start());
            server = &plain;
        }
        server->setHandler([reset](const CloudServerRequest &) {
            CloudServerResponse dropped;
            dropped.closeWithoutReply = reset;
            dropped.hangUp = !reset;
            return std::optional<CloudServerResponse>(dropped);
        });
        const auto restore = qScopeGuard([this] {
            m_server->setHandler(nullptr);
            CloudHosts::shared().setPlatformSource({});
        });
        CloudHosts::shared().setPlatformSource([server] { return server->baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        QTemporaryDir files;
        const QString pdf = requestsReportFile(files);
        QVERIFY(!pdf.isEmpty());

        const std::optional<QString> failure = sendBody(kind, server->url(u"/api/drop"_s), pdf);
        QVERIFY(failure);
        // Every copy Qt would send again arrives before the client gives up, so the count is
        // complete once the failure is reported.
        QCOMPARE(server->requests().size(), 1);
        QVERIFY2(!failure->isEmpty(), "a dropped connection was reported as a success");
        QVERIFY2(failure->contains(u"关闭了连接"_s), qPrintable(*failure));
    }

    // A reply larger than a reply may be is refused as soon as that shows: at its announced
    // length, or once what arrived passes the bound, never after reading it whole.
    void oversizedRepliesAreRefused_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QByteArray big = "[";
        while (big.size() < 200000)
            big += "123456789,";
        big += "0]";
        const CloudServerResponse whole = CloudServerResponse::json(big);
        QTest::newRow("announced") << whole;
        CloudServerResponse announcedOnly = whole;
        announcedOnly.truncateTo = 100; // the rest would never come
        announcedOnly.holdOpen = true;
        QTest::newRow("announced, body never sent") << announcedOnly;
        CloudServerResponse unannounced = whole;
        unannounced.noContentLength = true;
        QTest::newRow("unannounced") << unannounced;
    }
    void oversizedRepliesAreRefused()
    {
        QFETCH(CloudServerResponse, response);
        setCloudReplyLimitCap(65536);
        const auto restore = qScopeGuard([] { setCloudReplyLimitCap(0); });
        m_server->setResponse(u"/api/big"_s, response);
        const Answer get = runGet(m_server->url(u"/api/big"_s), false);
        QVERIFY(!get.ok);
        QVERIFY2(get.error->message.contains(u"大于允许的"_s), qPrintable(get.error->message));
        const Answer post = runPostJson(m_server->url(u"/api/big"_s));
        QVERIFY(!post.ok);
        QVERIFY2(post.error->message.contains(u"大于允许的"_s), qPrintable(post.error->message));
        // Within the bound the same interface answers.
        m_server->setResponse(u"/api/big"_s, CloudServerResponse::json(R"({"code":0})"));
        QVERIFY(runGet(m_server->url(u"/api/big"_s), false).ok);
    }

    void bearerToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("needAuth");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("logged in") << u"abc"_s << true << "bearer abc"_ba;
        QTest::newRow("not asked for") << u"abc"_s << false << QByteArray();
        QTest::newRow("no token yet") << QString() << true << QByteArray();
    }

    void bearerToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, needAuth);
        QFETCH(QByteArray, authorization);
        QVCloundUser::sharedClient()->setToken(token);
        QVERIFY(runGet(m_server->url(u"/api/list"_s), needAuth, {{u"page"_s, 2}, {u"name"_s, u"a b&c"_s}}).ok);
        const std::optional<CloudServerRequest> request = m_server->lastRequest(u"/api/list"_s);
        QVERIFY(request);
        QCOMPARE(request->header("authorization"), authorization);
        QCOMPARE(request->query.queryItemValue(u"page"_s), u"2"_s);
        QCOMPARE(request->query.queryItemValue(u"name"_s, QUrl::FullyDecoded), u"a b&c"_s);
    }

    void postBodies()
    {
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        Answer post;
        QVNet::POST(m_server->url(u"/api/post"_s), {{u"n"_s, 5}},
                    [&](const QJsonValue &) { post = {true, true, {}, {}}; },
                    [&](const CloudError &error) { post = {true, false, {}, error}; });
        QTRY_VERIFY_WITH_TIMEOUT(post.done, TestSupport::kPatienceMs);
        QVERIFY(post.ok);
        std::optional<CloudServerRequest> request = m_server->lastRequest(u"/api/post"_s);
        QCOMPARE(request->header("content-type"), "application/json"_ba);
        QCOMPARE(request->header("authorization"), QByteArray());
        QCOMPARE(QJsonDocument::fromJson(request->body).object().value(u"n"_s).toInt(), 5);

        QVERIFY(runPostJson(m_server->url(u"/api/postjson"_s)).ok);
        request = m_server->lastRequest(u"/api/postjson"_s);
        QCOMPARE(request->header("accept"), "application/json;charset=utf-8"_ba);
        QCOMPARE(request->header("authorization"), QByteArray());
        QCOMPARE(QJsonDocument::fromJson(request->body).object().value(u"k"_s).toString(), u"v"_s);
    }

    // A redirect that keeps the method is a request the server asked for: the body goes
    // along to the new address (a body that may go out once must still follow it), but
    // never from HTTPS to a plain address.
    void redirectedPost_data()
    {
        QTest::addColumn<bool>("toPlainHttp");
        QTest::addColumn<int>("status");
        QTest::newRow("307 on the same server") << false << 307;
        QTest::newRow("308 on the same server") << false << 308;
        QTest::newRow("307 to plain http") << true << 307;
    }
    void redirectedPost()
    {
        QFETCH(bool, toPlainHttp);
        QFETCH(int, status);
        LocalCloudServer plain;
        QVERIFY(plain.start());
        m_server->setResponse(u"/api/moved"_s,
                              CloudServerResponse::redirect(status, (toPlainHttp ? plain : *m_server).url(u"/api/moved-here"_s)));
        const Answer post = runPostJson(m_server->url(u"/api/moved"_s));
        if (toPlainHttp) {
            QVERIFY(!post.ok);
            QVERIFY2(post.error->message.contains(u"不安全的重定向"_s), qPrintable(post.error->message));
            QVERIFY(plain.requests().isEmpty());
            return;
        }
        QVERIFY2(post.ok, post.error ? qPrintable(post.error->message) : "");
        const std::optional<CloudServerRequest> request = m_server->lastRequest(u"/api/moved-here"_s);
        QVERIFY(request);
        QCOMPARE(request->method, "POST"_ba);
        QCOMPARE(QJsonDocument::fromJson(request->body).object().value(u"k"_s).toString(), u"v"_s);
    }

    // A server that keeps redirecting gets a few requests, not fifty, whatever the method.
    void redirectLoopEndsAfterAFewRequests_data()
    {
        QTest::addColumn<bool>("get");
        QTest::addColumn<int>("status");
        QTest::newRow("GET, 302") << true << 302;
        QTest::newRow("GET, 301") << true << 301;
        QTest::newRow("GET, 307") << true << 307;
        QTest::newRow("POST, 307") << false << 307;
        QTest::newRow("POST, 308") << false << 308;
    }
    void redirectLoopEndsAfterAFewRequests()
    {
        QFETCH(bool, get);
        QFETCH(int, status);
        m_server->setResponse(u"/api/loop"_s, CloudServerResponse::redirect(status, m_server->url(u"/api/loop"_s)));
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        const Answer answer = get ? runGet(m_server->url(u"/api/loop"_s), true) : runPostJson(m_server->url(u"/api/loop"_s));
        QVERIFY(!answer.ok);
        QVERIFY2(answer.error->message.contains(u"重定向过多"_s), qPrintable(answer.error->message));
        QVERIFY2(m_server->requests().size() <= kCloudMaxRedirects + 1, qPrintable(QString::number(m_server->requests().size())));
    }

    // A redirect to another server (here: another port) takes no credentials along. A GET
    // goes there without the bearer header and the token in its address; a request with a
    // body (a login, an upload) does not go there at all, and the failure names where it was
    // sent.
    void redirectToAnotherServerCarriesNoCredentials_data()
    {
        QTest::addColumn<bool>("get");
        QTest::addColumn<BodyRequest>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("GET, 302") << true << BodyRequest::Post << 302;
        QTest::newRow("GET, 307") << true << BodyRequest::Post << 307;
        QTest::newRow("POST, 307") << false << BodyRequest::Post << 307;
        QTest::newRow("PUT, 308") << false << BodyRequest::Put << 308;
        QTest::newRow("POSTJSON (login), 307") << false << BodyRequest::PostJson << 307;
        QTest::newRow("report upload, 307") << false << BodyRequest::ReportUpload << 307;
        QTest::newRow("older login, 308") << false << BodyRequest::LegacyLogin << 308;
    }
    void redirectToAnotherServerCarriesNoCredentials()
    {
        QFETCH(bool, get);
        QFETCH(BodyRequest, kind);
        QFETCH(int, status);
        QString error;
        std::unique_ptr<LocalCloudServer> other = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(other, qPrintable(error));
        LocalCloudServer *target = other.get();
        m_server->setHandler([target, status](const CloudServerRequest &request) {
            // The token under its own name and copied under another.
            return std::optional<CloudServerResponse>(
                CloudServerResponse::redirect(status, target->url(request.path + u"?token=tok-9&page=2&sid=tok-9"_s)));
        });
        const auto restore = qScopeGuard([this] {
            m_server->setHandler(nullptr);
            CloudHosts::shared().setPlatformSource({});
        });
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"tok-9"_s);

        if (get) {
            const Answer answer = runGet(m_server->url(u"/api/list"_s), true);
            QVERIFY2(answer.ok, answer.error ? qPrintable(answer.error->message) : "");
            QCOMPARE(other->requests().size(), 1);
            const CloudServerRequest arrived = other->requests().constFirst();
            QCOMPARE(arrived.path, u"/api/list"_s);
            QCOMPARE(arrived.header("authorization"), QByteArray());
            QCOMPARE(arrived.header("cookie"), QByteArray());
            QVERIFY2(!arrived.target.contains("tok-9"), arrived.target.constData());
            QCOMPARE(arrived.query.queryItemValue(u"page"_s), u"2"_s);
            return;
        }
        QTemporaryDir files;
        const QString pdf = requestsReportFile(files);
        QVERIFY(!pdf.isEmpty());
        const std::optional<QString> failure = sendBody(kind, m_server->url(u"/api/moved"_s), pdf);
        QVERIFY(failure);
        QVERIFY2(!failure->isEmpty(), "a redirected request was reported as a success");
        QVERIFY2(failure->contains(u"重定向到了"_s) && failure->contains(other->baseUrl()), qPrintable(*failure));
        QVERIFY2(!failure->contains(u"tok-9"_s), qPrintable(*failure));
        QCOMPARE(other->requests().size(), 0);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A request with a body that meets a 301, 302 or 303 is not sent again as a GET without
    // its body (a login would then read as refused): the failure says where it was sent.
    void redirectedBodyIsNotResentAsGet_data()
    {
        QTest::addColumn<BodyRequest>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("POSTJSON (login), 301") << BodyRequest::PostJson << 301;
        QTest::newRow("POSTJSON (login), 302") << BodyRequest::PostJson << 302;
        QTest::newRow("POST, 303") << BodyRequest::Post << 303;
        QTest::newRow("PUT, 302") << BodyRequest::Put << 302;
        QTest::newRow("older login, 302") << BodyRequest::LegacyLogin << 302;
        QTest::newRow("older interface form, 301") << BodyRequest::LegacyForm << 301;
        QTest::newRow("report upload, 302") << BodyRequest::ReportUpload << 302;
    }
    void redirectedBodyIsNotResentAsGet()
    {
        QFETCH(BodyRequest, kind);
        QFETCH(int, status);
        m_server->setHandler([this, status](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == u"/api/moved-here")
                return CloudServerResponse::json(R"({"code":0,"success":1,"data":{}})");
            return CloudServerResponse::redirect(status, m_server->url(u"/api/moved-here"_s));
        });
        const auto restore = qScopeGuard([this] {
            m_server->setHandler(nullptr);
            CloudHosts::shared().setPlatformSource({});
        });
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        QTemporaryDir files;
        const QString pdf = requestsReportFile(files);
        QVERIFY(!pdf.isEmpty());
        const std::optional<QString> failure = sendBody(kind, m_server->url(u"/api/moved"_s), pdf);
        QVERIFY(failure);
        QVERIFY2(!failure->isEmpty(), "a redirected request was reported as a success");
        QVERIFY2(failure->contains(u"重定向到了"_s) && failure->contains(m_server->url(u"/api/moved-here"_s)),
                 qPrintable(*failure));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->lastRequest(u"/api/moved-here"_s));
    }

    // The platform closes a kept-alive connection at its idle time-out just as a request
    // with a body goes out on it: the request must not be lost (or sent twice). Here every
    // request on a connection after its first meets that close, so a body that goes out on
    // a reused connection fails every time.
    void bodiesAtTheIdleBoundaryArriveOnce_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("getBefore"); // a GET before each request, else only bodies
        QTest::addColumn<BodyRequest>("kind");
        QTest::newRow("POST after POST") << true << false << BodyRequest::PostJson;
        QTest::newRow("POST after GET") << true << true << BodyRequest::PostJson;
        QTest::newRow("PUT after GET") << true << true << BodyRequest::Put;
        QTest::newRow("older form after GET") << true << true << BodyRequest::LegacyForm;
        QTest::newRow("POST after POST over http") << false << false << BodyRequest::Post;
        QTest::newRow("POST after GET over http") << false << true << BodyRequest::Post;
    }
    void bodiesAtTheIdleBoundaryArriveOnce()
    {
        QFETCH(bool, https);
        QFETCH(bool, getBefore);
        QFETCH(BodyRequest, kind);
        LocalCloudServer plain;
        LocalCloudServer *server = m_server.get();
        if (!https) {
            QVERIFY(plain.start());
            server = &plain;
        }
        server->setConnectionUse(LocalCloudServer::ConnectionUse::IdleCloseAtNextRequest);
        const auto restore = qScopeGuard([server] { server->setConnectionUse(LocalCloudServer::ConnectionUse::OnePerRequest); });
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        constexpr int kRounds = 4;
        for (int round = 0; round < kRounds; ++round) {
            if (getBefore)
                QVERIFY(runGet(server->url(u"/api/list"_s), true).ok);
            const std::optional<QString> failure = sendBody(kind, server->url(u"/api/body"_s), QString());
            QVERIFY(failure);
            QVERIFY2(failure->isEmpty(), qPrintable(u"round %1: %2"_s.arg(round).arg(*failure)));
        }
        qsizetype bodies = 0;
        for (const CloudServerRequest &request : server->requests())
            bodies += request.path == u"/api/body";
        QCOMPARE(bodies, qsizetype(kRounds));
    }

    // A download the server keeps redirecting, or sends to a plain address, says so (and
    // where), not "status 302", and stores nothing.
    void redirectedDownloadsSayWhatHappened_data()
    {
        QTest::addColumn<bool>("recordFile"); // else a plain file download
        QTest::addColumn<bool>("toPlainHttp"); // else a loop
        QTest::newRow("file download in a loop") << false << false;
        QTest::newRow("file download to plain http") << false << true;
        QTest::newRow("record file in a loop") << true << false;
        QTest::newRow("record file to plain http") << true << true;
    }
    void redirectedDownloadsSayWhatHappened()
    {
        QFETCH(bool, recordFile);
        QFETCH(bool, toPlainHttp);
        LocalCloudServer plain;
        QVERIFY(plain.start());
        const QString target = toPlainHttp ? plain.url(u"/files/report.pdf"_s) : m_server->url(u"/files/report.pdf"_s);
        m_server->setResponse(u"/files/report.pdf"_s, CloudServerResponse::redirect(302, target));
        const QString url = m_server->url(u"/files/report.pdf"_s);
        QTemporaryDir folder;
        std::optional<CloudError> failure;
        bool ended = false;
        std::unique_ptr<FileDownload> file;
        std::unique_ptr<RecordFilesDownload> record;
        if (recordFile) {
            FileListItem item;
            item.fileUrl = url;
            item.fileName = u"report.pdf"_s;
            record = std::make_unique<RecordFilesDownload>(QList<FileListItem>{item}, u"redirected record"_s);
            record->setFinishedCallback([&](const RecordFilesDownload::Result &result) {
                ended = true;
                failure = result.error;
            });
            record->start();
        } else {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            file = std::make_unique<FileDownload>(QUrl(url), rules);
            file->setFinishedCallback([&](const FileDownload::Result &result) {
                ended = true;
                failure = result.error;
            });
            file->start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended, TestSupport::kPatienceMs);
        QVERIFY(failure);
        QCOMPARE(int(failure->kind), int(CloudError::Kind::Redirected));
        QVERIFY2(failure->message.contains(toPlainHttp ? u"不安全的重定向"_s : u"重定向过多"_s), qPrintable(failure->message));
        // The status is not named; the addresses are, and their ports may hold any digits.
        QString withoutAddresses = failure->message;
        withoutAddresses.remove(m_server->baseUrl()).remove(plain.baseUrl());
        QVERIFY2(!withoutAddresses.contains(u"302"_s), qPrintable(failure->message));
        if (toPlainHttp)
            QVERIFY2(failure->message.contains(target), qPrintable(failure->message));
        QVERIFY(plain.requests().isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    // Qt fails every request waiting for a connection to a server when a connection to it
    // is closed under a reply: here a reply cut short while five others are held, so the
    // request under test waits. It never reached the server, and goes out once more. (With
    // the held replies the cut comes while it waits, every time.)
    void queuedGetOutlivesACutReply_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("platform GET") << u"get"_s;
        QTest::newRow("older interface GET") << u"legacy"_s;
        QTest::newRow("file download") << u"file"_s;
    }
    void queuedGetOutlivesACutReply()
    {
        QFETCH(QString, kind);
        // Over plain HTTP Qt opens all its connections at once; over HTTPS it opens one until
        // the server's protocol is known, which blurs the moment the cut comes.
        LocalCloudServer plain;
        QVERIFY(plain.start());
        LocalCloudServer *server = &plain;
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0,"data":{}})");
        held.held = true;
        server->setResponse(u"/api/held"_s, held);
        CloudServerResponse cut = CloudServerResponse::json(QByteArray(1000, ' '));
        cut.truncateTo = 10;
        cut.holdOpen = true;
        server->setResponse(u"/api/cut"_s, cut);
        server->setResponse(u"/api/wanted"_s, CloudServerResponse::json(R"({"code":0,"data":{}})"));
        const auto restore = qScopeGuard([server] { server->releaseHeld(); });
        QVCloundUser::sharedClient()->setToken(u"t"_s);

        // The cut and held requests go the way the request under test goes, so that they are
        // handed to Qt's connections before it.
        QTemporaryDir folder;
        int ended = 0;
        bool cutEnded = false;
        std::vector<std::unique_ptr<FileDownload>> files;
        const auto sendBeside = [&](const QString &path, std::function<void()> end) {
            if (kind != u"file") {
                HttpRequestSpec spec;
                spec.url = QUrl(server->url(path));
                sendHttp(spec, [end](const HttpOutcome &) { end(); });
                return;
            }
            FileDownload::Rules rules;
            rules.folder = folder.path();
            files.push_back(std::make_unique<FileDownload>(QUrl(server->url(path)), rules));
            files.back()->setFinishedCallback([end](const FileDownload::Result &) { end(); });
            files.back()->start();
        };
        sendBeside(u"/api/cut"_s, [&] { cutEnded = true; });
        for (int i = 0; i < 5; ++i)
            sendBeside(u"/api/held"_s, [&] { ++ended; });
        std::optional<QString> failure; // empty when the request under test succeeded
        const QString wanted = server->url(u"/api/wanted"_s);
        std::unique_ptr<FileDownload> download;
        if (kind == u"get") {
            QVNet::Get(wanted, {}, true, [&](const QJsonValue &) { failure = QString(); },
                       [&](const CloudError &error) { failure = error.message; });
        } else if (kind == u"legacy") {
            ZAZENetwork::networkGETRequestWithUrl(wanted, {}, [&](bool ok, const QJsonValue &, const std::optional<CloudError> &error) {
                failure = ok ? QString() : error.value_or(CloudError()).message;
            });
        } else {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            download = std::make_unique<FileDownload>(QUrl(wanted), rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(server->heldCount(), 5, TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(server->heldOpenCount(), 1, TestSupport::kPatienceMs);
        server->closeHeldOpen();
        QTRY_VERIFY_WITH_TIMEOUT(cutEnded, TestSupport::kPatienceMs);
        server->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(failure->isEmpty(), qPrintable(*failure));
        qsizetype arrived = 0;
        for (const CloudServerRequest &request : server->requests())
            arrived += request.path == u"/api/wanted";
        QCOMPARE(arrived, qsizetype(1));
        QTRY_COMPARE_WITH_TIMEOUT(ended, 5, TestSupport::kPatienceMs);
    }

    // Sixty cuts in a row while the request under test waits for a connection: thirty GETs
    // ahead of it, each closed unanswered every time it goes out (twice: Qt's own tries, then
    // the client's one resend), while five held replies keep the other connections. Each cut
    // fails it inside Qt, unsent; it goes out again every time, and arrives once the
    // connections are free.
    void queuedRequestOutlivesManyCuts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("platform GET") << u"get"_s;
        QTest::newRow("file download") << u"file"_s;
        QTest::newRow("record file") << u"record"_s;
    }
    void queuedRequestOutlivesManyCuts()
    {
        QFETCH(QString, kind);
        constexpr int kCutRequests = 30;
        LocalCloudServer plain;
        QVERIFY(plain.start());
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0,"data":{}})");
        held.held = true;
        plain.setResponse(u"/api/held"_s, held);
        CloudServerResponse wanted = CloudServerResponse::json(R"({"code":0,"data":{}})");
        wanted.contentType = "application/octet-stream";
        wanted.body = "%PDF-1.4 wanted";
        if (kind == u"get")
            wanted = CloudServerResponse::json(R"({"code":0,"data":{}})");
        plain.setResponse(u"/api/wanted"_s, wanted);
        plain.setHandler([](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (!request.path.startsWith(u"/api/cut/"_s))
                return std::nullopt;
            CloudServerResponse cut;
            cut.hangUp = request.path.section(u'/', 3, 3).toInt() % 2 == 0;
            cut.closeWithoutReply = !cut.hangUp;
            return cut;
        });
        const auto restore = qScopeGuard([&plain] { plain.releaseHeld(); });
        int heldEnded = 0;
        for (int i = 0; i < 5; ++i) {
            HttpRequestSpec spec;
            spec.url = QUrl(plain.url(u"/api/held"_s));
            sendHttp(spec, [&](const HttpOutcome &) { ++heldEnded; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(plain.heldCount(), 5, TestSupport::kPatienceMs);
        int cutEnded = 0;
        for (int i = 0; i < kCutRequests; ++i) {
            HttpRequestSpec spec;
            spec.url = QUrl(plain.url(u"/api/cut/%1"_s.arg(i)));
            sendHttp(spec, [&](const HttpOutcome &) { ++cutEnded; });
        }
        std::optional<QString> failure; // empty when the request under test succeeded
        const QString url = plain.url(u"/api/wanted"_s);
        QTemporaryDir folder;
        std::unique_ptr<FileDownload> download;
        std::unique_ptr<RecordFilesDownload> record;
        if (kind == u"get") {
            QVNet::Get(url, {}, false, [&](const QJsonValue &) { failure = QString(); },
                       [&](const CloudError &error) { failure = error.message; });
        } else if (kind == u"file") {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            download = std::make_unique<FileDownload>(QUrl(url), rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        } else {
            FileListItem item;
            item.fileUrl = url;
            item.fileName = u"wanted.pdf"_s;
            record = std::make_unique<RecordFilesDownload>(QList<FileListItem>{item}, u"many cuts"_s);
            record->setFinishedCallback([&](const RecordFilesDownload::Result &result) {
                failure = result.error ? result.error->message : QString();
            });
            record->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(cutEnded, kCutRequests, TestSupport::kPatienceMs);
        plain.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(failure->isEmpty(), qPrintable(*failure));
        qsizetype arrived = 0;
        for (const CloudServerRequest &request : plain.requests())
            arrived += request.path == u"/api/wanted";
        QCOMPARE(arrived, qsizetype(1));
        QTRY_COMPARE_WITH_TIMEOUT(heldEnded, 5, TestSupport::kPatienceMs);
        if (record)
            QFile::remove(RecordFilesDownload::folderFor(u"many cuts"_s) + u"/wanted.pdf"_s);
    }

    // A server that closes every connection before a request can go out on it (here over
    // HTTPS, the handshake cut): nothing leaves, so nothing pays for going out again. The
    // request goes out again a few times at once, then after growing pauses (on the test's
    // clock), and the few tries in a row end it, saying why and naming the address, long
    // before its time limit (a minute for the platform's requests, the idle time-out for
    // files).
    void serverTakingNoRequestEnds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("platform GET") << u"get"_s;
        QTest::newRow("file download") << u"file"_s;
        QTest::newRow("record file") << u"record"_s;
    }
    void serverTakingNoRequestEnds()
    {
        QFETCH(QString, kind);
        ClosingServer closing;
        QVERIFY(closing.listen());
        const QString url = closing.httpsUrl(u"/api/nothing.pdf"_s);
        // No time limit shorter than the program's own: the tries alone end it.
        setCloudTimeLimitCap(0);
        QList<int> pauses;
        setCloudPauseClock([&pauses](int ms, std::function<void()> fire) {
            pauses.append(ms);
            QTimer::singleShot(0, std::move(fire));
        });
        const auto restore = qScopeGuard([] {
            setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
            setCloudPauseClock({});
        });
        std::optional<QString> failure;
        QTemporaryDir folder;
        std::unique_ptr<FileDownload> download;
        std::unique_ptr<RecordFilesDownload> record;
        if (kind == u"get") {
            QVNet::Get(url, {}, false, [&](const QJsonValue &) { failure = QString(); },
                       [&](const CloudError &error) { failure = error.message; });
        } else if (kind == u"file") {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            download = std::make_unique<FileDownload>(QUrl(url), rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        } else {
            FileListItem item;
            item.fileUrl = url;
            item.fileName = u"nothing.pdf"_s;
            record = std::make_unique<RecordFilesDownload>(QList<FileListItem>{item}, u"taken nowhere"_s);
            record->setFinishedCallback([&](const RecordFilesDownload::Result &result) {
                failure = result.error ? result.error->message : QString();
            });
            record->start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(failure->contains(u"请求没能发出"_s), qPrintable(*failure));
        QVERIFY2(failure->startsWith(url), qPrintable(*failure));
        // A few tries, the first ones at once, and a few seconds of pauses on the clock.
        const int paused = std::accumulate(pauses.cbegin(), pauses.cend(), 0);
        QVERIFY2(closing.connections() >= 3 && closing.connections() <= 10, qPrintable(u"%1 connections"_s.arg(closing.connections())));
        QVERIFY2(paused <= 5000, qPrintable(u"%1 ms of pauses"_s.arg(paused)));
        QVERIFY(pauses.size() < closing.connections());
    }

    // Cancel pressed while a request waits unsent ends it at once, with nothing more sent:
    // in a pause before it goes out again to a host that closes every connection before TLS,
    // or while it waits for a connection the server's held requests keep.
    void cancelEndsAnUnsentRequestAtOnce_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("pause before going out again") << u"pause"_s;
        QTest::newRow("waiting for a connection") << u"connection"_s;
    }
    void cancelEndsAnUnsentRequestAtOnce()
    {
        QFETCH(QString, wait);
        ClosingServer closing;
        QVERIFY(closing.listen());
        LocalCloudServer plain;
        QVERIFY(plain.start());
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0,"data":{}})");
        held.held = true;
        plain.setResponse(u"/api/held"_s, held);
        // Every pause waits on this clock until the test moves it.
        QList<std::function<void()>> pauses;
        setCloudPauseClock([&pauses](int, std::function<void()> fire) { pauses.append(std::move(fire)); });
        const auto restore = qScopeGuard([&plain] {
            setCloudPauseClock({});
            plain.releaseHeld();
        });
        int heldEnded = 0;
        QString url = closing.httpsUrl(u"/api/list"_s);
        if (wait == u"connection") {
            for (int i = 0; i < kCloudConnectionsPerServer; ++i) {
                HttpRequestSpec spec;
                spec.url = QUrl(plain.url(u"/api/held"_s));
                sendHttp(spec, [&](const HttpOutcome &) { ++heldEnded; });
            }
            QTRY_COMPARE_WITH_TIMEOUT(plain.heldCount(), kCloudConnectionsPerServer, TestSupport::kPatienceMs);
            url = plain.url(u"/api/wanted"_s);
        }
        auto cancel = std::make_shared<HttpCancel>();
        int ends = 0;
        std::optional<CloudError> failure;
        QVNet::Get(url, {}, false, [&](const QJsonValue &) { ++ends; },
                   [&](const CloudError &error) {
                       ++ends;
                       failure = error;
                   },
                   cancel);
        if (wait == u"pause")
            QTRY_COMPARE_WITH_TIMEOUT(pauses.size(), qsizetype(1), TestSupport::kPatienceMs);
        const int connections = closing.connections();
        cancel->cancel();
        // At once: no pause ends, no event is handled in between.
        QCOMPARE(ends, 1);
        QVERIFY(failure);
        QVERIFY2(failure->message.endsWith(u"已取消"_s), qPrintable(failure->message));
        for (const std::function<void()> &fire : std::exchange(pauses, {}))
            fire();
        plain.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(heldEnded, wait == u"connection" ? kCloudConnectionsPerServer : 0, TestSupport::kPatienceMs);
        QTest::qWait(50);
        QCOMPARE(ends, 1);
        QCOMPARE(closing.connections(), connections);
        QVERIFY(pauses.isEmpty());
        QVERIFY(!plain.lastRequest(u"/api/wanted"_s));
    }

    // A request waiting for a connection while the server's held requests keep them all has
    // no limit running: a second server's request with twice its limit, started after it,
    // runs out first, and the request still arrives, once, when the held ones are answered.
    void requestWaitingForAConnectionKeepsItsLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("platform GET") << u"get"_s;
        QTest::newRow("file download") << u"file"_s;
    }
    void requestWaitingForAConnectionKeepsItsLimit()
    {
        QFETCH(QString, kind);
        constexpr int kLimitMs = 1500;
        LocalCloudServer plain;
        QVERIFY(plain.start());
        LocalCloudServer other;
        QVERIFY(other.start());
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0,"data":{}})");
        held.held = true;
        plain.setResponse(u"/api/held"_s, held);
        other.setResponse(u"/api/sentinel"_s, held);
        CloudServerResponse wanted = CloudServerResponse::json(R"({"code":0,"data":{}})");
        if (kind == u"file") {
            wanted.contentType = "application/octet-stream";
            wanted.body = "%PDF-1.4 wanted";
        }
        plain.setResponse(u"/api/wanted"_s, wanted);
        setCloudTimeLimitCap(0);
        const auto restore = qScopeGuard([&] {
            setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
            plain.releaseHeld();
            other.releaseHeld();
        });
        int heldEnded = 0;
        for (int i = 0; i < kCloudConnectionsPerServer; ++i) {
            HttpRequestSpec spec;
            spec.url = QUrl(plain.url(u"/api/held"_s));
            sendHttp(spec, [&](const HttpOutcome &) { ++heldEnded; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(plain.heldCount(), kCloudConnectionsPerServer, TestSupport::kPatienceMs);
        std::optional<QString> failure; // empty when the request under test succeeded
        QTemporaryDir folder;
        std::unique_ptr<FileDownload> download;
        if (kind == u"get") {
            HttpRequestSpec spec;
            spec.url = QUrl(plain.url(u"/api/wanted"_s));
            spec.timeoutMs = kLimitMs;
            sendHttp(spec, [&](const HttpOutcome &outcome) {
                failure = outcome.error ? outcome.error->message : QString();
            });
        } else {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            rules.idleTimeoutMs = kLimitMs;
            download = std::make_unique<FileDownload>(QUrl(plain.url(u"/api/wanted"_s)), rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        }
        std::optional<HttpOutcome> sentinel;
        HttpRequestSpec spec;
        spec.url = QUrl(other.url(u"/api/sentinel"_s));
        spec.timeoutMs = 2 * kLimitMs;
        sendHttp(spec, [&](const HttpOutcome &outcome) { sentinel = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(sentinel, TestSupport::kPatienceMs);
        QVERIFY(sentinel->error);
        QCOMPARE(int(sentinel->error->kind), int(CloudError::Kind::Timeout));
        QCoreApplication::processEvents();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        plain.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(failure->isEmpty(), qPrintable(*failure));
        qsizetype arrived = 0;
        for (const CloudServerRequest &request : plain.requests())
            arrived += request.path == u"/api/wanted";
        QCOMPARE(arrived, qsizetype(1));
        QTRY_COMPARE_WITH_TIMEOUT(heldEnded, kCloudConnectionsPerServer, TestSupport::kPatienceMs);
    }

    // A file the platform sends on to another server takes a connection there, not at the
    // address asked for, while it runs; and none anywhere once it arrived.
    void redirectedFileCountsWhereItRuns_data()
    {
        QTest::addColumn<bool>("recordFile"); // else a plain file download
        QTest::newRow("file download") << false;
        QTest::newRow("record file") << true;
    }
    void redirectedFileCountsWhereItRuns()
    {
        QFETCH(bool, recordFile);
        LocalCloudServer first;
        QVERIFY(first.start());
        LocalCloudServer second;
        QVERIFY(second.start());
        CloudServerResponse file;
        file.contentType = "application/pdf";
        file.body = "%PDF-1.4 moved";
        file.held = true;
        second.setResponse(u"/files/moved.pdf"_s, file);
        first.setResponse(u"/files/moved.pdf"_s, CloudServerResponse::redirect(302, second.url(u"/files/moved.pdf"_s)));
        const auto restore = qScopeGuard([&second] { second.releaseHeld(); });
        QTemporaryDir folder;
        std::optional<QString> failure; // empty when the file arrived
        std::unique_ptr<FileDownload> download;
        std::unique_ptr<RecordFilesDownload> record;
        const QUrl url(first.url(u"/files/moved.pdf"_s));
        if (recordFile) {
            FileListItem item;
            item.fileUrl = url.toString();
            item.fileName = u"moved.pdf"_s;
            record = std::make_unique<RecordFilesDownload>(QList<FileListItem>{item}, u"moved record"_s);
            record->setFinishedCallback([&](const RecordFilesDownload::Result &result) {
                failure = result.error ? result.error->message : QString();
            });
            record->start();
        } else {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            download = std::make_unique<FileDownload>(url, rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(second.heldCount(), 1, TestSupport::kPatienceMs);
        QCOMPARE(cloudRequestsRunning(url), 0);
        QCOMPARE(cloudRequestsRunning(QUrl(second.baseUrl())), 1);
        second.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(failure->isEmpty(), qPrintable(*failure));
        QCOMPARE(cloudRequestsRunning(url), 0);
        QCOMPARE(cloudRequestsRunning(QUrl(second.baseUrl())), 0);
        if (record)
            QFile::remove(RecordFilesDownload::folderFor(u"moved record"_s) + u"/moved.pdf"_s);
    }

    // Record files the platform sends on, all, to one storage server wait for a connection
    // there as they would at their first address: never more of them run there than the
    // record files may take of its connections, the rest wait unsent, and all arrive.
    void filesRedirectedToOneServerWaitThere()
    {
        constexpr int kFiles = 8;
        LocalCloudServer platform;
        QVERIFY(platform.start());
        LocalCloudServer storage;
        QVERIFY(storage.start());
        bool holding = true;
        storage.setHandler([&holding](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            CloudServerResponse file;
            file.contentType = "application/pdf";
            file.body = "%PDF-1.4 " + request.path.toUtf8();
            file.held = holding;
            return file;
        });
        QList<FileListItem> items;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = u"/files/%1.pdf"_s.arg(i);
            platform.setResponse(path, CloudServerResponse::redirect(302, storage.url(u"/store"_s + path)));
            FileListItem item;
            item.fileUrl = platform.url(path);
            item.fileName = u"%1.pdf"_s.arg(i);
            items.append(item);
        }
        const auto restore = qScopeGuard([&storage] { storage.releaseHeld(); });
        std::optional<RecordFilesDownload::Result> result;
        RecordFilesDownload record(items, u"stored elsewhere"_s);
        record.setFinishedCallback([&](const RecordFilesDownload::Result &ended) { result = ended; });
        record.start();
        QTRY_COMPARE_WITH_TIMEOUT(storage.heldCount(), kCloudConnectionsPerServer - 1, TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(platform.requests().size(), qsizetype(kFiles), TestSupport::kPatienceMs);
        QCOMPARE(cloudRequestsRunning(QUrl(storage.baseUrl())), kCloudConnectionsPerServer - 1);
        // The platform has seen every request once its last redirect went out; the client
        // follows it a moment later, and from then none waits on a platform connection.
        QTRY_COMPARE_WITH_TIMEOUT(cloudRequestsRunning(QUrl(platform.baseUrl())), 0, TestSupport::kPatienceMs);
        holding = false;
        storage.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(result, TestSupport::kPatienceMs);
        QVERIFY2(!result->error, qPrintable(result->error.value_or(CloudError()).message));
        QCOMPARE(storage.requests().size(), qsizetype(kFiles));
        QVERIFY2(storage.peakInFlight() <= kCloudConnectionsPerServer - 1, qPrintable(QString::number(storage.peakInFlight())));
        QDir(RecordFilesDownload::folderFor(u"stored elsewhere"_s)).removeRecursively();
    }

    // A seeded mix of the requests that share the manager's connections (platform GETs,
    // files the user asked for, the files of several records, some sent on to a second
    // server) against servers that answer after short delays of their own: never more run
    // at a server than Qt has connections for, never more record files than leave one free,
    // and every request arrives once and succeeds.
    void connectionsSharedByAnyMix_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 10; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void connectionsSharedByAnyMix()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        LocalCloudServer servers[2];
        QVERIFY(servers[0].start());
        QVERIFY(servers[1].start());
        int recordFilesRunning[2] = {0, 0};
        int mostRecordFilesRunning[2] = {0, 0};
        int mostHandedToQt[2] = {0, 0}; // requests running there as each arrived
        QHash<QString, int> arrivals[2];
        // The first server sends "/moved/<path>" on to <path> at the second.
        const auto answer = [&servers, seed](int s, const CloudServerRequest &request) {
            CloudServerResponse reply = CloudServerResponse::json(R"({"code":0,"data":{}})");
            if (s == 0 && request.path.startsWith(u"/moved/"_s)) {
                reply = CloudServerResponse::redirect(302, servers[1].url(request.path.mid(6)));
            } else if (!request.path.startsWith(u"/api/"_s)) {
                reply.contentType = "application/pdf";
                reply.body = "%PDF-1.4 " + request.path.toUtf8();
            }
            reply.delayMs = int(qHash(request.path, seed) % 20);
            return reply;
        };
        const auto isRecordFile = [](const QString &path) {
            return path.startsWith(u"/record"_s) || path.startsWith(u"/moved/record"_s);
        };
        for (int s = 0; s < 2; ++s) {
            servers[s].setHandler([&answer, s](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
                return answer(s, request);
            });
            servers[s].setArrivalObserver([&, s](const CloudServerRequest &request) {
                ++arrivals[s][request.path];
                mostHandedToQt[s] = std::max(mostHandedToQt[s], cloudRequestsRunning(QUrl(servers[s].baseUrl())));
                if (isRecordFile(request.path))
                    mostRecordFilesRunning[s] = std::max(mostRecordFilesRunning[s], ++recordFilesRunning[s]);
            });
            servers[s].setAnswerObserver([&, s](const CloudServerRequest &request) {
                if (isRecordFile(request.path))
                    --recordFilesRunning[s];
            });
        }
        const auto fileUrl = [&](const QString &path) {
            return random.bounded(3) == 0 ? servers[0].url(u"/moved"_s + path) : servers[0].url(path);
        };

        QTemporaryDir folder;
        int ends = 0;
        QStringList failures;
        const auto ended = [&](const QString &failure) {
            ++ends;
            if (!failure.isEmpty())
                failures.append(failure);
        };
        std::vector<std::function<void()>> starts;
        std::vector<std::unique_ptr<FileDownload>> downloads;
        std::vector<std::unique_ptr<RecordFilesDownload>> records;
        QStringList recordNames;
        const int gets = 6 + int(random.bounded(10));
        for (int i = 0; i < gets; ++i) {
            starts.push_back([&, i] {
                HttpRequestSpec spec;
                spec.url = QUrl(servers[0].url(u"/api/get/%1"_s.arg(i)));
                sendHttp(spec, [&](const HttpOutcome &outcome) { ended(outcome.error ? outcome.error->message : QString()); });
            });
        }
        const int files = int(random.bounded(5));
        for (int i = 0; i < files; ++i) {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            rules.fixedName = u"file%1.pdf"_s.arg(i);
            downloads.push_back(std::make_unique<FileDownload>(QUrl(fileUrl(u"/files/%1.pdf"_s.arg(i))), rules));
            downloads.back()->setFinishedCallback([&](const FileDownload::Result &result) {
                ended(result.ok() ? QString() : result.error.value_or(CloudError()).message);
            });
            starts.push_back([download = downloads.back().get()] { download->start(); });
        }
        const int recordCount = 2 + int(random.bounded(4));
        int expectedEnds = gets + files + recordCount;
        for (int r = 0; r < recordCount; ++r) {
            QList<FileListItem> items;
            const int count = 1 + int(random.bounded(4));
            for (int f = 0; f < count; ++f) {
                FileListItem item;
                item.fileUrl = fileUrl(u"/record%1/%2.pdf"_s.arg(r).arg(f));
                item.fileName = u"%1.pdf"_s.arg(f);
                items.append(item);
            }
            recordNames.append(u"mixed record %1 %2"_s.arg(seed).arg(r));
            records.push_back(std::make_unique<RecordFilesDownload>(items, recordNames.last()));
            records.back()->setFinishedCallback([&](const RecordFilesDownload::Result &result) {
                ended(result.error ? result.error->message : QString());
            });
            starts.push_back([record = records.back().get()] { record->start(); });
        }
        const auto removeRecords = qScopeGuard([&recordNames] {
            for (const QString &name : std::as_const(recordNames))
                QDir(RecordFilesDownload::folderFor(name)).removeRecursively();
        });
        for (qsizetype i = starts.size() - 1; i > 0; --i)
            std::swap(starts[size_t(i)], starts[size_t(random.bounded(i + 1))]);
        for (const std::function<void()> &start : starts)
            start();
        QTRY_COMPARE_WITH_TIMEOUT(ends, expectedEnds, TestSupport::kPatienceMs);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        for (int s = 0; s < 2; ++s) {
            QVERIFY2(servers[s].peakInFlight() <= kCloudConnectionsPerServer, qPrintable(QString::number(servers[s].peakInFlight())));
            QVERIFY2(mostRecordFilesRunning[s] <= kCloudConnectionsPerServer - 1, qPrintable(QString::number(mostRecordFilesRunning[s])));
            QVERIFY2(mostHandedToQt[s] <= kCloudConnectionsPerServer, qPrintable(QString::number(mostHandedToQt[s])));
            for (auto it = arrivals[s].cbegin(); it != arrivals[s].cend(); ++it)
                QVERIFY2(it.value() == 1, qPrintable(u"%1 arrived %2 times"_s.arg(it.key()).arg(it.value())));
        }
        QCOMPARE(cloudRequestsRunning(QUrl(servers[0].baseUrl())), 0);
        QCOMPARE(cloudRequestsRunning(QUrl(servers[1].baseUrl())), 0);
    }

    // Over HTTPS Qt sends on one connection until the first handshake settles the server's
    // protocol. Where that handshake stalls, only the file on it runs out of time: the files
    // asked for beside it wait with no limit running, then go out and arrive.
    void filesBesideAStalledHandshakeArrive_data()
    {
        QTest::addColumn<bool>("recordFile"); // else plain file downloads
        QTest::newRow("file downloads") << false;
        QTest::newRow("record files") << true;
    }
    void filesBesideAStalledHandshakeArrive()
    {
        QFETCH(bool, recordFile);
        constexpr int kFiles = 3;
        LocalCloudServer server(*m_certificate);
        QVERIFY(server.start());
        int handshakes = 0;
        server.setHandshakeStaller([&handshakes] { return ++handshakes == 1; });
        server.setHandler([](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            CloudServerResponse file;
            file.contentType = "application/pdf";
            file.body = "%PDF-1.4 " + request.path.toUtf8();
            return file;
        });
        setCloudTimeLimitCap(1500);
        const auto restore = qScopeGuard([] { setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs); });
        QTemporaryDir folder;
        QList<QString> failures; // one per file that ended, empty when it arrived
        std::vector<std::unique_ptr<FileDownload>> downloads;
        std::unique_ptr<RecordFilesDownload> record;
        std::optional<RecordFilesDownload::Result> recordResult;
        QList<FileListItem> items;
        for (int i = 0; i < kFiles; ++i) {
            FileListItem item;
            item.fileUrl = server.url(u"/files/%1.pdf"_s.arg(i));
            item.fileName = u"%1.pdf"_s.arg(i);
            items.append(item);
        }
        if (recordFile) {
            record = std::make_unique<RecordFilesDownload>(items, u"stalled record"_s);
            record->setFinishedCallback([&](const RecordFilesDownload::Result &result) { recordResult = result; });
            record->start();
            QTRY_VERIFY_WITH_TIMEOUT(recordResult, TestSupport::kPatienceMs);
            QVERIFY(recordResult->error);
            QCOMPARE(int(recordResult->error->kind), int(CloudError::Kind::Timeout));
        } else {
            for (const FileListItem &item : std::as_const(items)) {
                FileDownload::Rules rules;
                rules.folder = folder.path();
                downloads.push_back(std::make_unique<FileDownload>(QUrl(item.fileUrl), rules));
                downloads.back()->setFinishedCallback([&](const FileDownload::Result &result) {
                    failures.append(result.ok() ? QString() : result.error.value_or(CloudError()).message);
                });
                downloads.back()->start();
            }
            QTRY_COMPARE_WITH_TIMEOUT(failures.size(), kFiles, TestSupport::kPatienceMs);
            QCOMPARE(failures.count(QString()), kFiles - 1);
        }
        QCOMPARE(server.connectionsStalled(), 1);
        QCOMPARE(server.requests().size(), qsizetype(kFiles - 1));
        if (record)
            QDir(RecordFilesDownload::folderFor(u"stalled record"_s)).removeRecursively();
    }

    // Where the time limit ends a try still in its handshake after tries the server closed
    // before they left, the request never left: that is what the user hears, not that the
    // server did not answer, however the tries and the limit fall on a slow machine.
    void requestHeldUnsentAfterCutsEndsUnsent()
    {
        QTcpServer cutting;
        QVERIFY(cutting.listen(QHostAddress::LocalHost));
        std::vector<std::unique_ptr<QTcpSocket>> held;
        int connections = 0;
        connect(&cutting, &QTcpServer::newConnection, &cutting, [&] {
            while (QTcpSocket *socket = cutting.nextPendingConnection()) {
                if (++connections <= 3) {
                    socket->abort();
                    socket->deleteLater();
                } else {
                    held.emplace_back(socket); // never read: its handshake does not end
                }
            }
        });
        const QString url = u"https://127.0.0.1:%1/api/held"_s.arg(cutting.serverPort());
        setCloudTimeLimitCap(1500);
        const auto restore = qScopeGuard([] { setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs); });
        std::optional<QString> failure;
        QVNet::Get(url, {}, false, [&](const QJsonValue &) { failure = QString(); },
                   [&](const CloudError &error) { failure = error.message; });
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY2(connections >= 4, qPrintable(u"%1 connections"_s.arg(connections)));
        QVERIFY2(failure->contains(u"请求没能发出"_s), qPrintable(*failure));
        QVERIFY2(failure->startsWith(url), qPrintable(*failure));
    }

    // A GET that reached the server and was closed unanswered goes out once more, not as
    // often as one that never left: whether it left is what tells the two apart. (Qt itself
    // sends it again up to twice on a fresh connection before it gives up; each of those left.)
    void getClosedAfterLeavingGoesOutOnceMore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reset");
        QTest::newRow("platform GET, closed") << u"get"_s << false;
        QTest::newRow("platform GET, reset") << u"get"_s << true;
        QTest::newRow("file download, closed") << u"file"_s << false;
    }
    void getClosedAfterLeavingGoesOutOnceMore()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reset);
        LocalCloudServer plain;
        QVERIFY(plain.start());
        CloudServerResponse dropped;
        dropped.closeWithoutReply = reset;
        dropped.hangUp = !reset;
        plain.setResponse(u"/api/dropped"_s, dropped);
        QTemporaryDir folder;
        std::optional<QString> failure;
        std::unique_ptr<FileDownload> download;
        if (kind == u"get") {
            QVNet::Get(plain.url(u"/api/dropped"_s), {}, false, [&](const QJsonValue &) { failure = QString(); },
                       [&](const CloudError &error) { failure = error.message; });
        } else {
            FileDownload::Rules rules;
            rules.folder = folder.path();
            download = std::make_unique<FileDownload>(QUrl(plain.url(u"/api/dropped"_s)), rules);
            download->setFinishedCallback([&](const FileDownload::Result &result) {
                failure = result.ok() ? QString() : result.error.value_or(CloudError()).message;
            });
            download->start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(failure, TestSupport::kPatienceMs);
        QVERIFY(!failure->isEmpty());
        const qsizetype arrived = plain.requests().size();
        QVERIFY2(arrived >= 2 && arrived <= 6, qPrintable(QString::number(arrived)));
    }

    // A server whose certificate nobody vouches for is refused, not talked to.
    void unverifiedCertificateIsRefused()
    {
        QString error;
        std::optional<TestCertificate> stranger = TestCertificate::make(&error);
        QVERIFY2(stranger, qPrintable(error));
        LocalCloudServer server(*stranger);
        QVERIFY(server.start());
        const Answer get = runGet(server.url(u"/api/x"_s), false);
        QVERIFY(!get.ok);
        QCOMPARE(int(get.error->kind), int(CloudError::Kind::Tls));
        const Answer post = runPostJson(server.url(u"/api/x"_s));
        QCOMPARE(int(post.error->kind), int(CloudError::Kind::Tls));
        QVERIFY(server.requests().isEmpty());
    }

    // The cause of a failed exchange reads in the window's language, not in Qt's English.
    void failureCausesSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("es refused") << u"es-ES"_s << u"refused"_s << u"el servidor rechazó la conexión"_s;
        QTest::newRow("pt certificate") << u"pt-BR"_s << u"certificate"_s
                                        << u"a conexão segura falhou: o certificado do servidor não foi verificado"_s;
        QTest::newRow("en status") << u"en-US"_s << u"status"_s << u"the server answered with status 500"_s;
        QTest::newRow("zh refused") << u"zh"_s << u"refused"_s << u"服务器拒绝了连接"_s;
    }

    void failureCausesSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        QString url = m_server->url(u"/api/fault"_s);
        std::unique_ptr<LocalCloudServer> stranger;
        if (fault == u"refused") {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = u"https://127.0.0.1:%1/api/fault"_s.arg(closed.serverPort());
        } else if (fault == u"certificate") {
            QString error;
            std::optional<TestCertificate> certificate = TestCertificate::make(&error);
            QVERIFY2(certificate, qPrintable(error));
            stranger = std::make_unique<LocalCloudServer>(*certificate);
            QVERIFY(stranger->start());
            url = stranger->url(u"/api/fault"_s);
        } else {
            m_server->setResponse(u"/api/fault"_s, CloudServerResponse::json(R"({"code":500})", 500));
        }
        const Answer get = runGet(url, false);
        QVERIFY(!get.ok);
        QVERIFY2(get.error->message.endsWith(cause), qPrintable(get.error->message));
    }

    void addressThatIsNoCloudAddressFails()
    {
        const Answer get = runGet(u"ftp://127.0.0.1/x"_s, false);
        QVERIFY(!get.ok);
        QCOMPARE(int(get.error->kind), int(CloudError::Kind::Transport));
        QVERIFY(!runPostJson(QString()).ok);
    }

private:
    // Sends a request with a body through the product's entry point of that kind and waits
    // for its end: nothing if it never ended, an empty text if it succeeded, else the failure.
    // The report uploads send the PDF at `pdf`.
    std::optional<QString> sendBody(BodyRequest kind, const QString &url, const QString &pdf)
    {
        std::optional<QString> failure;
        const auto failed = [&failure](const QString &why) { failure = why; };
        switch (kind) {
        case BodyRequest::Post:
            QVNet::POST(url, {{u"n"_s, 1}}, true, [&](const QJsonValue &) { failed({}); },
                        [&](const CloudError &error) { failed(error.message); });
            break;
        case BodyRequest::Put:
            QVNet::PUT(url, {{u"remark"_s, u"x"_s}}, [&](const QJsonValue &) { failed({}); },
                       [&](const CloudError &error) { failed(error.message); });
            break;
        case BodyRequest::PostJson:
        case BodyRequest::PostJsonFormData: {
            const QVNet::Result result = [&](bool ok, const QJsonValue &, const std::optional<CloudError> &error) {
                failed(ok ? QString() : error.value_or(CloudError()).message);
            };
            if (kind == BodyRequest::PostJson)
                QVNet::POSTJSON(url, {{u"userName"_s, u"li"_s}}, result);
            else
                QVNet::POSTJSONFORMDATA(url, {{u"k"_s, u"v"_s}}, result);
            break;
        }
        case BodyRequest::LegacyForm:
            ZAZENetwork::networkPostRequestWithUrl(url, {{u"k"_s, u"v"_s}},
                                                   [&](bool ok, const QByteArray &, const std::optional<CloudError> &error) {
                                                       failed(ok ? QString() : error.value_or(CloudError()).message);
                                                   });
            break;
        case BodyRequest::LegacyLogin:
            ZAZENetwork::networkPostJsonRequestWithUrl(url, {{u"username"_s, u"li"_s}, {u"password"_s, u"pw"_s}},
                                                       [&](bool ok, const QJsonValue &, const std::optional<CloudError> &error) {
                                                           failed(ok ? QString() : error.value_or(CloudError()).message);
                                                       });
            break;
        case BodyRequest::ReportUpload:
            QVFileNet::uploadFiles({pdf}, {{u"dataName"_s, u"A1"_s}}, [&](const QVFileNet::UploadResult &result) {
                failed(result.record ? QString() : result.detail);
            });
            break;
        case BodyRequest::LegacyReportUpload:
            QVFileNet::uploadFilesWithPath(pdf, {{u"dataName"_s, u"A1"_s}, {u"file[0].pdfFileName"_s, u"A1.pdf"_s}},
                                           [&](const QVFileNet::LegacyResult &result) {
                                               failed(result.ok() ? QString() : result.error->message);
                                           });
            break;
        }
        [&] { QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), TestSupport::kPatienceMs); }();
        return failure;
    }

    Answer runGet(const QString &url, bool needAuth, const QJsonObject &dict = {})
    {
        Answer answer;
        QVNet::Get(url, dict, needAuth, [&](const QJsonValue &reply) { answer = {true, true, reply, std::nullopt}; },
                   [&](const CloudError &error) { answer = {true, false, QJsonValue(), error}; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.done, TestSupport::kPatienceMs); }();
        return answer;
    }

    Answer runPostJson(const QString &url)
    {
        Answer answer;
        QVNet::POSTJSON(url, {{u"k"_s, u"v"_s}},
                        [&](bool ok, const QJsonValue &reply, const std::optional<CloudError> &error) {
                            answer = {true, ok, reply, error};
                        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.done, TestSupport::kPatienceMs); }();
        return answer;
    }

    std::optional<TestCertificate> m_certificate;
    std::unique_ptr<LocalCloudServer> m_server;
};

CORVANE_TEST_MAIN(tst_CloudRequests)
#include "tst_cloudrequests.moc"
