/*
 * Downloads certificates from a local HTTP server into a temporary home folder and checks the
 * request sent, the file left behind and the outcome reported. Each test gives the server a reply,
 * runs download(), which turns the asynchronous callback into a returned `CertificateOutcome`, and
 * then reads the certificate folder. The server and home folder serve all tests, while init()
 * empties the request log and the folder before each test and data row.
 */
#include "cloud/CloudHttp.h"
#include "cloud/QVNet.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests append a word such as "first" or "good" to this text, so the stored bytes tell which
// download or earlier file they came from.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";

CloudServerResponse reply(const QByteArray &body, int status, const QByteArray &type)
{
    CloudServerResponse response;
    response.status = status;
    response.contentType = type;
    response.body = body;
    return response;
}

// Gives empty bytes when the file can't be opened, so a missing file fails the comparison instead
// of stopping the test.
QByteArray certificateFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CertificateOutcome
{
    // Tells a callback that never came from one that reported an error; both would otherwise leave
    // `filePath` empty.
    bool done = false;
    QString filePath;
    std::optional<CloudError> error;
};

} // namespace

// Calibration certificates from the local calibration server over plain HTTP.
class tst_CertificateDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The home folder has to be redirected before the application is set up, so that paths are
        // derived from the temporary one. XDG_CONFIG_HOME is removed because it would take
        // precedence over HOME for settings.
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        TestSupport::initTestApplication();
        QVERIFY(m_server.start());
        // Caps the cloud time limits so that a reply that never completes ends in an error while
        // download() is still waiting.
        setCloudTimeLimitCap(1500);
    }

    void init()
    {
        m_server.clearRequests();
        QDir(QVNet::certificateFolder()).removeRecursively();
    }

    void storedAndReplaced();
    void failedDownloadKeepsCertificate_data();
    void failedDownloadKeepsCertificate();
    void hostileSerialNumber();

private:
    // Runs the event loop until the callback arrives or patience runs out. After a timeout the
    // outcome comes back with `done` false, so tests check that field or the results that depend
    // on it.
    CertificateOutcome download(const QString &serial)
    {
        CertificateOutcome outcome;
        QVNet::downloadCertificateWithURL(m_server.baseUrl() + u"/"_s, u"Corvane"_s, serial, {},
                                          [&](const QString &path, const std::optional<CloudError> &error) {
                                              outcome.done = true;
                                              outcome.filePath = path;
                                              outcome.error = error;
                                          });
        (void)QTest::qWaitFor([&] { return outcome.done; }, TestSupport::kPatienceMs);
        return outcome;
    }

    QTemporaryDir m_home;
    LocalCloudServer m_server;
};

// A second download of the same certificate leaves one file, the newer one; the request
// is a plain GET without a token.
void tst_CertificateDownload::storedAndReplaced()
{
    m_server.setResponse(u"/api/DataLog/DownLoadFile"_s, reply(kPdf + "first", 200, "application/pdf"));
    // Proves that the redirected home took effect and the test does not write into the user's own
    // folder.
    QVERIFY(QVNet::certificateFolder().startsWith(m_home.path()));
    CertificateOutcome first = download(u"HP2403001"_s);
    QVERIFY(first.done);
    QVERIFY2(!first.error, first.error ? qPrintable(first.error->message) : "");
    QCOMPARE(first.filePath, QDir(QVNet::certificateFolder()).filePath(u"HP2403001.pdf"_s));

    // The second reply has a generic content type and is stored all the same, so a PDF body need
    // not be labelled as one.
    m_server.setResponse(u"/api/DataLog/DownLoadFile"_s, reply(kPdf + "second", 200, "application/octet-stream"));
    CertificateOutcome second = download(u"HP2403001"_s);
    QVERIFY(!second.error);
    QCOMPARE(certificateFileBytes(second.filePath), kPdf + "second");
    // Hidden files are listed too, so a temporary file left by the replacement would show up.
    QCOMPARE(QDir(QVNet::certificateFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"HP2403001.pdf"_s});

    const std::optional<CloudServerRequest> request = m_server.lastRequest(u"/api/DataLog/DownLoadFile"_s);
    QVERIFY(request);
    QCOMPARE(request->method, "GET"_ba);
    QCOMPARE(request->target, "/api/DataLog/DownLoadFile?tableName=Corvane&serialNumber=HP2403001"_ba);
    QVERIFY(request->header("authorization").isEmpty());
}

