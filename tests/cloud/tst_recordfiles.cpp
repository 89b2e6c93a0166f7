/*
 * Runs record files through their whole way: the folders they go into, batches of downloads, the
 * sink that writes the bytes to disk, and the older upload, list and delete calls. Most tests put
 * an answer on the local server, start an operation with a callback that counts its reports, wait
 * in the event loop for that count to reach one, and then compare the result, the folder and the
 * requests the server saw. init() sets the token again, drops any request handler and removes the
 * Corvane documents folder, so cases do not see each other's files.
 */
#include "cloud/CloudCredentials.h"
#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "cloud/RecordFileSink.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLegacyUploadPath = u"/api/device/DeviceCloudRecord/addRecorderToCloud"_s;
// Listing and deleting share this path; the method item in the query tells the two apart.
const QString kActionPath = u"/apiPralFileAction.do"_s;

FileListItem item(const QString &url, const QString &name)
{
    FileListItem file;
    file.fileUrl = url;
    file.fileName = name;
    return file;
}

// The count is kept beside the result because a batch must report exactly once; a second report
// would otherwise just overwrite the first. The callbacks hold a reference to it, so it has to
// outlive the wait.
struct BatchOutcome
{
    int calls = 0;
    RecordFilesDownload::Result result;
};

struct LegacyOutcome
{
    int calls = 0;
    QVFileNet::LegacyResult result;
};

// The callback holds a reference, so the outcome must stay alive until it has been called. The
// tests see to that by waiting for calls to reach 1 before they return.
QVFileNet::LegacyDone legacyInto(LegacyOutcome &outcome)
{
    return [&outcome](const QVFileNet::LegacyResult &result) {
        ++outcome.calls;
        outcome.result = result;
    };
}

// Looked up at every call and not kept in a constant: a constant would be worked out before
// initTestCase() moves HOME and would point into the real documents folder.
QString documents(const QString &below)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(below);
}

} // namespace

