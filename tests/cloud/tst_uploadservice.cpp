/*
 * Runs the upload service against an HTTP server on the same machine and checks what the user, the
 * local store, the transfer lists and the server each end up with. A test builds a request for the
 * stored data set "log-1", hands it to the service, then spins the event loop until uploadFinished
 * arrives before it looks at the record's status. The record is one shared object, so the request,
 * the service, the manager's lists and the test see the same status change. The server lives for
 * the whole suite, while profile, manager and service are rebuilt around each test, in that order,
 * because each later one leans on an earlier one. The last two tests work as a pair: one starts
 * this program again as a child process, the other is what that child runs.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVUploadService.h"
#include "cloud/RecordFilesDownload.h"
#include "cloud/RecordFolder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/files/ReadingFixture.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString kServiceUploadPath = u"/api/device/DeviceCloudRecord/addRecorderToCloud"_s;
// The id comes back as the stored log's cId. The createTime carries no zone, and outcomes()
// expects it to be read as UTC.
const QByteArray kAccepted = R"({"code":0,"data":{"id":"c-9","dataName":"A1","localId":"log-1","userDesc":"",
                                "createTime":"2026-05-04 10:00:00","travelDesc":"trip"}})";

// Writes two small report files, or the files the row names.
UploadFileGenerator fixedFiles(QStringList names = {u"A1.pdf"_s, u"A1.csf"_s})
{
    // The names are captured by copy because the generator is kept by the service and runs after
    // fixedFiles() has returned. A name starting with "missing" is listed in the result but never
    // written, so the uploader is handed a path it cannot open.
    return [names](const UploadFileJob &job, QString *) -> std::optional<QStringList> {
        QDir().mkpath(job.folder);
        QStringList paths;
        for (const QString &name : names) {
            const QString path = QDir(job.folder).filePath(name);
            if (!name.startsWith(u"missing"_s)) {
                // The file closes, and so flushes, at the end of this block, before the paths are
                // returned to whoever reads them.
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write("bytes of " + name.toUtf8()) < 0)
                    return std::nullopt;
            }
            paths.append(path);
        }
        return paths;
    };
}

// The "generation failed" row expects the service's general text for this case, not the "disk
// full" given here.
UploadFileGenerator failingFiles()
{
    return [](const UploadFileJob &, QString *error) -> std::optional<QStringList> {
        *error = u"disk full"_s;
        return std::nullopt;
    };
}

// Counts the uploads the server has received since init() cleared its list; the comparison adds 0
// or 1. Requests to other paths are left out, so a test can require exactly 0 or 1 here.
qsizetype uploadsAt(const LocalCloudServer &server)
{
    qsizetype count = 0;
    for (const CloudServerRequest &request : server.requests())
        count += request.path == kServiceUploadPath;
    return count;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each test
// function and around each row of a _data function. Helpers belong in the plain private section
// below, or they would be run as tests.
class tst_UploadService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // One server serves the whole suite. What a test changes on it is put back by init(), not
        // by the test itself.
        m_server = std::make_unique<LocalCloudServer>();
        QVERIFY(m_server->start());
        // The address is asked for through m_server at each call, so the server has to be started
        // and alive whenever the cloud code wants its platform.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
    }

    void init()
    {
        // The profile comes first: the store is used a few lines down, and the service's queue
        // file lies under the profile's path.
        m_profile = std::make_unique<StoreTestProfile>();
        m_server->clearRequests();
        m_server->setHandler({});
        // Tests replace this reply and also log the user out, so the accepting reply, the login
        // and the token are set anew before each test and row.
        m_server->setResponse(kServiceUploadPath, CloudServerResponse::json(kAccepted));
        QVCloundUser::sharedClient()->setIsLogin(true);
        QVCloundUser::sharedClient()->setToken(u"tok-1"_s);
        // The stored data set that requestFor() refers to by logid. The remark and the data bytes
        // are markers: outcomes() checks that an accepted upload leaves both as they are.
        DeviceLog log;
        log.logid = u"log-1"_s;
        log.logName = u"A1"_s;
        log.comment = u"local remark"_s;
        log.data = QByteArray("archive");
        QVERIFY(LocalStore::shared().save(log));
        m_manager = std::make_unique<QVDownloadManager>();
        m_service = makeService();
    }

    void cleanup()
    {
        // Reverse order of creation: the service was given a bare pointer to the manager, and its
        // queue file lies in the profile, so it has to go before both.
        m_service.reset();
        m_manager.reset();
        m_profile.reset();
    }

    // Every upload ends accepted or failed with a reason; a failed one stays listed.
    void outcomes_data()
    {
        // The sent column separates failures after a request (1) from those that must stop before
        // one (0). Qt Test requires each value to have exactly its column's type, hence the qint64
        // casts in the rows.
        QTest::addColumn<CloudServerResponse>("reply");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("message");
        const QStringList both{u"A1.pdf"_s, u"A1.csf"_s};
        QTest::newRow("accepted") << CloudServerResponse::json(kAccepted) << both << true << true
                                  << qint64(CloudTransferDone) << 1 << QString();
        QTest::newRow("server error") << CloudServerResponse::json("{}", 500) << both << true << true
                                      << qint64(CloudTransferUploadFailed) << 1 << u"上传失败"_s;
        QTest::newRow("empty reply") << CloudServerResponse::json("") << both << true << true
                                     << qint64(CloudTransferUploadFailed) << 1 << u"上传失败"_s;
        // The reply's own message is the expected reason here, whereas the 500 row expects the
        // general upload failure text.
        QTest::newRow("refused") << CloudServerResponse::json(R"({"code":7,"message":"quota"})") << both << true << true
                                 << qint64(CloudTransferUploadFailed) << 1 << u"quota"_s;
        // The server would accept this upload, so the failure can come only from the PDF that was
        // never written, and no request may go out.
        QTest::newRow("unreadable pdf") << CloudServerResponse::json(kAccepted)
                                        << QStringList{u"missing.pdf"_s, u"A1.csf"_s} << true << true
                                        << qint64(CloudTransferUploadFailed) << 0 << u"上传失败"_s;
        QTest::newRow("generation failed") << CloudServerResponse::json(kAccepted) << both << false << true
                                           << qint64(CloudTransferUploadFailed) << 0 << u"生成文件失败"_s;
        // The files could be generated and the server would accept them; the missing login alone
        // has to stop the upload before any request.
        QTest::newRow("not logged in") << CloudServerResponse::json(kAccepted) << both << true << false
                                       << qint64(CloudTransferUploadFailed) << 0 << u"请先登录云账户"_s;
    }

    void outcomes()
    {
        QFETCH(CloudServerResponse, reply);
        QFETCH(QStringList, files);
        QFETCH(bool, generated);
        QFETCH(bool, loggedIn);
        QFETCH(qint64, status);
        QFETCH(int, sent);
        QFETCH(QString, message);
        m_server->setResponse(kServiceUploadPath, reply);
        QVCloundUser::sharedClient()->setIsLogin(loggedIn);
        m_service->setFileGenerator(generated ? fixedFiles(files) : failingFiles());
        QSignalSpy finished(m_service.get(), &QVUploadService::uploadFinished);
        bool saved = false;
        // The outer optional tells whether the callback ran at all, the inner one whether it was
        // given a record.
        std::optional<std::optional<ApiPRalFileVo>> answered;
        UploadRequest request = requestFor(ReadingFixture::reading());
        request.files = [&](const std::optional<ApiPRalFileVo> &record) { answered = record; };
        request.saveDatabase = [&](bool ok, const QString &) { saved = ok; };
        // Shares the object with the request, so status changes made by the service show here, and
        // the list comparisons below test for this very record.
        const TransferRecord record = request.pdfData;
        m_service->uploadPDFData(request);
        // No event loop has run since the call, so uploadPDFData must set the waiting status and
        // list the record before it returns.
        QCOMPARE(record->cloundStatus, qint64(CloudTransferWaiting));
        QCOMPARE(m_manager->unDownloadArray(), TransferRecordList{record});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(record->cloundStatus, status);
        QCOMPARE(uploadsAt(*m_server), sent);
        QVERIFY(!m_service->isActive(record));
        QCOMPARE(m_service->failureMessage(record), message.isEmpty() ? QString() : localizedString(message));
        if (status == CloudTransferDone) {
            // The save is waited for separately, so the test also holds when the database callback
            // comes after uploadFinished.
            QTRY_VERIFY_WITH_TIMEOUT(saved, TestSupport::kPatienceMs);
            QVERIFY(answered && answered->has_value());
            QVERIFY(m_manager->unDownloadArray().isEmpty());
            QCOMPARE(m_manager->completeArray(), TransferRecordList{record});
            // Read back from the store to check the merge: cId, pdfUrl and logTime are filled in,
            // while the local remark and data survive. pdfUrl is the record's folder, not the
            // PDF's path.
            const std::optional<DeviceLog> log = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, u"log-1"_s).value;
            QVERIFY(log);
            QCOMPARE(log->cId, u"c-9"_s);
            QCOMPARE(log->comment, u"local remark"_s);
            QCOMPARE(log->data, QByteArray("archive"));
            QCOMPARE(log->pdfUrl, RecordFolder::pathFor(u"A1"_s));
            // The reply's 10:00:00 must win over request.createTime, which requestFor() sets to
            // the present moment.
            QCOMPARE(log->logTime->toUTC(), QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc()));
        } else {
            QCOMPARE(m_manager->unDownloadArray(), TransferRecordList{record});
            QCOMPARE(finished.first().at(2).toString(), localizedString(message));
        }
    }

    // The report and data file of a real reading go out as file[0] and file[1].
    void realReportFilesAreSent()
    {
        // No generator is set in this test, so the files come from the service's own one and are
        // made from the fixture's reading.
        QSignalSpy finished(m_service.get(), &QVUploadService::uploadFinished);
        const UploadRequest request = requestFor(ReadingFixture::reading());
        m_service->uploadPDFData(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(request.pdfData->cloundStatus, qint64(CloudTransferDone));
        const std::optional<CloudServerRequest> sent = m_server->lastRequest(kServiceUploadPath);
        QVERIFY(sent);
        QVERIFY(sent->body.contains(R"(name="file[0]"; filename="A1.pdf")"));
        QVERIFY(sent->body.contains(R"(name="file[1]"; filename="A1.csf")"));
        QVERIFY(sent->body.contains("%PDF-"));
        // The token is the one init() sets.
        QCOMPARE(sent->header("authorization"), QByteArray("bearer tok-1"));
        // Only the report files stay in the record's folder: the picture is gone.
        QCOMPARE(QDir(RecordFolder::pathFor(u"A1"_s)).entryList(QDir::Files), (QStringList{u"A1.csf"_s, u"A1.pdf"_s}));
    }

    // The record's name names its report files, as one component of its folder: a name that
    // climbs out stays inside, and one that would turn itself round shows the override's code.
    void reportFilesStayInTheRecordFolder()
    {
        UploadFileJob job;
        job.workingCopy = ReadingFixture::reading();
        job.list = job.workingCopy->RecordList;
        job.dataName = u"../../\u202Efdp.exe"_s;
        job.folder = RecordFolder::pathFor(job.dataName);
        QString error;
        // The generator is called directly, without service or server, so paths and error can be
        // checked as soon as it returns.
        const std::optional<QStringList> paths = defaultUploadFileGenerator()(job, &error);
        QVERIFY2(paths, qPrintable(error));
        // entryList sorts by name, which puts the csf before the pdf.
        QCOMPARE(QDir(job.folder).entryList(QDir::Files),
                 (QStringList{u"_.__._〈U+202E〉fdp.exe.csf"_s, u"_.__._〈U+202E〉fdp.exe.pdf"_s}));
        // The returned list has its own order, PDF first. That is the order in which the files go
        // out as file[0] and file[1].
        QCOMPARE(*paths, (QStringList{QDir(job.folder).filePath(u"_.__._〈U+202E〉fdp.exe.pdf"_s),
                                      QDir(job.folder).filePath(u"_.__._〈U+202E〉fdp.exe.csf"_s)}));
    }

    void parameters()
    {
        const DevicePtr reading = ReadingFixture::reading();
        // The setting is a code, not an offset in hours: 19 has to go out as UTC-05:00. It is set
        // before the copy is taken below, so the copy carries it too.
        reading->config->TimeZone = 19;
        UploadRequest request = requestFor(reading);
        request.alarmState = 2;
        const QJsonObject fields = QVUploadService::uploadParameters(request, reading->copy(), reading->RecordList);
        QCOMPARE(fields.value(u"timezone"_s).toString(), u"UTC-05:00"_s);
        QCOMPARE(fields.value(u"deviceSN"_s).toString(), u"EF12345678"_s);
        QCOMPARE(fields.value(u"localId"_s).toString(), u"log-1"_s);
        QCOMPARE(fields.value(u"warning"_s).toInteger(), 2);
        QCOMPARE(fields.value(u"sensor2Available"_s).toBool(), true);
        QCOMPARE(fields.value(u"travelDesc"_s).toString(), u"Cold chain run"_s);
        QCOMPARE(fields.value(u"readCount"_s).toInteger(), reading->RecordList.size());

        // The extremes are tenths: they go out as the tenth, not as the float's binary noise.
        const DevicePtr copy = reading->copy();
        // Widened to double, 6.1f is about 6.0999999046 and -2.3f about -2.2999999523. QCOMPARE
        // tolerates a relative difference of about 1e-12 for doubles, so unrounded values would
        // fail the checks below.
        copy->statistics->MaxTemp = 6.1f;
        copy->statistics->MinTemp = -2.3f;
        // Set on the reading as well as on the copy, so the expected minimum is the same whichever
        // of the two supplies it.
        reading->statistics->MinTemp = -2.3f;
        const QJsonObject tenths = QVUploadService::uploadParameters(request, copy, reading->RecordList);
        QCOMPARE(tenths.value(u"maxValue1"_s).toDouble(), 6.1);
        QCOMPARE(tenths.value(u"minValue1"_s).toDouble(), -2.3);

        // Without a logger object: the logger's fields are left out, the extremes are absent.
        UploadRequest bare = requestFor(nullptr);
        // With the record's remark cleared as well, userDesc has to be left out rather than sent
        // blank.
        bare.pdfData->comment.clear();
        const QJsonObject none = QVUploadService::uploadParameters(bare, nullptr, {});
        for (const QString &key : {u"deviceName"_s, u"deviceSN"_s, u"travelNumber"_s, u"recordCount"_s,
                                   u"travelDesc"_s, u"sensor2Type"_s, u"userDesc"_s})
            QVERIFY2(!none.contains(key), qPrintable(key));
        // Absent extremes go out as the string "-1000", not as a number: toString() on a JSON
        // number would give an empty string and fail here. Real extremes, as above, are numbers.
        QCOMPARE(none.value(u"maxValue1"_s).toString(), u"-1000"_s);
        QCOMPARE(none.value(u"minValue1"_s).toString(), u"-1000"_s);
        QCOMPARE(none.value(u"startAtStamp"_s).toDouble(), 0.0);
        QCOMPARE(none.value(u"timezone"_s).toString(), QString());
    }

    // Failed uploads go out again when the network comes back, also one that failed because
    // no one was logged in.
    void retriedOnReconnection_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<CloudServerResponse>("firstReply");
        QTest::newRow("server error") << true << CloudServerResponse::json("{}", 500);
        QTest::newRow("not logged in") << false << CloudServerResponse::json(kAccepted);
    }

    void retriedOnReconnection()
    {
        QFETCH(bool, loggedIn);
        QFETCH(CloudServerResponse, firstReply);
        m_server->setResponse(kServiceUploadPath, firstReply);
        QVCloundUser::sharedClient()->setIsLogin(loggedIn);
        QSignalSpy finished(m_service.get(), &QVUploadService::uploadFinished);
        // No logger object is attached, yet the retried upload still has to end as done.
        const UploadRequest request = requestFor(nullptr);
        m_service->uploadPDFData(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(request.pdfData->cloundStatus, qint64(CloudTransferUploadFailed));

        // Unreachable: nothing happens.
        NotificationCenter::sharedInstance().post(QString(NotificationName::NetworkChange), QVariantList{2, 0});
        // A retry would have started by the end of its longest delay.
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(40)));
        // The delay waited for is the upper bound given to setRetryDelays in makeService(), so the
        // two have to change together.
        QVERIFY(!m_service->isActive(request.pdfData));
        QCOMPARE(finished.size(), 1);

        // Reply and login are put right before the notification, since the retry may start as soon
        // as it is posted.
        m_server->setResponse(kServiceUploadPath, CloudServerResponse::json(kAccepted));
        QVCloundUser::sharedClient()->setIsLogin(true);
        // The pair is the reverse of the one posted above, and this one must start the retry.
        NotificationCenter::sharedInstance().post(QString(NotificationName::NetworkChange), QVariantList{0, 2});
        // The same spy counts both attempts: the failed first one and the retry.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, TestSupport::kPatienceMs);
        QCOMPARE(request.pdfData->cloundStatus, qint64(CloudTransferDone));
        QCOMPARE(m_manager->completeArray(), TransferRecordList{request.pdfData});
    }

    // Cancel-all before the request goes out: nothing is sent and the upload ends failed.
    void cancelBeforeSending()
    {
        QSignalSpy finished(m_service.get(), &QVUploadService::uploadFinished);
        m_service->setFileGenerator(fixedFiles());
        const UploadRequest request = requestFor(ReadingFixture::reading());
        m_service->uploadPDFData(request);
        // Follows the upload call with no turn of the event loop between, so the cancel meets the
        // upload while it is still waiting.
        m_manager->cancelAllDownloads();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        // The signal's second argument is the success flag; the third is the message.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(request.pdfData->cloundStatus, qint64(CloudTransferUploadFailed));
        QCOMPARE(uploadsAt(*m_server), 0);
        // Cancelled uploads are not listed again at the next start.
        QFile file(m_service->queueFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(file.readAll()).object().value(u"uploads"_s).toArray().isEmpty());
    }

    // Uploads pending when the program ends are listed again at the next start, as failed,
    // and go out with the start button.
    void pendingUploadsSurviveARestart()
    {
        // The server takes the request but leaves it unanswered, which keeps the upload pending
        // for as long as the test needs.
        CloudServerResponse stalled;
        stalled.stall = true;
        m_server->setResponse(kServiceUploadPath, stalled);
        m_service->setFileGenerator(fixedFiles());
        const UploadRequest request = requestFor(ReadingFixture::reading());
        m_service->uploadPDFData(request);
        // Both waits are needed: the status shows that the service regards the upload as under
        // way, the count that the request has really reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(request.pdfData->cloundStatus, qint64(CloudTransferUploading),
                                  TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(uploadsAt(*m_server), 1, TestSupport::kPatienceMs);
        const QString queueFile = m_service->queueFilePath();
        QVERIFY(QFile::exists(queueFile));

        // A new run: a fresh queue and service over the same file, as after a kill.
        QVDownloadManager manager;
        QVUploadService service(&manager, queueFile);
        service.setStore(&LocalStore::shared());
        service.setFileGenerator(fixedFiles());
        // The store has to be set by now, because entries are matched by logid to saved data sets;
        // damagedQueueFile shows one without a match being dropped.
        service.restorePending();
        QCOMPARE(manager.unDownloadArray().size(), 1);
        // Holding the shared record keeps it at hand after it leaves the unfinished list.
        const TransferRecord restored = manager.unDownloadArray().first();
        QCOMPARE(restored->logid, u"log-1"_s);
        QCOMPARE(restored->dataName, u"A1"_s);
        QCOMPARE(restored->cloundStatus, qint64(CloudTransferUploadFailed));
        QVERIFY(!service.failureMessage(restored).isEmpty());

        m_server->setResponse(kServiceUploadPath, CloudServerResponse::json(kAccepted));
        QSignalSpy finished(&service, &QVUploadService::uploadFinished);
        // The server must already be set to accept, as this sends the restored upload again at
        // once or soon after.
        service.refreshUpload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(restored->cloundStatus, qint64(CloudTransferDone));
        QFile file(queueFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The finished upload has to leave the queue file, or the next start would list it again.
        QVERIFY(QJsonDocument::fromJson(file.readAll()).object().value(u"uploads"_s).toArray().isEmpty());
    }

    // A damaged queue file or one naming a deleted data set restores nothing and breaks nothing.
    void damagedQueueFile()
    {
        const QString path = QDir(m_profile->path()).filePath(u"damaged.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "gone" has no data set in the store, while "log-1" was saved by init(). One bad entry
        // must not cost the good one: a single record is restored, with its saved reason "quota".
        file.write(R"({"version":1,"uploads":[{"logid":"gone"},{"logid":"log-1","status":6,"message":"quota"}]})");
        file.close();
        QVDownloadManager manager;
        QVUploadService service(&manager, path);
        service.setStore(&LocalStore::shared());
        service.restorePending();
        QCOMPARE(manager.unDownloadArray().size(), 1);
        QCOMPARE(service.failureMessage(manager.unDownloadArray().first()), u"quota"_s);

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
        file.close();
        QVDownloadManager other;
        // No store is set on this one: text that does not parse yields no entry to look up.
        QVUploadService second(&other, path);
        second.restorePending();
        QVERIFY(other.unDownloadArray().isEmpty());
    }

    // The program quits with transfers running: uploads waiting for their answer, one whose
    // connection the server closes unanswered as the program goes, and record files arriving.
    // Each run ends in order (the suite's own process exit status), many times over, since a
    // race at exit shows once in many.
    void quitWithTransfersRunning()
    {
        // Keeps a child from starting children of its own, should it ever be asked to run the
        // whole suite.
        if (qEnvironmentVariableIsSet(kQuitChildVariable))
            QSKIP("the child run's own process");
        for (int run = 0; run < kQuitRuns; ++run) {
            QProcess child;
            // setProcessEnvironment replaces the entire environment, so the variable is added to a
            // copy of the current one; the child keeps its library and plugin paths.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kQuitChildVariable), u"1"_s);
            child.setProcessEnvironment(environment);
            // QProcess supplies the program name itself, so "tst_uploadservice" reaches the child
            // as a real argument, ahead of the one test it is to run.
            child.start(QCoreApplication::applicationFilePath(),
                        {u"tst_uploadservice"_s, u"transfersRunningAtQuit"_s});
            // Returns false on a timeout as well, so a child that hangs while quitting fails the
            // run; leaving the scope then kills it.
            QVERIFY2(child.waitForFinished(4 * TestSupport::kPatienceMs), qPrintable(child.errorString()));
            const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
            // A crash shows in the exit status, a failed test in the exit code. The last 3000
            // characters of output are kept, since trouble at exit is reported at the end.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(u"run %1 ended with status %2, code %3:\n%4"_s.arg(run).arg(int(child.exitStatus()))
                                    .arg(child.exitCode()).arg(output.right(3000))));
            // A skipped test also exits with 0. The PASS line proves that the child really ran the
            // transfers, that is, that the variable reached it.
            QVERIFY2(output.contains(u"PASS   : tst_UploadService::transfersRunningAtQuit()"_s), qPrintable(output.right(3000)));
        }
    }

    // Run in a process of its own by quitWithTransfersRunning: starts the transfers and ends
    // the suite with them running.
    void transfersRunningAtQuit()
    {
        if (!qEnvironmentVariableIsSet(kQuitChildVariable))
            QSKIP("run by quitWithTransfersRunning in a process of its own");
        // A held request is counted by heldCount(), which lets the test wait until the server has
        // all three in hand.
        CloudServerResponse held;
        held.held = true;
        m_server->setResponse(kServiceUploadPath, held);
        CloudServerResponse large;
        large.contentType = "application/pdf";
        large.body = "%PDF-1.4 ";
        // 64 MiB, or 67,108,864 bytes, for each of two files, so that the downloads are still
        // arriving when the suite ends.
        large.fillTo = qint64(64) * 1024 * 1024;
        m_server->setResponse(u"/files/large.pdf"_s, large);
        m_service->setFileGenerator(fixedFiles());
        QList<UploadRequest> requests;
        // All three requests name the same data set but have record objects of their own. The
        // service has to send them side by side, since the wait below needs three unanswered
        // requests at once.
        for (int i = 0; i < 3; ++i) {
            requests.append(requestFor(ReadingFixture::reading()));
            m_service->uploadPDFData(requests.last());
        }
        // Files of a record arriving on the shared manager, owned by nothing the suite ends.
        QList<FileListItem> list(2);
        list[0].fileUrl = list[1].fileUrl = m_server->url(u"/files/large.pdf"_s);
        list[0].fileName = u"large.pdf"_s;
        list[1].fileName = u"second.pdf"_s;
        // Parented to the application, which deletes it; cleanup() and the suite's destructor
        // leave it running.
        auto *files = new RecordFilesDownload(list, u"quit"_s, QCoreApplication::instance());
        files->start();
        // Returning right after this makes cleanup() destroy the service with its three uploads
        // still unanswered, before the server itself goes.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 3, TestSupport::kPatienceMs);
        // The server goes with the suite's object, before the application: the held uploads'
        // connections close unanswered while the program is ending.
    }

private:
    // Set by the parent run and read by both tests of the pair: one skips when it is present, the
    // other when it is absent.
    static constexpr const char *kQuitChildVariable = "CORVANE_UPLOAD_QUIT_CHILD";
    static constexpr int kQuitRuns = 25;

    std::unique_ptr<QVUploadService> makeService()
    {
        auto service = std::make_unique<QVUploadService>(m_manager.get(),
                                                         QDir(m_profile->path()).filePath(u"upload-queue.json"_s));
        service->setStore(&LocalStore::shared());
        // Short delays keep the retry tests quick. The 40 is also the time retriedOnReconnection
        // lets pass to show that no retry started.
        service->setRetryDelays(20, 40);
        return service;
    }

    // The logid and name must match the data set saved by init(), or an accepted upload would have
    // no stored log to update. The device may be null, and the callbacks are left unset for tests
    // that do not need them.
    UploadRequest requestFor(const DevicePtr &device)
    {
        UploadRequest request;
        request.pdfData = std::make_shared<ApiPRalFileVo>();
        request.pdfData->dataName = u"A1"_s;
        request.pdfData->logid = u"log-1"_s;
        request.pdfData->localId = u"log-1"_s;
        request.pdfData->comment = u"local remark"_s;
        request.pdfData->device = device;
        request.device = device;
        request.logID = u"log-1"_s;
        request.createTime = QDateTime::currentDateTime();
        return request;
    }

    // Members are destroyed in reverse order, so service, manager and profile go before the server
    // even if cleanup() has not run.
    std::unique_ptr<LocalCloudServer> m_server;
    std::unique_ptr<StoreTestProfile> m_profile;
    std::unique_ptr<QVDownloadManager> m_manager;
    std::unique_ptr<QVUploadService> m_service;
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included here,
// after the definition.
CORVANE_TEST_MAIN(tst_UploadService)
#include "tst_uploadservice.moc"
