/*
 * Runs the version query against a local HTTPS server and checks both what the callback receives
 * and what is sent. One server serves the whole suite, and the shared host settings are pointed at
 * it before any row runs. Each row installs a canned response, makes the call twice and then reads
 * the server's request log.
 */
#include "cloud/CloudHosts.h"
#include "cloud/NetVersion.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_VersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        m_server = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(m_server, qPrintable(error));
        CloudHosts::shared().setVersionCheckBase(m_server->url(u"/1.1/classes/"_s));
    }

    // QtTest calls this before each data row as well, so the count of two requests in replies
    // belongs to one row alone.
    void init() { m_server->clearRequests(); }

    void replies_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonValue>("result");
        CloudServerResponse asText = CloudServerResponse::json(R"({"results":[{"v":"2.0"}]})");
        asText.contentType = "text/plain";
        QTest::newRow("empty array") << CloudServerResponse::json("[]") << true << QJsonValue(QJsonArray());
        QTest::newRow("records, any content type")
            << asText << true << QJsonValue(QJsonObject{{u"results"_s, QJsonArray{QJsonObject{{u"v"_s, u"2.0"_s}}}}});
        // An empty body is an error, whereas "[]" above is a valid result that holds no records.
        QTest::newRow("empty body") << CloudServerResponse::json("") << false << QJsonValue();
        QTest::newRow("not json") << CloudServerResponse::json("<html/>") << false << QJsonValue();
        QTest::newRow("unauthorised") << CloudServerResponse::json(R"({"error":"x"})", 401) << false << QJsonValue();
    }

    // Every call ends in a result or an error, and two calls send the same request.
    void replies()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, ok);
        QFETCH(QJsonValue, result);
        m_server->setResponse(u"/1.1/classes/version"_s, response);
        for (int call = 0; call < 2; ++call) {
            bool done = false;
            std::optional<QJsonValue> got;
            std::optional<CloudError> error;
            NetVersion::getNewVersion([&](const std::optional<QJsonValue> &r, const std::optional<CloudError> &e) {
                done = true;
                got = r;
                error = e;
            });
            // Keeps the event loop running until the callback has fired, since the reply comes
            // over a real socket.
            QTRY_VERIFY_WITH_TIMEOUT(done, TestSupport::kPatienceMs);
            QCOMPARE(got.has_value(), ok);
            QCOMPARE(error.has_value(), !ok);
            // The result is dereferenced only here, after the checks above have shown that it
            // holds a value.
            if (ok)
                QCOMPARE(*got, result);
        }
        const QList<CloudServerRequest> requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        for (const CloudServerRequest &request : requests) {
            QCOMPARE(request.method, "GET"_ba);
            QCOMPARE(request.header("x-lc-id"), "Hw3pZrTq8vNcY5bLmK2dXeJo-GsAuQiFw"_ba);
            QCOMPARE(request.header("x-lc-key"), "Vt6kQmWz9rLpYc3NsHd8GxAe"_ba);
            // Compared byte for byte, doubled and trailing ampersands included, so a tidied query
            // string fails.
            QCOMPARE(request.target, "/1.1/classes/version?limit=20&&order=-updatedAt&&"_ba);
        }
    }

private:
    std::unique_ptr<LocalCloudServer> m_server;
};

CORVANE_TEST_MAIN(tst_VersionCheck)
#include "tst_versioncheck.moc"