void tst_CertificateDownload::failedDownloadKeepsCertificate_data()
{
    QTest::addColumn<CloudServerResponse>("response");
    // The body is 48 + 3000 = 3048 bytes and is cut at 100. Those 100 still hold all of `kPdf`,
    // header and end mark included, so status, type and opening bytes look right and only the
    // missing length gives it away.
    CloudServerResponse cut = reply(kPdf + QByteArray(3000, 'x'), 200, "application/pdf");
    cut.truncateTo = 100;
    QTest::newRow("404 with a web page") << reply("<html><body>Not Found</body></html>", 404, "text/html");
    QTest::newRow("200 with a web page") << reply("<html><body>no certificate</body></html>", 200, "text/html");
    QTest::newRow("200 with JSON") << reply(R"({"state":"fail"})", 200, "application/json");
    // The body is a good PDF, so the status alone must cause the refusal.
    QTest::newRow("PDF with a server error") << reply(kPdf, 500, "application/pdf");
    QTest::newRow("body cut short") << cut;
}

// Only a complete PDF replaces a certificate: after any other reply the earlier one stays
// as it was, and the caller gets an error and no file.
void tst_CertificateDownload::failedDownloadKeepsCertificate()
{
    QFETCH(CloudServerResponse, response);
    const QString good = QVNet::certificatePath(u"HP1"_s);
    // init() removed the folder, so it is made again before the earlier certificate is put in it.
    QDir().mkpath(QVNet::certificateFolder());
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kPdf + "good");
    // Closing flushes the bytes to disk, so the download finds the complete earlier file.
    file.close();

    m_server.setResponse(u"/api/DataLog/DownLoadFile"_s, response);
    const CertificateOutcome outcome = download(u"HP1"_s);
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QVERIFY(outcome.filePath.isEmpty());
    QCOMPARE(certificateFileBytes(good), kPdf + "good");
    QCOMPARE(QDir(QVNet::certificateFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"HP1.pdf"_s});
}

// A serial number is data: it is percent-encoded in the query and cannot lead the file
// out of the certificate folder.
void tst_CertificateDownload::hostileSerialNumber()
{
    m_server.setResponse(u"/api/DataLog/DownLoadFile"_s, reply(kPdf, 200, "application/pdf"));
    // Each part aims at a different spot: "../" and "\" at the file path, "&tableName=x" at a
    // second query item, "#" at the end of the query, and the space at the encoding.
    const QString serial = u"../../evil&tableName=x#/..\\a b"_s;
    const CertificateOutcome outcome = download(serial);
    QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message) : "");
    QCOMPARE(QFileInfo(outcome.filePath).absolutePath(), QDir(QVNet::certificateFolder()).absolutePath());
    // The path reported to the caller and the one certificatePath() computes must agree, or a
    // stored certificate could not be found again by its serial number.
    QCOMPARE(outcome.filePath, QVNet::certificatePath(serial));
    QVERIFY(QFile::exists(outcome.filePath));

    const std::optional<CloudServerRequest> request = m_server.lastRequest(u"/api/DataLog/DownLoadFile"_s);
    QVERIFY(request);
    // Decoded, the table name is unchanged and the serial number comes back character for
    // character, so nothing in it was read as query syntax.
    QCOMPARE(request->query.queryItemValue(u"tableName"_s, QUrl::FullyDecoded), u"Corvane"_s);
    QCOMPARE(request->query.queryItemValue(u"serialNumber"_s, QUrl::FullyDecoded), serial);
}

CORVANE_TEST_MAIN(tst_CertificateDownload)
#include "tst_certificatedownload.moc"
