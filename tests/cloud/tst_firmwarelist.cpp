/*
 * Exercises how a published firmware list is fetched and stored, how the stored copy is asked
 * whether a model gets an update, and how the image itself is downloaded. The tests put an answer
 * on a local server or write the stored file directly, call QVFileNet, wait for its callback in
 * the event loop and then compare what lies on disk. The home folder moves to a temporary one
 * before the application is set up, and init() clears the stored list and the firmware folder
 * before each case. The servers and the list's base address last for the whole run, so a test that
 * changes the address puts it back.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/FirmwareUpdateDecision.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Requested below the base address given to CloudHosts. fetchList() sets the answer under this
// path and storedList() looks the request up under it, so it has to equal the path the product
// asks for.
const QString kFirmwareListPath = u"/Firmware/CorvaneLog/Server.json"_s;

// A file that cannot be opened reads as empty bytes. The comparisons here expect content, so a
// file that has vanished fails them just as a changed one does.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper only: the test is marked as failed, yet its
// caller goes on. The file closes when the helper returns, so the bytes are on disk before the
// caller reads them through the product.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not make parent folders, and init() has just removed the firmware folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden files are listed as well, so a leftover whose name begins with a dot also breaks the
// comparisons. A folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The defaults describe a good image answer. Rows that change only the body therefore show that
// the bytes themselves are looked at, whatever type the server claims.
CloudServerResponse binary(const QByteArray &body, int status = 200, const QByteArray &type = "application/octet-stream")
{
    CloudServerResponse response;
    response.status = status;
    response.contentType = type;
    response.body = body;
    return response;
}

// What one run of runDownload() saw. An empty result means the finished callback did not come in
// time; the fractions stand in the order they were reported.
struct Download
{
    std::optional<FileDownload::Result> result;
    QList<double> fractions;
};

} // namespace

// The published firmware list: the decision on it, the stored copy and the image download,
// against the local object-storage host over HTTPS.
class tst_FirmwareList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Documents and Downloads follow the home folder; keep them out of the real one.
        QVERIFY(m_home.isValid());
        // Must come before initTestApplication() and the first path lookup. On Linux, Qt finds
        // Documents and Downloads through user-dirs.dirs below XDG_CONFIG_HOME when that is set,
        // so with HOME alone changed the real folders could still be used.
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        TestSupport::initTestApplication();
        QString error;
        m_https = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(m_https, qPrintable(error));
        QVERIFY(m_http.start());
        CloudHosts::shared().setFirmwareListBase(m_https->baseUrl());
        // Rows whose server never answers end when the client's time limit runs out; the cap
        // bounds how long they take.
        setCloudTimeLimitCap(1500);
    }

    // entryLookup() relies on there being no stored list at its start, and
    // imageDownloadCancelled() on an empty firmware folder.
    void init()
    {
        m_https->clearRequests();
        QFile::remove(QVFileNet::serverJsonPath());
        QDir(QVFileNet::firmwareFolder()).removeRecursively();
    }

    void decision_data();
    void decision();
    void entryLookup();
    void storedList_data();
    void storedList();
    void unreadableStoredList_data();
    void unreadableStoredList();
    void imageDownload();
    void imageDownloadRefused_data();
    void imageDownloadRefused();
    void imageDownloadCancelled();

private:
    // Turns the callback into a return value by running the event loop until it has come. False
    // stands for a list that was not stored, and also for a report that did not come within the
    // patience time.
    bool fetchList(const CloudServerResponse &response)
    {
        m_https->setResponse(kFirmwareListPath, response);
        std::optional<bool> stored;
        QVFileNet::getCorvaneLogDeviceUpdateList([&](bool s) { stored = s; });
        if (!QTest::qWaitFor([&] { return stored.has_value(); }, TestSupport::kPatienceMs))
            return false;
        return *stored;
    }

    // Both callbacks are set before start(), so no report can be missed. With cancelAtStart the
    // cancel follows start() before this function waits in the event loop. The wait looks at the
    // result first, so a report made at once is accepted like a later one.
    Download runDownload(const QString &url, bool cancelAtStart = false)
    {
        Download seen;
        std::unique_ptr<FileDownload> download = QVFileNet::downloadFW(url);
        download->setProgressCallback([&](double f) { seen.fractions.append(f); });
        download->setFinishedCallback([&](const FileDownload::Result &r) { seen.result = r; });
        download->start();
        if (cancelAtStart)
            download->cancel();
        (void)QTest::qWaitFor([&] { return seen.result.has_value(); }, TestSupport::kPatienceMs);
        return seen;
    }

    // Declared first and so destroyed last: the temporary home folder is still there while the
    // servers are taken down.
    QTemporaryDir m_home;
    std::unique_ptr<LocalCloudServer> m_https;
    // The plain HTTP server. Only the refusal test uses it, to show that an image address without
    // HTTPS is never asked for.
    LocalCloudServer m_http;
};

// Together the rows fix the rule: the first entry that names the model decides, and it is offered
// when its version differs from the logger's and the logger's version has reached initialVersion.
// Versions compare as numbers, and text that is no number gives no offer.
void tst_FirmwareList::decision_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("offered");

    // KQ5 stands in both entries and PRal10 only in the second, so the rows can tell the first
    // naming entry from the newest one. The minimum is given once as text, to be read like a
    // number.
    const QByteArray two = R"([
        {"version": 1.3, "devices": [{"model": "KQ5", "initialVersion": 1.0}]},
        {"version": 2.0, "devices": [{"model": "KQ5", "initialVersion": 0}, {"model": "PRal10", "initialVersion": "1.1"}]}
    ])";
    QTest::newRow("newer, minimum reached") << two << u"PRal10"_s << u"1.5"_s << true;
    // The minimum itself is enough: 1.1 is not below 1.1, and 2.0 differs from it.
    QTest::newRow("current equals the minimum") << two << u"PRal10"_s << u"1.1"_s << true;
    QTest::newRow("current below the minimum") << two << u"PRal10"_s << u"1.0"_s << false;
    // The entry with 1.3 comes first and equals the logger's version, so the 2.0 further down is
    // not considered.
    QTest::newRow("first naming entry decides: own version") << two << u"KQ5"_s << u"1.3"_s << false;
    QTest::newRow("first naming entry decides: newer") << two << u"KQ5"_s << u"1.2"_s << true;
    // The vendor's list may roll a version back: a lower listed version is offered too.
    QTest::newRow("listed older than the logger") << two << u"KQ5"_s << u"1.5"_s << true;
    QTest::newRow("listed text 1.2, current 1.3, minimum 1.0")
        << QByteArray(R"([{"version":"1.2","devices":[{"model":"A","initialVersion":1.0}]}])") << u"A"_s << u"1.3"_s
        << true;
    // 1.2 differs from 1.3, but the logger has not reached 1.4: the minimum holds for a roll-back
    // too.
    QTest::newRow("listed lower, current below the minimum")
        << QByteArray(R"([{"version":1.2,"devices":[{"model":"A","initialVersion":1.4}]}])") << u"A"_s << u"1.3"_s
        << false;
    QTest::newRow("model differing in case") << two << u"kq5"_s << u"1.0"_s << false;
    QTest::newRow("model not listed") << two << u"HDQ6"_s << u"1.0"_s << false;
    // Compared as text, 1.30 and 1.3 would differ and the logger would be offered the version it
    // already runs.
    QTest::newRow("listed text 1.30, current 1.3") << QByteArray(R"([{"version":"1.30","devices":[{"model":"A"}]}])")
                                                    << u"A"_s << u"1.3"_s << false;
    QTest::newRow("listed number 1.30, current 1.29")
        << QByteArray(R"([{"version":1.30,"devices":[{"model":"A"}]}])") << u"A"_s << u"1.29"_s << true;
    // A logger that keeps 1.3 in single precision reports 1.2999999523. The gap of about
    // 0.00000005 has to count as equal, or the same version would be offered again and again.
    QTest::newRow("logger's single-precision 1.3") << QByteArray(R"([{"version":1.3,"devices":[{"model":"A"}]}])")
                                                    << u"A"_s << u"1.2999999523"_s << false;
    QTest::newRow("no initialVersion counts as 0") << QByteArray(R"([{"version":2,"devices":[{"model":"A"}]}])")
                                                   << u"A"_s << u"0"_s << true;
    // Without a version the entry counts as 0, which differs from 1.0 and is offered like a
    // roll-back; the next row has the logger at 0, where nothing differs.
    QTest::newRow("entry without version counts as 0")
        << QByteArray(R"([{"devices":[{"model":"A"}]}])") << u"A"_s << u"1.0"_s << true;
    QTest::newRow("entry without version, logger at 0")
        << QByteArray(R"([{"devices":[{"model":"A"}]}])") << u"A"_s << u"0.0"_s << false;
    QTest::newRow("listed version empty text") << QByteArray(R"([{"version":"","devices":[{"model":"A"}]}])")
                                               << u"A"_s << u"1.0"_s << false;
    // A version of the wrong type is not taken as 0, unlike one that is absent; otherwise 0
    // against 1.0 would be offered.
    QTest::newRow("listed version not a number or text")
        << QByteArray(R"([{"version":[2],"devices":[{"model":"A"}]}])") << u"A"_s << u"1.0"_s << false;
    QTest::newRow("textual listed version") << QByteArray(R"([{"version":"V2.0","devices":[{"model":"A"}]}])")
                                            << u"A"_s << u"1.0"_s << false;
    QTest::newRow("textual current version") << QByteArray(R"([{"version":2.0,"devices":[{"model":"A"}]}])")
                                             << u"A"_s << u"V1.0"_s << false;
    // An unreadable minimum blocks the offer instead of counting as 0, as an absent one does.
    QTest::newRow("textual minimum") << QByteArray(R"([{"version":2.0,"devices":[{"model":"A","initialVersion":"x"}]}])")
                                     << u"A"_s << u"1.0"_s << false;
    // 1.2 is below the first minimum, 1.5, but has reached the last, 1.0. The offer shows that the
    // later value is the one used.
    QTest::newRow("model named twice: last minimum")
        << QByteArray(R"([{"version":2.0,"devices":[{"model":"A","initialVersion":1.5},{"model":"A","initialVersion":1.0}]}])")
        << u"A"_s << u"1.2"_s << true;
    // A bare number, devices that are no list and a model that is no text are passed over without
    // giving up the list. The entry with version 3 is then the first to name A, and 3 differs from
    // 2.5.
    QTest::newRow("malformed entries name nothing")
        << QByteArray(R"([3, {"version":2,"devices":{"model":"A"}}, {"version":2,"devices":[{"model":5}]},
                          {"version":3,"devices":[{"model":"A"}]}])")
        << u"A"_s << u"2.5"_s << true;
    QTest::newRow("empty list") << QByteArray("[]") << u"A"_s << u"1.0"_s << false;
    QTest::newRow("object instead of a list") << QByteArray(R"({"version":2,"devices":[{"model":"A"}]})") << u"A"_s
                                              << u"1.0"_s << false;
    QTest::newRow("not JSON") << QByteArray("[{") << u"A"_s << u"1.0"_s << false;
}

// Decided from the stored file, read afresh every time.
void tst_FirmwareList::decision()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, model);
    QFETCH(QString, current);
    QFETCH(bool, offered);
    writeFile(QVFileNet::serverJsonPath(), list);
    QCOMPARE(QVFileNet::readDeviceListJSONFile(model, current), offered);
}

// With no stored file there is no update and no entry, rather than an error. Otherwise the whole
// entry comes back, nested members included, for use after the decision.
void tst_FirmwareList::entryLookup()
{
    QVERIFY(!QFile::exists(QVFileNet::serverJsonPath()));
    QVERIFY(!QVFileNet::readDeviceListJSONFile(u"A"_s, u"1.0"_s));
    QVERIFY(QVFileNet::readDeviceDetailDict(u"A"_s).isEmpty());

    // A is named by the second and the third entry. The lookup must give 1.4, the same first
    // naming entry that decides the offer, and not the higher 1.9.
    writeFile(QVFileNet::serverJsonPath(), R"([
        {"version": 1.2, "date": "2026-01-02", "url": "https://h/a.bin", "devices": [{"model": "B"}]},
        {"version": 1.4, "date": "2026-03-04", "url": "https://h/b.bin", "extra": 1,
         "upgradeLogs": {"zh": "一$二", "en": "one$two"}, "devices": [{"model": "A"}]},
        {"version": 1.9, "devices": [{"model": "A"}]}
    ])");
    const QVariantMap entry = QVFileNet::readDeviceDetailDict(u"A"_s);
    QCOMPARE(entry.value(u"version"_s).toDouble(), 1.4);
    QCOMPARE(entry.value(u"url"_s).toString(), u"https://h/b.bin"_s);
    QCOMPARE(entry.value(u"upgradeLogs"_s).toMap().value(u"en"_s).toString(), u"one$two"_s);
    QVERIFY(QVFileNet::readDeviceDetailDict(u"C"_s).isEmpty());
}

void tst_FirmwareList::storedList_data()
{
    QTest::addColumn<CloudServerResponse>("response");
    QTest::addColumn<bool>("replaced");
    CloudServerResponse plainText = binary(R"([{"version":2}])", 200, "application/octet-stream");
    CloudServerResponse cut = CloudServerResponse::json(R"([{"version":2,"devices":[]}])");
    // Ten bytes end the body after [{"version, so neither the length nor the JSON is complete.
    cut.truncateTo = 10;
    CloudServerResponse silent;
    silent.stall = true;
    QTest::newRow("array") << CloudServerResponse::json(R"([{"version":2,"keep":"me"}])") << true;
    QTest::newRow("array with any content type") << plainText << true;
    QTest::newRow("object") << CloudServerResponse::json(R"({"version":2})") << false;
    QTest::newRow("not JSON") << CloudServerResponse::json("<html/>") << false;
    // The body is a valid empty list, so the status alone keeps it from replacing the stored one.
    QTest::newRow("not found") << CloudServerResponse::json("[]", 404) << false;
    QTest::newRow("body cut short") << cut << false;
    QTest::newRow("no answer") << silent << false;
}

// The list is stored as it came (indented, unknown members kept) only when it is a list;
// otherwise the previous file stays whole. No cloud token goes to the object storage.
void tst_FirmwareList::storedList()
{
    QFETCH(CloudServerResponse, response);
    QFETCH(bool, replaced);
    // With a token set, the check for an absent authorization header below means something. It is
    // cleared at the end because the client object is shared.
    QVCloundUser::sharedClient()->setToken(u"secret-token"_s);
    const QByteArray previous = "[{\"version\": 1}]";
    writeFile(QVFileNet::serverJsonPath(), previous);

    QCOMPARE(fetchList(response), replaced);
    const QByteArray stored = readFile(QVFileNet::serverJsonPath());
    if (replaced) {
        // Compared as parsed documents, since the stored copy is indented anew and differs from
        // the answer byte for byte. The line break with four spaces checked next is Qt's indented
        // form.
        QCOMPARE(QJsonDocument::fromJson(stored), QJsonDocument::fromJson(response.body));
        QVERIFY(stored.contains("\n    "));
    } else {
        QCOMPARE(stored, previous);
    }
    // The name filter also catches a temporary file made beside Server.json and left there.
    QCOMPARE(filesIn(QFileInfo(QVFileNet::serverJsonPath()).absolutePath()).filter(u"Server"_s),
             QStringList{u"Server.json"_s});
    const std::optional<CloudServerRequest> request = m_https->lastRequest(kFirmwareListPath);
    QVERIFY(request);
    QCOMPARE(request->method, "GET"_ba);
    QVERIFY(request->header("authorization").isEmpty());
    QVCloundUser::sharedClient()->setToken(QString());
}

void tst_FirmwareList::unreadableStoredList_data()
{
    // Neither address has a test server behind it; the rows differ in the scheme, so a refused
    // address and a refused connection must end alike.
    QTest::addColumn<QString>("listBase");
    QTest::newRow("plain HTTP host") << u"http://127.0.0.1:1"_s;
    QTest::newRow("nothing listening") << u"https://127.0.0.1:1"_s;
}

// A failed fetch leaves the previous list in force.
void tst_FirmwareList::unreadableStoredList()
{
    QFETCH(QString, listBase);
    const QByteArray previous = R"([{"version":2,"devices":[{"model":"A"}]}])";
    writeFile(QVFileNet::serverJsonPath(), previous);
    CloudHosts::shared().setFirmwareListBase(listBase);
    std::optional<bool> stored;
    QVFileNet::getCorvaneLogDeviceUpdateList([&](bool s) { stored = s; });
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), TestSupport::kPatienceMs);
    // Put back before the checks that follow, because a failed check leaves the test at once and
    // later tests need the local server.
    CloudHosts::shared().setFirmwareListBase(m_https->baseUrl());
    QVERIFY(!*stored);
    QCOMPARE(readFile(QVFileNet::serverJsonPath()), previous);
    // The old list still decides: it gives A version 2 with no minimum, and 2 differs from 1.
    QVERIFY(QVFileNet::readDeviceListJSONFile(u"A"_s, u"1"_s));
}

// The image lands under its own name in the firmware folder, replacing an older copy, and
// progress reaches the whole.
void tst_FirmwareList::imageDownload()
{
    // An image may begin with any byte, "{" included: only text throughout reads as JSON.
    QByteArray image(5000, '\x5A');
    // The length is passed along because the bytes hold a zero, which would otherwise end the text
    // after two of them.
    image.replace(0, 4, QByteArray("{\x01\x00\x93", 4));
    m_https->setResponse(u"/fw/PRal10_v2.bin"_s, binary(image));
    writeFile(QDir(QVFileNet::firmwareFolder()).filePath(u"PRal10_v2.bin"_s), "old image");

    const Download seen = runDownload(m_https->url(u"/fw/PRal10_v2.bin"_s));
    QVERIFY(seen.result);
    QVERIFY2(seen.result->ok(), seen.result->error ? qPrintable(seen.result->error->message) : "");
    QCOMPARE(seen.result->filePath, QDir(QVFileNet::firmwareFolder()).filePath(u"PRal10_v2.bin"_s));
    QCOMPARE(readFile(seen.result->filePath), image);
    QVERIFY(!seen.fractions.isEmpty());
    QCOMPARE(seen.fractions.last(), 1.0);
    // One file in the folder means that the older copy was replaced under the same name and no
    // temporary file stayed.
    QCOMPARE(filesIn(QVFileNet::firmwareFolder()), QStringList{u"PRal10_v2.bin"_s});
}

void tst_FirmwareList::imageDownloadRefused_data()
{
    QTest::addColumn<bool>("overHttps");
    QTest::addColumn<CloudServerResponse>("response");
    QTest::addColumn<int>("kind");
    using K = CloudError::Kind;
    // A quarter of the body arrives. That has to be reported as a transport failure and not as
    // wrong content.
    CloudServerResponse cut = binary(QByteArray(4000, 'x'));
    cut.truncateTo = 1000;
    CloudServerResponse silent;
    silent.stall = true;
    QTest::newRow("plain HTTP address") << false << binary("image") << int(K::Transport);
    // The body is a web page too, but the status is judged first, so the kind is HttpStatus.
    QTest::newRow("not found") << true << binary("<html>missing</html>", 404, "text/html") << int(K::HttpStatus);
    QTest::newRow("web page with 200") << true << binary("<!DOCTYPE html><p>portal</p>", 200, "text/html")
                                       << int(K::ContentType);
    QTest::newRow("empty body") << true << binary("") << int(K::ContentType);
    // What a storage host or gateway answers with 200 for a missing object.
    QTest::newRow("JSON error body") << true << binary(R"({"code":404,"msg":"not found"})", 200, "application/json")
                                     << int(K::ContentType);
    // Leading white space is skipped before the body is judged, and the binary type does not
    // excuse it.
    QTest::newRow("JSON error body, binary type") << true << binary("\r\n {\"error\": \"NoSuchKey\"}") << int(K::ContentType);
    QTest::newRow("JSON list, binary type") << true << binary(R"([{"model":"PRal10"}])") << int(K::ContentType);
    QTest::newRow("web page, binary type") << true << binary("  <html><p>portal</p></html>") << int(K::ContentType);
    QTest::newRow("body cut short") << true << cut << int(K::Transport);
    QTest::newRow("no data") << true << silent << int(K::Timeout);
}

// Nothing is stored unless the whole image came over HTTPS: the older copy stays and no
// partial file is left behind.
void tst_FirmwareList::imageDownloadRefused()
{
    QFETCH(bool, overHttps);
    QFETCH(CloudServerResponse, response);
    QFETCH(int, kind);
    LocalCloudServer &server = overHttps ? *m_https : m_http;
    // The plain server gets a good answer too, so what stops the image there is its address, not a
    // server without the file.
    server.setResponse(u"/fw/image.bin"_s, response);
    const QString older = QDir(QVFileNet::firmwareFolder()).filePath(u"image.bin"_s);
    writeFile(older, "older image");

    const Download seen = runDownload(server.url(u"/fw/image.bin"_s));
    QVERIFY(seen.result);
    QVERIFY(!seen.result->ok());
    QVERIFY(seen.result->error);
    QCOMPARE(int(seen.result->error->kind), kind);
    QVERIFY(!seen.result->cancelled);
    QCOMPARE(readFile(older), "older image"_ba);
    QCOMPARE(filesIn(QVFileNet::firmwareFolder()), QStringList{u"image.bin"_s});
    // The address is refused before a connection is used: the plain server has seen no request.
    if (!overHttps)
        QVERIFY(m_http.requests().isEmpty());
}

void tst_FirmwareList::imageDownloadCancelled()
{
    CloudServerResponse slow = binary(QByteArray(4000, 'x'));
    // The answer is held back long enough that the cancel, made right after the start, comes
    // before it.
    slow.delayMs = 500;
    m_https->setResponse(u"/fw/slow.bin"_s, slow);
    const Download seen = runDownload(m_https->url(u"/fw/slow.bin"_s), true);
    QVERIFY(seen.result);
    QVERIFY(seen.result->cancelled);
    QVERIFY(!seen.result->ok());
    QVERIFY(filesIn(QVFileNet::firmwareFolder()).isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it is
// included here, after the class is complete.
CORVANE_TEST_MAIN(tst_FirmwareList)
#include "tst_firmwarelist.moc"
