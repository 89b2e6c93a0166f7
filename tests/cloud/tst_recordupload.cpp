/*
 * Uploads record files through QVFileNet to a local HTTP server and checks both what goes over the
 * wire and what comes back to the caller. The platform address is pointed at that server once, and
 * a default success reply and token are set again before each test row. Most tests then call the
 * upload helper, which spins the event loop until the callback has delivered a result, and
 * afterwards inspect the requests the server recorded. Multipart bodies are split by a small
 * parser here, so they are checked independently of the MultipartForm code that one test compares
 * with a golden file.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/MultipartForm.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the key for the canned reply and as the key for looking up the recorded request.
const QString kUploadPath = u"/api/device/DeviceCloudRecord/addRecorderToCloud"_s;

struct Part
{
    QByteArray name;
    QByteArray fileName; // empty for a field
    // Stays empty when the part carries no Content-Type header.
    QByteArray contentType;
    QByteArray bytes;
};

// The parts of a multipart/form-data request as a server reads them.
QList<Part> partsOf(const CloudServerRequest &request)
{
    // Everything after "boundary=" is taken as the boundary, so a quoted value or a further
    // parameter would become part of it. A request with another content type yields an empty list.
    const QRegularExpressionMatch boundary
        = QRegularExpression(u"^multipart/form-data; boundary=(.+)$"_s).match(QString::fromLatin1(request.header("content-type")));
    if (!boundary.hasMatch())
        return {};
    const QByteArray delimiter = "--" + boundary.captured(1).toLatin1();
    QList<Part> parts;
    // Requiring the line break after the delimiter keeps an empty form, which holds only the
    // closing "--XyZ--", from being read as a part.
    qsizetype at = request.body.indexOf(delimiter + "\r\n");
    while (at >= 0) {
        const qsizetype start = at + delimiter.size() + 2;
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", start);
        // The line break before the delimiter belongs to the delimiter and not to the content, so
        // it is searched for together with it and stays out of the part's bytes.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headersEnd);
        // A truncated body ends the loop here, and the parts completed so far are still returned.
        if (headersEnd < 0 || next < 0)
            break;
        Part part;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        for (const QByteArray &line : request.body.mid(start, headersEnd - start).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.startsWith("Content-Type: "))
                part.contentType = header.mid(14);
            // The leading "; " matters: without it the pattern would also match inside
            // filename="...", and the file name would overwrite the part name.
            const QRegularExpressionMatch name = QRegularExpression(u"; name=\"([^\"]*)\""_s).match(QString::fromUtf8(header));
            if (name.hasMatch())
                part.name = name.captured(1).toUtf8();
            const QRegularExpressionMatch file = QRegularExpression(u"; filename=\"([^\"]*)\""_s).match(QString::fromUtf8(header));
            if (file.hasMatch())
                part.fileName = file.captured(1).toUtf8();
        }
        part.bytes = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Two dashes right after the delimiter mark the end of the form. Otherwise the search
        // resumes at the delimiter itself, skipping the two bytes of line break before it.
        const qsizetype after = next + 2 + delimiter.size();
        if (request.body.mid(after, 2) == "--")
            break;
        at = next + 2;
    }
    return parts;
}

QList<QByteArray> namesOf(const QList<Part> &parts)
{
    QList<QByteArray> names;
    for (const Part &part : parts)
        names.append(part.name);
    return names;
}

} // namespace

// Qt Test runs the private slots in declaration order: initTestCase once, init before each data
// row, and each _data slot to fill the table of the test it is named after. Helpers belong in the
// plain private section, since a private slot would be run as a test.
class tst_RecordUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_server = std::make_unique<LocalCloudServer>();
        QVERIFY(m_server->start());
        // The address ends in a slash and kUploadPath begins with one, so uploads using this
        // source have both slashes at the join.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl() + u"/"_s; });
        setCloudTimeLimitCap(3000);
        QVERIFY(m_files.isValid());
        // The zero and 0xff bytes show up any handling of the content as text or as a
        // null-terminated string. The _ba literal keeps its full length, including the zero.
        writeFile(u"report.pdf"_s, "%PDF-1.4\n\x00\xff binary"_ba);
        // Makes 300003 bytes, with a distinct ending so that a cut-off tail is noticed.
        writeFile(u"data.csf"_s, QByteArray(300000, '\x5a') + "end"_ba);
        writeFile(u"notes.txt"_s, "notes"_ba);
    }

    void init()
    {
        // Tests that assert that nothing was sent look at the whole request list, so leftovers
        // from an earlier row would fail them.
        m_server->clearRequests();
        m_server->setHandler(nullptr);
        // Replaces whatever reply or redirect the previous test installed for this path.
        m_server->setResponse(kUploadPath, CloudServerResponse::json(R"({"code":0,"data":{"id":5,"dataName":"A1"}})"));
        QVCloundUser::sharedClient()->setToken(u"tok-1"_s);
    }

    void formBodyMatchesGolden()
    {
        // The fixed boundary makes the body reproducible, so it can be compared byte for byte. The
        // fields cover a fraction, nested values, a boolean, null and non-ASCII text, and the file
        // name contains a quote that would otherwise end the header value early.
        MultipartForm form("XyZ");
        form.addFields(QJsonDocument::fromJson(
                           R"({"ratio":0.1,"nested":{"b":"2","a":"1"},"list":["x","y"],"flag":true, "empty":null,"dataName":"A1 冷链","count":3})")
                           .object());
        form.addFile(u"file[0]"_s, u"A1\".pdf"_s, "application/pdf", "%PDF-1.4 x");
        QFile golden(TestSupport::testDataPath(u"data/golden/record-upload.multipart"_s));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(form.body(), golden.readAll());
        QCOMPARE(form.contentType(), "multipart/form-data; boundary=XyZ"_ba);
    }

    // The fields in key order, then file i of the list as "file[i]" named after the record.
    void wireFormat_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QByteArray>>("fileParts");      // name, in order
        QTest::addColumn<QList<QByteArray>>("fileNames");
        QTest::addColumn<QList<QByteArray>>("contentTypes");
        QTest::addColumn<QStringList>("sources"); // the file each part carries
        QTest::newRow("pdf and csf") << QStringList{u"report.pdf"_s, u"data.csf"_s}
                                     << QList<QByteArray>{"file[0]", "file[1]"}
                                     << QList<QByteArray>{"A1.pdf", "A1.csf"}
                                     << QList<QByteArray>{"application/pdf", "application/octet-stream"}
                                     << QStringList{u"report.pdf"_s, u"data.csf"_s};
        // The text file gets no part but still uses up index 0, so the PDF is file[1]: the index
        // is the position in the list, not a count of the parts sent.
        QTest::newRow("other file uses its index") << QStringList{u"notes.txt"_s, u"report.pdf"_s}
                                                   << QList<QByteArray>{"file[1]"} << QList<QByteArray>{"A1.pdf"}
                                                   << QList<QByteArray>{"application/pdf"} << QStringList{u"report.pdf"_s};
        // An upload without files still has to succeed, sending just the four fields.
        QTest::newRow("no files") << QStringList() << QList<QByteArray>() << QList<QByteArray>()
                                  << QList<QByteArray>() << QStringList();
    }
    void wireFormat()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<QByteArray>, fileParts);
        QFETCH(QList<QByteArray>, fileNames);
        QFETCH(QList<QByteArray>, contentTypes);
        QFETCH(QStringList, sources);
        // Deliberately not in key order: localId stands before deviceSN here, while the expected
        // names below have them sorted.
        const QJsonObject parameters{{u"dataName"_s, u"A1"_s}, {u"localId"_s, u"L7"_s}, {u"deviceSN"_s, u"SN9"_s},
                                     {u"recordCount"_s, 480}};

        const QVFileNet::UploadResult result = upload(paths(files), parameters);
        QVERIFY2(result.record, qPrintable(result.detail));
        // The reply holds the id as the number 5, and the record exposes it as text.
        QCOMPARE(result.record->ID, u"5"_s);

        const std::optional<CloudServerRequest> request = m_server->lastRequest(kUploadPath);
        QVERIFY(request);
        QCOMPARE(request->method, "POST"_ba);
        QCOMPARE(request->header("authorization"), "bearer tok-1"_ba);
        const QList<Part> parts = partsOf(*request);
        QList<QByteArray> expected{"dataName", "deviceSN", "localId", "recordCount"};
        expected += fileParts;
        // Has to come before the indexed access below: a mismatch returns from the test, so
        // parts.at() is not reached with too few parts.
        QCOMPARE(namesOf(parts), expected);
        QCOMPARE(parts.at(0).bytes, "A1"_ba);
        QCOMPARE(parts.at(3).bytes, "480"_ba);
        for (qsizetype i = 0; i < fileParts.size(); ++i) {
            // Indexes 0 to 3 are the parameter fields, so file parts start at 4.
            const Part &part = parts.at(4 + i);
            QCOMPARE(part.fileName, fileNames.at(i));
            QCOMPARE(part.contentType, contentTypes.at(i));
            QFile sent(m_files.filePath(sources.at(i)));
            QVERIFY(sent.open(QIODevice::ReadOnly));
            QCOMPARE(part.bytes, sent.readAll());
        }
    }

    // A record must never reach the platform without a file it lists.
    void unreadableListedFileSendsNothing_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("first missing") << QStringList{u"gone.pdf"_s, u"data.csf"_s};
        // The readable file comes first, so an upload that began sending before checking the whole
        // list would be caught by the empty request list.
        QTest::newRow("second missing") << QStringList{u"report.pdf"_s, u"gone.csf"_s};
        QTest::newRow("a folder") << QStringList{u"report.pdf"_s, u"folder.csf"_s};
    }
    void unreadableListedFileSendsNothing()
    {
        QFETCH(QStringList, files);
        // A directory with an accepted extension exists but cannot be read as a file. mkpath also
        // succeeds when the directory is already there, so repeating it for each row is harmless.
        QVERIFY(QDir(m_files.path()).mkpath(u"folder.csf"_s));
        const QVFileNet::UploadResult result = upload(paths(files), {{u"dataName"_s, u"A1"_s}});
        QVERIFY(!result.record);
        QVERIFY(!result.message.isEmpty());
        QVERIFY2(result.detail.contains(u"gone"_s) || result.detail.contains(u"folder"_s), qPrintable(result.detail));
        QVERIFY(m_server->requests().isEmpty());
    }

    // Success takes code 0, as number or text, together with non-null data in a reply whose
    // content type is accepted. A refusal shows the platform's own message when it has one, and
    // the other failures show the fixed text.
    void replies_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("code 0 with data") << CloudServerResponse::json(R"({"code":0,"data":{"id":5}})") << true
                                          << u"上传云报告成功"_s;
        QTest::newRow("code as text") << CloudServerResponse::json(R"({"code":"0","data":{"id":5}})") << true
                                      << u"上传云报告成功"_s;
        QTest::newRow("no data") << CloudServerResponse::json(R"({"code":0})") << false << u"上传失败"_s;
        QTest::newRow("null data") << CloudServerResponse::json(R"({"code":0,"data":null})") << false << u"上传失败"_s;
        QTest::newRow("refused with message") << CloudServerResponse::json(R"({"code":2003,"message":"重复记录"})")
                                              << false << u"重复记录"_s;
        QTest::newRow("no code") << CloudServerResponse::json(R"({"data":{"id":5}})") << false << u"上传失败"_s;
        QTest::newRow("500") << CloudServerResponse::json(R"({"code":0,"data":{}})", 500) << false << u"上传失败"_s;
        QTest::newRow("empty body") << CloudServerResponse::json("") << false << u"上传失败"_s;
        // This row and the html one reuse a successful body and change only the content type, so
        // the differing outcomes come from that header alone.
        CloudServerResponse octet = CloudServerResponse::json(R"({"code":0,"data":{"id":5}})");
        octet.contentType = "application/octet-stream";
        QTest::newRow("octet-stream") << octet << true << u"上传云报告成功"_s;
        CloudServerResponse html = CloudServerResponse::json(R"({"code":0,"data":{"id":5}})");
        html.contentType = "text/html";
        QTest::newRow("html") << html << false << u"上传失败"_s;
        QTest::newRow("not json") << CloudServerResponse::json("<html>") << false << u"上传失败"_s;
        CloudServerResponse closed;
        closed.closeWithoutReply = true;
        QTest::newRow("connection closed") << closed << false << u"上传失败"_s;
    }
    void replies()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        m_server->setResponse(kUploadPath, response);
        const QVFileNet::UploadResult result = upload(paths({u"report.pdf"_s}), {{u"dataName"_s, u"A1"_s}});
        QCOMPARE(result.record.has_value(), ok);
        QCOMPARE(result.message, message);
        // The detail text is present exactly when the upload failed.
        QCOMPARE(result.detail.isEmpty(), ok);
    }

    // A report upload that the platform redirects is not sent on, and what the user reads in
    // the transfer list is that it was redirected and where, not "upload failed".
    void redirectedUploadSaysWhereItWasSent()
    {
        // The target is on the same test server, so a followed redirect would appear among its
        // recorded requests.
        const CloudServerResponse moved = CloudServerResponse::redirect(302, m_server->url(u"/upload-page"_s));
        m_server->setResponse(kUploadPath, moved);
        const QVFileNet::UploadResult result = upload(paths({u"report.pdf"_s}), {{u"dataName"_s, u"A1"_s}});
        QVERIFY(!result.record);
        QVERIFY2(result.message.contains(u"重定向到了"_s) && result.message.contains(m_server->url(u"/upload-page"_s)),
                 qPrintable(result.message));
        QVERIFY(!m_server->lastRequest(u"/upload-page"_s));
    }

    void noPlatformAddressFails()
    {
        CloudHosts::shared().setPlatformSource([] { return QString(); });
        const QVFileNet::UploadResult result = upload(paths({u"report.pdf"_s}), {{u"dataName"_s, u"A1"_s}});
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // later tests without an address. Unlike the one set in initTestCase, this address has no
        // trailing slash.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QVERIFY(!result.record);
        QVERIFY(!result.detail.isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    // Report generation runs on workers, which hand their files straight to the upload.
    void uploadFromAWorkerThread()
    {
        std::optional<QVFileNet::UploadResult> result;
        QThread *caller = nullptr;
        QThread *worker = QThread::create([&] {
            QVFileNet::uploadFiles(paths({u"report.pdf"_s}), {{u"dataName"_s, u"A1"_s}},
                                   [&](const QVFileNet::UploadResult &r) {
                                       caller = QThread::currentThread();
                                       result = r;
                                   });
        });
        worker->start();
        // Blocks this thread's event loop, so uploadFiles has to return on the worker without
        // waiting for anything to be processed here.
        QVERIFY(worker->wait(5000));
        delete worker;
        // The worker is already deleted, so the result must arrive without it. Processing events
        // here lets the callback run on this thread, which the next check confirms.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), TestSupport::kPatienceMs);
        QCOMPARE(caller, QThread::currentThread());
        QVERIFY2(result->record, qPrintable(result->detail));
    }

private:
    // A failed check returns from this helper only, but it still marks the running test function
    // as failed.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QStringList paths(const QStringList &names) const
    {
        QStringList result;
        for (const QString &name : names)
            result.append(m_files.filePath(name));
        return result;
    }

    // Turns the asynchronous upload into a call that returns its result, and checks that the
    // callback ran exactly once.
    QVFileNet::UploadResult upload(const QStringList &files, const QJsonObject &parameters)
    {
        std::optional<QVFileNet::UploadResult> result;
        int calls = 0;
        QVFileNet::uploadFiles(files, parameters, [&](const QVFileNet::UploadResult &r) {
            ++calls;
            result = r;
        });
        // QTRY_VERIFY and QCOMPARE use a plain return on failure, which does not compile in a
        // function that returns a value, so each sits in a lambda called on the spot. After a
        // failure the code carries on, and a timeout ends in a default result.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), TestSupport::kPatienceMs); }();
        // Gives a wrongly repeated callback time to arrive before the calls are counted.
        QTest::qWait(20);
        [&] { QCOMPARE(calls, 1); }();
        return result.value_or(QVFileNet::UploadResult{});
    }

    // Null until initTestCase creates it, then shared by all tests, which is why init resets its
    // state.
    std::unique_ptr<LocalCloudServer> m_server;
    // Deletes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_files;
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
CORVANE_TEST_GUILESS_MAIN(tst_RecordUpload)
#include "tst_recordupload.moc"