// A cloud record's files and folders on this computer, and the platform's older record
// interface, against the local cloud server.
class tst_RecordFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Documents and Downloads follow the home folder; keep them out of the real one.
        QVERIFY(m_home.isValid());
        // Both variables are set before the application is initialised and before any standard
        // folder is looked up. Qt on Linux reads user-dirs.dirs below XDG_CONFIG_HOME if that is
        // set, which could lead back to the real folders.
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        TestSupport::initTestApplication();
        QVERIFY(m_server.start());
        CloudHosts::shared().setPlatformSource([this] { return m_server.baseUrl(); });
        // Several rows use a server that falls silent; they end when the client's limit runs out,
        // so the cap bounds their length.
        setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        m_server.clearRequests();
        // A handler set by filesWaitForAConnection() would otherwise go on answering in the tests
        // after it.
        m_server.setHandler(nullptr);
        // legacyList() expects this very token in its query, and legacyUpload() that it is not
        // sent as a header.
        QVCloundUser::sharedClient()->setToken(u"tok-3"_s);
        QDir(documents(u"Corvane"_s)).removeRecursively();
    }

    // ---- folders ----------------------------------------------------------------------

    void folders_data()
    {
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // below the documents or downloads folder
        QTest::newRow("record") << false << u"EM51_冷库"_s << u"Corvane/pdf/EM51_冷库"_s;
        QTest::newRow("no name") << false << QString() << u"Corvane/pdf/default"_s;
        // Every two dots become an underscore and a dot, and every slash an underscore, so ../../x
        // turns into _.__._x: one folder name with no step upwards left in it.
        QTest::newRow("hostile name") << false << u"../../x"_s << u"Corvane/pdf/_.__._x"_s;
        // The slash must not make a folder 10 inside 2024; the export gets a single folder.
        QTest::newRow("audit export") << true << u"2024/10"_s << u"Corvane/Logs/2024_10"_s;
        QTest::newRow("audit export, no name") << true << QString() << u"Corvane/Logs/default"_s;
    }
    void folders()
    {
        QFETCH(bool, audit);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString base =
            QStandardPaths::writableLocation(audit ? QStandardPaths::DownloadLocation : QStandardPaths::DocumentsLocation);
        // Asking for the path also makes the folder, as the check for a directory below shows.
        const QString path = audit ? QVFileNet::fileLogFolder(name) : QVFileNet::fileFolder(name);
        QCOMPARE(path, QDir(base).filePath(expected));
        QVERIFY(QFileInfo(path).isDir());
        // The slash at the end of the prefix matters: a sibling folder whose name merely begins
        // like the base would pass without it.
        QVERIFY(path.startsWith(base + u'/'));
    }

    // An empty path is refused with a reason, parents are made along with the folder, and a folder
    // that is already there counts as success. The error pointer may be left out.
    void createFileDir()
    {
        QString error;
        QVERIFY(!QVFileNet::createFileDir(QString(), &error));
        QVERIFY(!error.isEmpty());
        const QString nested = m_files.filePath(u"a/b/c"_s);
        QVERIFY(QVFileNet::createFileDir(nested));
        QVERIFY(QFileInfo(nested).isDir());
        QVERIFY(QVFileNet::createFileDir(nested)); // already there
        // A plain file now holds the name. The call must fail and say that a file of that name
        // exists, and not report success because the path exists.
        QFile blocker(m_files.filePath(u"plain"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        error.clear();
        QVERIFY(!QVFileNet::createFileDir(blocker.fileName(), &error));
        QVERIFY2(error.contains(u"已有同名文件"_s), qPrintable(error));
    }

    // ---- record file downloads -------------------------------------------------------

    void downloadsEveryFile()
    {
        m_server.setResponse(u"/files/r.pdf"_s, {200, "application/pdf", "%PDF-1.4 report", 0, false, -1, false});
        // Larger than a small reply, so the content check below covers more than a few bytes.
        m_server.setResponse(u"/files/r.csf"_s, {200, "application/octet-stream", QByteArray(70000, 'c'), 0, false, -1, false});
        BatchOutcome outcome;
        // A name from the cloud that tries to leave the folder stays inside it.
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(
            {item(m_server.url(u"/files/r.pdf"_s), u"../../R1.pdf"_s), item(m_server.url(u"/files/r.csf"_s), u"R1.csf"_s)},
            u"R1"_s, [&outcome](const RecordFilesDownload::Result &r) {
                ++outcome.calls;
                outcome.result = r;
            });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY2(!outcome.result.folder.isEmpty(), qPrintable(outcome.result.error ? outcome.result.error->message : QString()));
        const QString folder = documents(u"Corvane/pdf/R1"_s);
        QCOMPARE(outcome.result.folder, folder);
        QStringList stored = QDir(folder).entryList(QDir::Files);
        std::sort(stored.begin(), stored.end());
        // In file names the leading dots are dropped and slashes become underscores, so
        // ../../R1.pdf is stored as _.._R1.pdf. Sorted by character code, the capital R comes
        // before the underscore.
        QCOMPARE(stored, (QStringList{u"R1.csf"_s, u"_.._R1.pdf"_s}));
        QFile csf(QDir(folder).filePath(u"R1.csf"_s));
        QVERIFY(csf.open(QIODevice::ReadOnly));
        QCOMPARE(csf.readAll(), QByteArray(70000, 'c'));
        // Gone once it has reported: nothing can report again.
        QTRY_VERIFY_WITH_TIMEOUT(!batch, TestSupport::kPatienceMs);
        QCOMPARE(outcome.calls, 1);
    }

    // A run killed during a download leaves its partial file in the record folder. The next
    // download of the record clears it, and only it: not a file of another name, not one a
    // download of this run is writing, not one that changed too lately to be given up.
    void leftoverPartialFilesAreCleared()
    {
        const QString folder = documents(u"Corvane/pdf/R1"_s);
        QVERIFY(QDir().mkpath(folder));
        // One day back is old enough for a partial file to count as given up.
        const QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
        const auto make = [&folder](const QString &name, const QDateTime &modified) {
            QFile file(QDir(folder).filePath(name));
            // The flush comes before the time is set: bytes still in the buffer would be written
            // at closing and make the file look new again.
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(3000, 'p')) != 3000 || !file.flush())
                return false;
            // An invalid date leaves the time of writing, so the file looks as if another run were
            // still busy with it.
            return !modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime);
        };
        QVERIFY(make(u".0123456789ab.part"_s, longAgo));  // a killed run's
        QVERIFY(make(u".fedcba987654.part"_s, QDateTime())); // being written, by another run
        QVERIFY(make(u"notes.part"_s, longAgo));           // not of our naming
        QVERIFY(make(u".0123456789ab.part.txt"_s, longAgo));
        // One this run's sink is writing, however old it looks.
        RecordFileSink writing(folder, u"other.pdf"_s);
        // A whole piece is handed over, because a smaller amount is gathered in memory first and
        // there would be no partial file to look for.
        writing.append(QByteArray(RecordFileSink::kWriteChunkBytes, 'w'));
        QTRY_COMPARE_WITH_TIMEOUT(writing.backlog(), qint64(0), TestSupport::kPatienceMs);
        QString live;
        // The sink picks its own partial name, so it is found by elimination: the one matching
        // file that is neither of the two made above.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList parts = QDir(folder).entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
                for (const QString &name : parts) {
                    if (name != u".0123456789ab.part" && name != u".fedcba987654.part")
                        live = name;
                }
                return !live.isEmpty();
            }(),
            TestSupport::kPatienceMs);
        {
            // Opened for appending so that the content stays; opening for writing alone would
            // empty the file the sink is still using. With the old date, age no longer protects
            // it, and only the running sink can.
            QFile file(QDir(folder).filePath(live));
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }

        m_server.setResponse(u"/files/r.pdf"_s, {200, "application/pdf", "%PDF-1.4 report", 0, false, -1, false});
        BatchOutcome outcome;
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(
            {item(m_server.url(u"/files/r.pdf"_s), u"R1.pdf"_s)}, u"R1"_s,
            [&outcome](const RecordFilesDownload::Result &r) {
                ++outcome.calls;
                outcome.result = r;
            });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY2(!outcome.result.folder.isEmpty(), qPrintable(outcome.result.error ? outcome.result.error->message : QString()));
        QStringList stored = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        std::sort(stored.begin(), stored.end());
        // Of the files made before the download just .0123456789ab.part is gone, and R1.pdf has
        // been added.
        QStringList expected{u".0123456789ab.part.txt"_s, u".fedcba987654.part"_s, live, u"R1.pdf"_s, u"notes.part"_s};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(stored, expected);
        // Kept open until the folder has been listed, since its partial file is expected there as
        // one still being written.
        writing.finish(false);
    }

    // A batch reports once, whatever happens to its files.
    void batchFailures_data()
    {
        QTest::addColumn<int>("files");      // 0, 1 or 2 listed files
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("domain"); // of the error; empty: none
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("requests");
        // Nothing goes to the server here; the 404 comes with a local error domain, which sets it
        // apart from the status 404 in the next row.
        QTest::newRow("nothing listed") << 0 << false << false << u"localError_Empty"_s << 404 << false << 0;
        QTest::newRow("second file missing") << 2 << true << false << u"network"_s << 404 << false << 2;
        // A batch stopped before its start counts as cancelled and carries no error.
        QTest::newRow("stopped before the start") << 2 << false << true << QString() << 0 << true << 0;
    }
    void batchFailures()
    {
        QFETCH(int, files);
        QFETCH(bool, secondFails);
        QFETCH(bool, stopped);
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(bool, cancelled);
        QFETCH(int, requests);
        m_server.setResponse(u"/files/a.pdf"_s, {200, "application/pdf", "%PDF-1.4 a", 0, false, -1, false});
        m_server.setResponse(u"/files/b.csf"_s, secondFails ? CloudServerResponse{404, "text/html", "<html>gone</html>", 0, false, -1, false}
                                                            : CloudServerResponse{200, "application/octet-stream", "csf", 0, false, -1, false});
        QList<FileListItem> items{item(m_server.url(u"/files/a.pdf"_s), u"B.pdf"_s), item(m_server.url(u"/files/b.csf"_s), u"B.csf"_s)};
        // Takes the first files of the two, so 0 gives an empty list.
        items = items.mid(0, files);
        BatchOutcome outcome;
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(
            items, u"B"_s,
            [&outcome](const RecordFilesDownload::Result &r) {
                ++outcome.calls;
                outcome.result = r;
            },
            [stopped] { return stopped; });
        // The report never comes from inside the call, not even with nothing to download, so the
        // caller holds the batch pointer before it is called back.
        QCOMPARE(outcome.calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        // One failed file is enough: in the second row a.pdf can be fetched, and still no folder
        // is reported.
        QVERIFY(outcome.result.folder.isEmpty());
        QCOMPARE(outcome.result.cancelled, cancelled);
        QCOMPARE(outcome.result.error.has_value(), !domain.isEmpty());
        if (outcome.result.error) {
            QCOMPARE(outcome.result.error->domain, domain);
            QCOMPARE(outcome.result.error->code, code);
            QVERIFY(!outcome.result.error->message.isEmpty());
        }
        QCOMPARE(m_server.requests().size(), requests);
        // The file that failed left nothing behind.
        QVERIFY(!QFileInfo::exists(documents(u"Corvane/pdf/B/B.csf"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!batch, TestSupport::kPatienceMs);
        QCOMPARE(outcome.calls, 1);
    }

    // A file whose body did not all come is not kept: nothing is written under its name or
    // beside it, and the batch reports the error, so the record is not marked downloaded.
    void incompleteFileNotKept_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<qint64>("sizeLimit"); // 0: the product's own
        QTest::addColumn<QString>("says");
        const QByteArray body = "%PDF-1.4 " + QByteArray(100000, 'p');
        // The body has 100009 bytes, of which 3000 are sent before the connection ends. The sixth
        // value is that limit; -1 elsewhere sends the whole body.
        CloudServerResponse cut{200, "application/pdf", body, 0, false, 3000, false};
        QTest::newRow("cut short") << cut << qint64(0) << u"文件传输未完成就结束了"_s;
        CloudServerResponse silent = cut;
        silent.holdOpen = true; // headers and a part, then nothing until the time limit
        // A time-out is named as one, never as a cancelled request.
        QTest::newRow("time-out after the headers") << silent << qint64(0) << u"文件传输未完成就结束了（在规定时间内没有收到数据）"_s;
        // With no headers sent there was no transfer to break off, so the message speaks of the
        // missing data alone.
        CloudServerResponse stalled = cut;
        stalled.stall = true;
        QTest::newRow("time-out before the headers") << stalled << qint64(0) << u"在规定时间内没有收到数据"_s;
        // 100009 bytes exceed the limit of 50000, and the length header tells so before the body
        // is read.
        CloudServerResponse large{200, "application/pdf", body, 0, false, -1, false};
        QTest::newRow("larger than allowed, announced") << large << qint64(50000) << u"文件大于允许的50000字节"_s;
        // Without a length header the size shows only as bytes are counted on arrival; the limit
        // must hold there too, with the same message.
        large.noContentLength = true;
        QTest::newRow("larger than allowed, unannounced") << large << qint64(50000) << u"文件大于允许的50000字节"_s;
    }
    void incompleteFileNotKept()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(qint64, sizeLimit);
        QFETCH(QString, says);
        RecordFilesDownload::setMaximumFileSize(sizeLimit);
        // The limit is shared by all downloads. The guard puts the product's own back even when a
        // failed check leaves the test early.
        const auto restore = qScopeGuard([] { RecordFilesDownload::setMaximumFileSize(0); });
        m_server.setResponse(u"/files/cut.pdf"_s, response);
        BatchOutcome outcome;
        // The returned pointer is not kept: the batch lives on without an owner here until it has
        // reported.
        QVFileNet::downloadFilesWithURLs({item(m_server.url(u"/files/cut.pdf"_s), u"Cut.pdf"_s)}, u"Cut"_s,
                                         [&outcome](const RecordFilesDownload::Result &r) {
                                             ++outcome.calls;
                                             outcome.result = r;
                                         });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.calls == 1, 30000);
        QVERIFY(outcome.result.folder.isEmpty());
        QVERIFY(!outcome.result.cancelled);
        QVERIFY(outcome.result.error);
        QVERIFY2(outcome.result.error->message.contains(says), qPrintable(outcome.result.error->message));
        // The text says that the request was cancelled. It may not appear for a time-out or a size
        // limit, since nobody cancelled anything.
        QVERIFY2(!outcome.result.error->message.contains(u"请求已取消"_s), qPrintable(outcome.result.error->message));
        const QString folder = documents(u"Corvane/pdf/Cut"_s);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // What arrives must be what the record lists: a report is a PDF, and no file is a
    // gateway's web page. Anything else is not kept (an earlier file stays as it was) and
    // the batch fails, so the record is not counted as downloaded.
    void wrongContentNotKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("kept");
        // Sets type and body and leaves the other members at their defaults, so a row differs in
        // what arrives and in nothing else.
        const auto reply = [](const QByteArray &type, const QByteArray &body) {
            CloudServerResponse response;
            response.contentType = type;
            response.body = body;
            return response;
        };
        const QByteArray pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj";
        // The length is given because the bytes contain zeros, at which a plain text conversion
        // would stop.
        const QByteArray csf("\x43\x53\x46\x00\x01\x00\x00\x80", 8);
        QTest::newRow("report") << u"Cloud2.pdf"_s << reply("application/pdf", pdf) << true;
        QTest::newRow("report as octet-stream") << u"Cloud2.pdf"_s << reply("application/octet-stream", pdf) << true;
        // The stored name must keep its capitals, as the folder listing at the end compares it
        // exactly.
        QTest::newRow("report, name in capitals") << u"CLOUD2.PDF"_s << reply("application/pdf", pdf) << true;
        QTest::newRow("gateway page as report")
            << u"Cloud2.pdf"_s << reply("text/html", "<!DOCTYPE html><html><title>502 Bad Gateway</title></html>") << false;
        QTest::newRow("JSON as report") << u"Cloud2.pdf"_s << reply("application/json", R"({"code":500,"msg":"x"})") << false;
        // The type claims a PDF, but the bytes do not begin like one; for a report the content
        // decides.
        QTest::newRow("typed PDF, not one") << u"Cloud2.pdf"_s << reply("application/pdf", "PK\x03\x04 zip") << false;
        QTest::newRow("empty report") << u"Cloud2.pdf"_s << reply("application/pdf", "") << false;
        QTest::newRow("data file") << u"Cloud2.csf"_s << reply("application/octet-stream", csf) << true;
        QTest::newRow("gateway page as data file") << u"Cloud2.csf"_s << reply("text/html", "<html>busy</html>") << false;
        // A web page is recognised by its content, even behind a line break, in small letters and
        // with a binary type.
        QTest::newRow("web page typed as binary")
            << u"Cloud2.csf"_s << reply("application/octet-stream", "\r\n<!doctype html><html>busy</html>") << false;
    }
    void wrongContentNotKept()
    {
        QFETCH(QString, name);
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, kept);
        m_server.setResponse(u"/files/content"_s, response);
        const QString folder = documents(u"Corvane/pdf/Cloud2"_s);
        const QString stored = QDir(folder).filePath(name);
        QVERIFY(QDir().mkpath(folder));
        // The name is taken beforehand, so a good download must replace this file and a refused
        // one must leave it untouched.
        QFile older(stored);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("earlier file");
        older.close();

        BatchOutcome outcome;
        QVFileNet::downloadFilesWithURLs({item(m_server.url(u"/files/content"_s), name)}, u"Cloud2"_s,
                                         [&outcome](const RecordFilesDownload::Result &r) {
                                             ++outcome.calls;
                                             outcome.result = r;
                                         });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QCOMPARE(outcome.result.folder.isEmpty(), !kept);
        QCOMPARE(outcome.result.error.has_value(), !kept);
        // Opened again by its path, so it reads whatever now has the name: the new body or the
        // earlier bytes.
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), kept ? response.body : "earlier file"_ba);
        // Exactly one name, hidden files included, also rules out a partial file left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        if (!kept)
            QVERIFY2(outcome.result.error->message.contains(u"/files/content"_s), qPrintable(outcome.result.error->message));
    }

    // A file goes to disk as it arrives rather than being held whole until its end: with
    // part of the body sent and the rest held back, that part is already in the folder (but
    // for the last piece gathered for the writers), beside the file's name, which only a
    // whole file takes. Cancelled, it is removed.
    void fileWrittenAsItArrives()
    {
        const qint64 sent = 2000000;
        // 2000000 of 3000009 bytes are sent. With holdOpen the connection then stays up, so the
        // download is neither complete nor cut off but simply waiting.
        CloudServerResponse held{200, "application/pdf", "%PDF-1.4 " + QByteArray(3000000, 'p'), 0, false, int(sent), false};
        held.holdOpen = true;
        m_server.setResponse(u"/files/held.pdf"_s, held);
        BatchOutcome outcome;
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(
            {item(m_server.url(u"/files/held.pdf"_s), u"Held.pdf"_s)}, u"Held"_s,
            [&outcome](const RecordFilesDownload::Result &r) {
                ++outcome.calls;
                outcome.result = r;
            });
        const QString folder = documents(u"Corvane/pdf/Held"_s);
        // Adds up everything in the folder, hidden files too, because the bytes are under a
        // temporary name until the file is whole.
        const auto onDisk = [&folder] {
            qint64 bytes = 0;
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                bytes += file.size();
            return bytes;
        };
        // Up to one piece may still be gathered in memory, so the folder can lag behind the bytes
        // sent by that much and no more.
        QTRY_VERIFY_WITH_TIMEOUT(onDisk() >= sent - RecordFileSink::kWriteChunkBytes, TestSupport::kPatienceMs);
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(u"Held.pdf"_s)));
        QVERIFY(batch);
        batch->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(outcome.result.cancelled);
        // Polled rather than checked once: the partial file may go a little after the batch has
        // reported.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList(), TestSupport::kPatienceMs);
    }

    // Bytes handed over in pieces of every size, some across the writers' piece boundary and
    // some read straight from a device, come out whole and in order, in a folder the first
    // write makes; sinks that follow, on pieces reused from it, carry none of its bytes, also
    // when two of them make the same folder at once.
    void sinkKeepsEveryByteInOrder()
    {
        // Two full pieces and a part of a third, so writes have to cross piece boundaries and end
        // on an incomplete one.
        QByteArray body(int(RecordFileSink::kWriteChunkBytes * 2 + 12345), Qt::Uninitialized);
        // The second term keeps the pattern from repeating every 256 bytes. Bytes 0 and 256 are
        // both 0, but byte 1024 is 7168 + 1, which leaves 1, so bytes put in the wrong place are
        // noticed.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 7 + i / 977) & 0xff);
        struct Expected
        {
            QString folder;
            QString name;
            QByteArray bytes;
        };
        const QString first = documents(u"Corvane/pdf/Made/Here"_s);
        const QString both = documents(u"Corvane/pdf/Made/Both"_s);
        // The first round has one large file and a folder nobody made before. The second has two
        // short files for the same new folder, with contents unlike the start of the first, so
        // bytes left in a reused piece would show.
        const QList<QList<Expected>> rounds{{{first, u"whole.bin"_s, body}},
                                            {{both, u"a.bin"_s, body.left(1000)}, {both, u"b.bin"_s, body.mid(7, 900)}}};
        QVERIFY(!QFileInfo::exists(documents(u"Corvane/pdf/Made"_s)));
        for (const QList<Expected> &round : rounds) {
            std::vector<std::unique_ptr<RecordFileSink>> sinks;
            int finished = 0;
            for (const Expected &file : round) {
                sinks.push_back(std::make_unique<RecordFileSink>(file.folder, file.name));
                RecordFileSink &sink = *sinks.back();
                qsizetype at = 0;
                // mid() stops at the end of the bytes: the 1000 of a.bin go in as 1 and 999, then
                // as two empty parts, which must do no harm.
                for (const qsizetype size : {1, 4096, 600000, 77}) {
                    const QByteArray part = file.bytes.mid(at, size);
                    sink.append(part);
                    at += part.size();
                }
                auto rest = std::make_shared<QBuffer>();
                rest->setData(file.bytes.mid(at));
                QVERIFY(rest->open(QIODevice::ReadOnly));
                // The work happens in the condition: each call takes up to 300000 bytes from the
                // device, and 0 means that it is used up.
                while (sink.appendFrom(*rest, 300000) > 0) {
                }
            }
            // Finished in a loop of its own, so that in the second round both sinks are open
            // together and meet when making the folder.
            for (const std::unique_ptr<RecordFileSink> &sink : sinks)
                sink->finish(true, [&finished](const std::optional<QString> &why) {
                    // A failed check returns from this callback before the count, so the wait
                    // below fails as well. No reason given means that the file was stored.
                    QVERIFY2(!why, qPrintable(why.value_or(QString())));
                    ++finished;
                });
            QTRY_COMPARE_WITH_TIMEOUT(finished, int(round.size()), TestSupport::kPatienceMs);
            for (const Expected &file : round) {
                QFile written(QDir(file.folder).filePath(file.name));
                QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(written.fileName()));
                QCOMPARE(written.readAll(), file.bytes);
            }
        }
    }

    // A file that cannot be written fails the batch with the reason; nothing counts as there.
    void unwritableFolderFailsTheBatch()
    {
        m_server.setResponse(u"/files/w.pdf"_s, {200, "application/pdf", "%PDF-1.4 w", 0, false, -1, false});
        const QString folder = documents(u"Corvane/pdf/Blocked"_s);
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        // A plain file takes the name of the record folder, so the folder cannot be made, whatever
        // rights the test runs with.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BatchOutcome outcome;
        QVFileNet::downloadFilesWithURLs({item(m_server.url(u"/files/w.pdf"_s), u"W.pdf"_s)}, u"Blocked"_s,
                                         [&outcome](const RecordFilesDownload::Result &r) {
                                             ++outcome.calls;
                                             outcome.result = r;
                                         });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(outcome.result.folder.isEmpty());
        QVERIFY(outcome.result.error);
        // The message names the folder, so the user can see which path stands in the way, and the
        // blocking file is left as it was.
        QVERIFY2(outcome.result.error->message.contains(folder), qPrintable(outcome.result.error->message));
        QVERIFY(QFileInfo(folder).isFile());
    }

    // The cancel waits until the server has seen the request, so it strikes a running download and
    // not one that has yet to start. The result is marked as cancelled and carries no error, and
    // the batch then removes itself.
    void cancelEndsRunningFiles()
    {
        CloudServerResponse stall;
        stall.stall = true;
        m_server.setResponse(u"/files/slow.pdf"_s, stall);
        BatchOutcome outcome;
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(
            {item(m_server.url(u"/files/slow.pdf"_s), u"S.pdf"_s)}, u"S"_s, [&outcome](const RecordFilesDownload::Result &r) {
                ++outcome.calls;
                outcome.result = r;
            });
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, TestSupport::kPatienceMs);
        QVERIFY(batch);
        batch->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(outcome.result.cancelled);
        QVERIFY(!outcome.result.error);
        QTRY_VERIFY_WITH_TIMEOUT(!batch, TestSupport::kPatienceMs);
    }

    // Qt opens six connections to a server and queues the rest with their time-outs running:
    // record files are handed to it only while fewer than five requests run to their server,
    // so a request of another kind (a page of the list) is answered while five files are
    // held; files still waiting when their batch is cancelled never go out, and the
    // connections they would have used are free again for the next batch.
    void filesWaitForAConnection()
    {
        // One more than the connections to a server. With six that makes seven files: five run,
        // and two are left waiting in the batch.
        constexpr int kFiles = kCloudConnectionsPerServer + 1;
        m_server.setHandler([](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == u"/api/page"_s)
                return CloudServerResponse::json(R"({"code":0})");
            CloudServerResponse file;
            file.contentType = "application/pdf";
            file.body = "%PDF-1.4 " + request.path.toUtf8();
            // Held replies stay unanswered until releaseHeld(), which keeps their connections busy
            // for as long as the test needs.
            file.held = request.path.startsWith(u"/files/held/"_s);
            return file;
        });
        // Frees the held replies on an early return as well, so that they do not burden later
        // tests.
        const auto restore = qScopeGuard([this] { m_server.releaseHeld(); });
        QList<FileListItem> files;
        for (int f = 0; f < kFiles; ++f)
            files.append(item(m_server.url(u"/files/held/%1.pdf"_s.arg(f)), u"H%1.pdf"_s.arg(f)));
        BatchOutcome held;
        QPointer<RecordFilesDownload> batch = QVFileNet::downloadFilesWithURLs(files, u"H"_s, [&held](const RecordFilesDownload::Result &r) {
            ++held.calls;
            held.result = r;
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server.heldCount(), kCloudConnectionsPerServer - 1, TestSupport::kPatienceMs);
        // Counted on the client's side too: the server shows what arrived, this what the client
        // has given out.
        QCOMPARE(cloudRequestsRunning(QUrl(m_server.baseUrl())), kCloudConnectionsPerServer - 1);

        std::optional<HttpOutcome> page;
        HttpRequestSpec spec;
        spec.url = QUrl(m_server.url(u"/api/page"_s));
        // Sent directly and not as a record file, so it takes the connection the files leave free.
        sendHttp(spec, [&page](const HttpOutcome &outcome) { page = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(page.has_value(), TestSupport::kPatienceMs);
        QVERIFY2(page->reply && page->reply->status == 200, qPrintable(page->error ? page->error->message : QString()));

        QVERIFY(batch);
        // Cancelled before the held replies are released. The other way round, finished files
        // would free their places and the waiting ones would be sent.
        batch->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(held.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(held.result.cancelled);
        m_server.releaseHeld();
        // Cancelled requests must leave the count again; if they did not, the next batch would
        // wait for places that never come free.
        QTRY_COMPARE_WITH_TIMEOUT(cloudRequestsRunning(QUrl(m_server.baseUrl())), 0, TestSupport::kPatienceMs);

        BatchOutcome next;
        QVFileNet::downloadFilesWithURLs({item(m_server.url(u"/files/next.pdf"_s), u"N.pdf"_s)}, u"N"_s,
                                         [&next](const RecordFilesDownload::Result &r) {
                                             ++next.calls;
                                             next.result = r;
                                         });
        QTRY_COMPARE_WITH_TIMEOUT(next.calls, 1, TestSupport::kPatienceMs);
        QVERIFY2(!next.result.folder.isEmpty(), qPrintable(next.result.error ? next.result.error->message : QString()));
        const QList<CloudServerRequest> asked = m_server.requests();
        // Counts the held paths alone, since the server has also seen the page and next.pdf. Five
        // means that the two waiting files never went out.
        const auto heldFilesAsked = std::count_if(asked.cbegin(), asked.cend(), [](const CloudServerRequest &r) {
            return r.path.startsWith(u"/files/held/"_s);
        });
        QCOMPARE(heldFilesAsked, kCloudConnectionsPerServer - 1);
    }

    // A single file from the cloud lands under its own name; a gateway's page in its place
    // is not kept.
    void singleFileDownload_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("kept");
        QTest::newRow("file") << CloudServerResponse{200, "application/pdf", "%PDF single", 0, false, -1, false} << true;
        QTest::newRow("web page") << CloudServerResponse{200, "text/html", "<html>502</html>", 0, false, -1, false} << false;
    }
    void singleFileDownload()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, kept);
        m_server.setResponse(u"/share/manual.pdf"_s, response);
        // Unlike a batch, this download belongs to the caller and does nothing until start(), so
        // the callback can be set in between. It has to stay alive until the result is in.
        std::unique_ptr<FileDownload> download = QVFileNet::downloadFileWithURL(m_server.url(u"/share/manual.pdf"_s));
        std::optional<FileDownload::Result> result;
        download->setFinishedCallback([&result](const FileDownload::Result &r) { result = r; });
        download->start();
        QTRY_VERIFY_WITH_TIMEOUT(result, TestSupport::kPatienceMs);
        // Stored directly in the pdf folder, without a record folder between. A refused file
        // reports an empty path.
        QCOMPARE(result->filePath, kept ? documents(u"Corvane/pdf/manual.pdf"_s) : QString());
        QCOMPARE(QFileInfo::exists(documents(u"Corvane/pdf/manual.pdf"_s)), kept);
    }

    // ---- the older interface ---------------------------------------------------------

    void legacyUpload_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("records");
        // The id comes as a number and must end up as the text 41; deviceType, signed and tempUnit
        // land in members with slightly different names.
        QTest::newRow("stored") << CloudServerResponse::json(
            R"({"success":true,"result":[{"id":41,"deviceType":"MirEx 8","signed":1,"tempUnit":"℃","dataName":"L1"}]})")
                                << true << u"上传云报告成功"_s << 1;
        QTest::newRow("refused with its reason") << CloudServerResponse::json(R"({"success":false,"msg":"空间不足"})") << false
                                                 << u"空间不足"_s << 0;
        // Success needs a record to show for it: an empty result counts as a failure despite the
        // flag.
        QTest::newRow("success without records") << CloudServerResponse::json(R"({"success":true,"result":[]})") << false
                                                 << u"上传失败"_s << 0;
        // The status outweighs the body, which claims success.
        QTest::newRow("status 500") << CloudServerResponse::json(R"({"success":true})", 500) << false << u"上传失败"_s << 0;
        QTest::newRow("malformed JSON") << CloudServerResponse::json(R"({"success":)") << false << u"上传失败"_s << 0;
    }
    void legacyUpload()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(int, records);
        m_server.setResponse(kLegacyUploadPath, response);
        const QString pdf = m_files.filePath(u"legacy.pdf"_s);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.3 legacy");
        file.close();
        LegacyOutcome outcome;
        QVFileNet::uploadFilesWithPath(pdf, QJsonObject{{u"dataName"_s, u"L1"_s}, {u"file[0].pdfFileName"_s, u"L1.pdf"_s}},
                                       legacyInto(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QCOMPARE(outcome.result.ok(), ok);
        QCOMPARE(outcome.result.message, message);
        QCOMPARE(outcome.result.records.size(), records);
        if (records) {
            const ApiPRalFileVo &record = outcome.result.records.first();
            QCOMPARE(record.ID, u"41"_s);
            QCOMPARE(record.deviceType1, u"MirEx 8"_s);
            QCOMPARE(record.signed1, 1);
            QCOMPARE(record.tempUnits, u"℃"_s);
        }
        const std::optional<CloudServerRequest> request = m_server.lastRequest(kLegacyUploadPath);
        QVERIFY(request);
        // init() has set a token, so its absence here shows that the older interface does not send
        // it as a header.
        QVERIFY(request->header("authorization").isEmpty());
        // The file goes out under the name from file[0].pdfFileName, not under legacy.pdf, its
        // name on disk.
        QVERIFY(request->body.contains(R"(name="pdf"; filename="L1.pdf")"));
        QVERIFY(request->body.contains("%PDF-1.3 legacy"));
    }

    // An older-interface upload the platform redirects says where it was sent, not "upload
    // failed", and is not sent on.
    void legacyUploadRedirectedSaysWhere()
    {
        const CloudServerResponse moved = CloudServerResponse::redirect(302, m_server.url(u"/upload-page"_s));
        m_server.setResponse(kLegacyUploadPath, moved);
        const QString pdf = m_files.filePath(u"moved.pdf"_s);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.3 legacy");
        file.close();
        LegacyOutcome outcome;
        QVFileNet::uploadFilesWithPath(pdf, QJsonObject{{u"dataName"_s, u"L3"_s}, {u"file[0].pdfFileName"_s, u"L3.pdf"_s}},
                                       legacyInto(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(!outcome.result.ok());
        // Compared as numbers. The redirect has its own kind, so a caller can tell it from other
        // failures.
        QCOMPARE(int(outcome.result.error->kind), int(CloudError::Kind::Redirected));
        QVERIFY2(outcome.result.message.contains(u"重定向到了"_s)
                     && outcome.result.message.contains(m_server.url(u"/upload-page"_s)),
                 qPrintable(outcome.result.message));
        // The target is on the same server, so a request that followed the redirect would have
        // been recorded here.
        QVERIFY(!m_server.lastRequest(u"/upload-page"_s));
    }

    // The file is opened before anything is sent. When that fails, the callback still comes once,
    // with an error that names the file, and the server sees no request.
    void legacyUploadOfUnreadablePdfSendsNothing()
    {
        LegacyOutcome outcome;
        QVFileNet::uploadFilesWithPath(m_files.filePath(u"missing.pdf"_s), QJsonObject{{u"dataName"_s, u"L2"_s}},
                                       legacyInto(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QVERIFY(!outcome.result.ok());
        QVERIFY(outcome.result.error->message.contains(u"missing.pdf"_s));
        QVERIFY(m_server.requests().isEmpty());
    }

    void legacyList_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("records");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("says");
        CloudServerResponse stall;
        stall.stall = true;
        // Three rows, two records: the bare 7 is no object and is skipped. The total is the
        // server's own count over all pages, not the number of rows here.
        QTest::newRow("page") << CloudServerResponse::json(R"({"total":95,"rows":[{"id":"a1","deviceType":"KQ-4"},{"id":"a2"},7]})")
                              << true << 2 << qint64(95) << QString();
        // Without rows the page is a good but empty one, and the announced 95 is dropped with
        // them.
        QTest::newRow("no rows") << CloudServerResponse::json(R"({"total":95})") << true << 0 << qint64(0) << QString();
        QTest::newRow("not a dictionary") << CloudServerResponse::json(R"([1,2])") << false << 0 << qint64(0) << u"不是JSON对象"_s;
        QTest::newRow("status 500") << CloudServerResponse::json(R"({})", 500) << false << 0 << qint64(0) << u"状态码500"_s;
        QTest::newRow("malformed JSON") << CloudServerResponse::json(R"({"rows":)") << false << 0 << qint64(0) << u"不是有效的JSON"_s;
        QTest::newRow("time-out") << stall << false << 0 << qint64(0) << QString();
    }
    void legacyList()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, ok);
        QFETCH(int, records);
        QFETCH(qint64, total);
        QFETCH(QString, says);
        m_server.setResponse(kActionPath, response);
        QString error;
        // The user id is taken from the stored credentials, not passed to the call, and comes back
        // as userid in the query below.
        QVERIFY(CloudCredentials::storeUserId(318, &error));
        LegacyOutcome outcome;
        QVFileNet::getFileListPage(2, 40, legacyInto(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QCOMPARE(outcome.result.ok(), ok);
        QCOMPARE(outcome.result.records.size(), records);
        QCOMPARE(outcome.result.total, total);
        if (!ok)
            QVERIFY2(!outcome.result.message.isEmpty() && outcome.result.message.contains(says), qPrintable(outcome.result.message));
        if (records)
            QCOMPARE(outcome.result.records.first().deviceType1, u"KQ-4"_s);
        const std::optional<CloudServerRequest> request = m_server.lastRequest(kActionPath);
        QVERIFY(request);
        QCOMPARE(request->query.queryItemValue(u"method"_s), u"getList"_s);
        QCOMPARE(request->query.queryItemValue(u"userid"_s), u"318"_s);
        QCOMPARE(request->query.queryItemValue(u"page"_s), u"2"_s);
        QCOMPARE(request->query.queryItemValue(u"rows"_s), u"40"_s);
        // The list call carries the token in its query, where the upload sends it in no header.
        QCOMPARE(request->query.queryItemValue(u"token"_s), u"tok-3"_s);
    }

    void legacyDelete_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << CloudServerResponse::json(R"({"success":true})") << true << u"删除成功"_s;
        // A refused delete gives its reason in result, whereas a refused upload gives it in msg.
        QTest::newRow("refused") << CloudServerResponse::json(R"({"success":false,"result":"记录不存在"})") << false << u"记录不存在"_s;
        // The message names the status, unlike the upload, which answers a status 500 with its
        // general failure text.
        QTest::newRow("status 500") << CloudServerResponse::json(R"({})", 500) << false << u"服务器返回了状态码500"_s;
    }
    void legacyDelete()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        m_server.setResponse(kActionPath, response);
        LegacyOutcome outcome;
        QVFileNet::deleteFilesBylocalIds(u"id1,id2"_s, legacyInto(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, TestSupport::kPatienceMs);
        QCOMPARE(outcome.result.ok(), ok);
        QCOMPARE(outcome.result.message, message);
        const std::optional<CloudServerRequest> request = m_server.lastRequest(kActionPath);
        QVERIFY(request);
        QCOMPARE(request->query.queryItemValue(u"method"_s), u"delete"_s);
        // Fully decoded, because the comma between the ids may travel percent-encoded; the two
        // spellings have to compare alike.
        QCOMPARE(request->query.queryItemValue(u"localIds"_s, QUrl::FullyDecoded), u"id1,id2"_s);
    }

private:
    QTemporaryDir m_home;
    // Holds the PDFs to upload and the folders made by createFileDir(). init() does not empty it,
    // so the tests use different names in it.
    QTemporaryDir m_files;
    LocalCloudServer m_server;
};

CORVANE_TEST_GUILESS_MAIN(tst_RecordFiles)
#include "tst_recordfiles.moc"
