#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/QVNet.h"
#include "cloud/RecordFolder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/ClosingServer.h"
#include "support/cloud/LocalCloudServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kListPath = QString::fromLatin1(QVDownloadManager::kFileListPath);

// Cloud records "R<i>" with the local id "L<i>" and two files each under /files/<i>/.
QJsonObject cloudEntry(int i, const QJsonArray &files)
{
    return QJsonObject{{u"id"_s, QString::number(1000 + i)},
                       {u"dataName"_s, u"R%1"_s.arg(i)},
                       {u"localId"_s, u"L%1"_s.arg(i)},
                       {u"createTime"_s, u"2026-05-04 10:00:00"_s},
                       {u"startAt"_s, u"2026-05-03 08:00:00"_s},
                       {u"deviceTypeName"_s, u"KQ5"_s},
                       {u"userDesc"_s, u""_s},
                       {u"fileList"_s, files}};
}

// Files /files/<i>/a, /b, … of record i: its report, its CSF file, and more as a record may have.
QJsonArray recordFiles(const QString &base, int i, int count)
{
    static const QStringList kinds{u"pdf"_s, u"csf"_s, u"xlsx"_s, u"txt"_s, u"jpg"_s, u"acvn"_s, u"png"_s, u"zip"_s};
    QJsonArray files;
    for (int f = 0; f < count; ++f)
        files.append(QJsonObject{{u"fileUrl"_s, base + u"/files/%1/%2"_s.arg(i).arg(QChar(u'a' + f))},
                                 {u"fileName"_s, u"R%1.%2"_s.arg(i).arg(kinds.at(f % kinds.size()))}});
    return files;
}

QJsonArray twoFiles(const QString &base, int i)
{
    return QJsonArray{QJsonObject{{u"fileUrl"_s, base + u"/files/%1/a"_s.arg(i)}, {u"fileName"_s, u"R%1.pdf"_s.arg(i)}},
                      QJsonObject{{u"fileUrl"_s, base + u"/files/%1/b"_s.arg(i)}, {u"fileName"_s, u"R%1.csf"_s.arg(i)}}};
}

// A list reply: page `page` of `total` entries, 40 a page.
CloudServerResponse listPage(const QList<QJsonObject> &all, int page)
{
    QJsonArray list;
    const int first = (page - 1) * QVDownloadManager::kPageSize;
    for (int i = first; i < std::min<int>(all.size(), first + QVDownloadManager::kPageSize); ++i)
        list.append(all.at(i));
    const bool more = first + QVDownloadManager::kPageSize < all.size();
    QJsonObject data{{u"list"_s, list}, {u"hasNextPage"_s, more}, {u"nextPage"_s, page + 1}};
    return CloudServerResponse::json(QJsonDocument(QJsonObject{{u"code"_s, 0}, {u"data"_s, data}}).toJson());
}

// The record a file request belongs to: /files/<i>/...
QString queuedRecordOf(const CloudServerRequest &request)
{
    return request.path.section(u'/', 2, 2);
}

} // namespace

class tst_TransferQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_server = std::make_unique<LocalCloudServer>();
        QVERIFY(m_server->start());
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"token-1"_s);
    }

    void init()
    {
        m_profile = std::make_unique<StoreTestProfile>();
        m_server->clearRequests();
        m_server->setHandler({});
        m_server->setArrivalObserver({});
        m_server->setAnswerObserver({});
        m_server->resetPeakInFlight();
    }

    void cleanup() { m_profile.reset(); }

    // Every page is fetched while the platform says there is one more, every record is
    // downloaded, never more than six at once, and each lands in the store under its local id.
    void syncFetchesEveryPageAndDownloadsSixAtATime()
    {
        QList<QJsonObject> entries;
        for (int i = 0; i < 95; ++i)
            entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
        QList<int> pages;
        QStringList sizes;
        QList<QByteArray> tokens;
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath) {
                sizes.append(request.query.queryItemValue(u"pageSize"_s));
                tokens.append(request.header("authorization"));
                pages.append(request.query.queryItemValue(u"pageNum"_s).toInt());
                return listPage(entries, pages.last());
            }
            if (request.path.startsWith(u"/files/"_s)) {
                CloudServerResponse file;
                file.contentType = "application/octet-stream";
                file.body = "%PDF-1.4 " + request.path.toUtf8();
                file.delayMs = 20;
                return file;
            }
            return std::nullopt;
        });
        // Records with a file request open at the server, counted as they arrive and leave.
        QHash<QString, int> open;
        int peakRecords = 0;
        m_server->setArrivalObserver([&](const CloudServerRequest &request) {
            if (!request.path.startsWith(u"/files/"_s))
                return;
            ++open[queuedRecordOf(request)];
            peakRecords = std::max(peakRecords, int(open.size()));
        });
        m_server->setAnswerObserver([&](const CloudServerRequest &request) {
            if (request.path.startsWith(u"/files/"_s) && --open[queuedRecordOf(request)] == 0)
                open.remove(queuedRecordOf(request));
        });

        // A stored data set of one of the records keeps its remark, its key and its recording.
        DeviceLog mine;
        mine.logid = u"L7"_s;
        mine.logName = u"mine"_s;
        mine.comment = u"checked by Li"_s;
        mine.data = QByteArray("archive");
        QVERIFY(LocalStore::shared().save(mine));

        QVDownloadManager manager;
        QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
        QSignalSpy synced(&manager, &QVDownloadManager::syncFinished);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 95, 30000);
        QCOMPARE(synced.size(), 1);
        QCOMPARE(synced.first().first().toBool(), true);
        QCOMPARE(pages, (QList<int>{1, 2, 3}));
        QCOMPARE(sizes, QStringList(3, u"40"_s));
        QCOMPARE(tokens, QList<QByteArray>(3, "bearer token-1"));
        QCOMPARE(manager.peakRunningDownloads(), QVDownloadManager::kMaxConcurrentDownloads);
        QVERIFY2(peakRecords <= QVDownloadManager::kMaxConcurrentDownloads, qPrintable(QString::number(peakRecords)));
        QCOMPARE(manager.completeArray().size(), 95);
        QVERIFY(manager.downloadingArray().isEmpty());
        for (const QVariantList &args : std::as_const(finished))
            QCOMPARE(args.at(1).value<QVDownloadManager::DownloadOutcome>(), QVDownloadManager::DownloadOutcome::Stored);

        const TransferRecord first = manager.completeArray().first();
        QCOMPARE(first->cloundStatus, qint64(CloudTransferDone));
        QCOMPARE(first->pdfUrl, RecordFolder::pathFor(first->dataName));
        QFile pdf(QDir(first->pdfUrl).filePath(first->dataName + u".pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), "%PDF-1.4 " + (u"/files/"_s + first->dataName.mid(1) + u"/a"_s).toUtf8());

        LocalStore::shared().flush();
        const StoreFetch<QList<DeviceLog>> rows = LocalStore::shared().findAll<DeviceLog>();
        QVERIFY(rows.ok);
        QCOMPARE(rows.value.size(), 95);
        const std::optional<DeviceLog> seven = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, u"L7"_s).value;
        QVERIFY(seven);
        QCOMPARE(seven->comment, u"checked by Li"_s);
        QCOMPARE(seven->data, QByteArray("archive"));
        QCOMPARE(seven->logName, u"R7"_s);
        QCOMPARE(seven->cId, u"1007"_s);
        const std::optional<DeviceLog> new3 = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, u"L3"_s).value;
        QVERIFY(new3);
        // The platform's times are UTC, whatever the computer's zone.
        QCOMPARE(new3->logTime->toUTC(), QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc()));
        QCOMPARE(new3->deviceType1, u"KQ5"_s);
        QCOMPARE(new3->pdfUrl, RecordFolder::pathFor(u"R3"_s));
        QVERIFY(new3->data.isEmpty());
    }

    void syncFailures_data()
    {
        QTest::addColumn<CloudServerResponse>("reply");
        QTest::addColumn<QString>("message");
        // A first page that fails says why (firstPageSaysWhy), not only "try again".
        const QString unlisted = u"同步结束：第%1$@页起的云端记录没有列出（%2$@）"_s;
        QTest::newRow("refused") << CloudServerResponse::json(R"({"code":401,"message":"expired"})")
                                 << localizedFormat(unlisted, {1, localizedFormat(u"被拒绝，代码为%@"_s, {401})});
        QTest::newRow("no records") << CloudServerResponse::json(R"({"code":0,"data":{"list":[]}})") << u"没有云端数据"_s;
        QTest::newRow("server error") << CloudServerResponse::json("oops", 500)
                                      << localizedFormat(unlisted, {1, localizedFormat(u"服务器返回了状态码%@"_s, {500})});
    }

    void syncFailures()
    {
        QFETCH(CloudServerResponse, reply);
        QFETCH(QString, message);
        m_server->setResponse(kListPath, reply);
        QVDownloadManager manager;
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        QSignalSpy synced(&manager, &QVDownloadManager::syncFinished);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(synced.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), localizedString(message));
        QVERIFY(manager.downloadingArray().isEmpty());
    }

    // One record's file is cut short (3,000 of 100,000 bytes, then the connection closes)
    // while other records' files wait for a connection (the next page takes the one files
    // leave free): that record fails, and the sync goes on to fetch every later page and
    // record. The waiting is made sure of:
    // the other files are held until the cut has ended its record, and the connection is
    // closed only once the other requests are out, after its 3,000 bytes went.
    void cutFileFailsOnlyItsRecord()
    {
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            m_server->clearRequests();
            QList<QJsonObject> entries;
            for (int i = 0; i < 50; ++i)
                entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
            QList<int> pages;
            bool holding = true;
            m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
                if (request.path == kListPath) {
                    pages.append(request.query.queryItemValue(u"pageNum"_s).toInt());
                    return listPage(entries, pages.last());
                }
                CloudServerResponse file;
                file.contentType = "application/octet-stream";
                file.body = "%PDF-1.4 " + request.path.toUtf8();
                file.held = holding && queuedRecordOf(request) != u"0"_s;
                if (request.path == u"/files/0/a"_s) {
                    file.body = "%PDF-1.4 " + QByteArray(100000 - 9, 'x');
                    file.truncateTo = 3000;
                    file.holdOpen = true;
                }
                return file;
            });
            QVDownloadManager manager;
            QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
            QSignalSpy synced(&manager, &QVDownloadManager::syncFinished);
            QSignalSpy messages(&manager, &QVDownloadManager::message);
            manager.downloadCloundFiles();
            // The five connections files may take busy: the cut file, and four held (one after
            // record 0's other file).
            QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), kCloudConnectionsPerServer - 2, TestSupport::kPatienceMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_server->heldOpenCount(), 1, TestSupport::kPatienceMs);
            m_server->closeHeldOpen();
            const auto cutEnded = [&finished] {
                return std::any_of(finished.cbegin(), finished.cend(), [](const QVariantList &args) {
                    return args.at(0).value<TransferRecord>()->ID == u"1000"_s;
                });
            };
            QTRY_VERIFY_WITH_TIMEOUT(cutEnded(), TestSupport::kPatienceMs);
            holding = false;
            m_server->releaseHeld();
            QTRY_COMPARE_WITH_TIMEOUT(synced.size(), 1, TestSupport::kPatienceMs);
            QVERIFY2(synced.first().first().toBool(),
                     qPrintable(u"round %1: %2"_s.arg(round).arg(messages.isEmpty() ? QString() : messages.first().first().toString())));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 50, TestSupport::kPatienceMs);
            QCOMPARE(pages, (QList<int>{1, 2}));
            for (const QVariantList &args : std::as_const(finished)) {
                const bool cut = args.at(0).value<TransferRecord>()->ID == u"1000"_s;
                QCOMPARE(args.at(1).value<QVDownloadManager::DownloadOutcome>(),
                         cut ? QVDownloadManager::DownloadOutcome::Failed : QVDownloadManager::DownloadOutcome::Stored);
            }
            QCOMPARE(manager.downloadingArray().size(), 1);
        }
    }

    // A sync of 200 records, file requests cut at the server by a seeded schedule: of two files
    // each, one in five after a part of its body or closed unanswered (in order or reset); of
    // four files each, seven in eight closed before any byte of a reply.
    // Each cut also fails, inside Qt, the requests waiting for a connection (files and list
    // pages), which never reached the server; at the high rates, with many files waiting, a
    // request meets many such cuts before a connection is free for it. Every
    // page is listed; a record fails only when the last request of one of its own files was
    // cut (every record the server would serve is downloaded); every file of every record
    // reached the server, none more often than Qt's and the client's own resends allow; the
    // requests with a body sent alongside, cut the same way, each reached the server once;
    // and the end names the records that remain.
    void cutFilesFailOnlyTheirRecords_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("cuts");
        QTest::addColumn<int>("outOf");
        QTest::addColumn<bool>("beforeAnyByte");
        QTest::addColumn<int>("files"); // of each record
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::addRow("1 in 5, seed %u", seed) << seed << 1 << 5 << false << 2;
        for (quint32 seed = 1; seed <= 1; ++seed)
            QTest::addRow("7 in 8 before any byte, seed %u", seed) << seed << 7 << 8 << true << 4;
    }
    void cutFilesFailOnlyTheirRecords()
    {
        QFETCH(quint32, seed);
        QFETCH(int, cuts);
        QFETCH(int, outOf);
        QFETCH(bool, beforeAnyByte);
        QFETCH(int, files);
        constexpr int kRecords = 200;
        constexpr int kPosts = 12;
        QRandomGenerator random(seed);
        QList<QJsonObject> entries;
        for (int i = 0; i < kRecords; ++i)
            entries.append(cloudEntry(i, recordFiles(m_server->baseUrl(), i, files)));
        QList<int> pages;
        QHash<QString, bool> lastWasCut; // by file path, as the server last answered it
        QHash<QString, int> arrivals;    // by path
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            ++arrivals[request.path];
            if (request.path == kListPath) {
                pages.append(request.query.queryItemValue(u"pageNum"_s).toInt());
                return listPage(entries, pages.last());
            }
            CloudServerResponse file = request.path.startsWith(u"/api/"_s) ? CloudServerResponse::json(R"({"code":0})") : CloudServerResponse();
            if (!request.path.startsWith(u"/api/"_s)) {
                file.contentType = "application/octet-stream";
                file.body = "%PDF-1.4 " + request.path.toUtf8() + QByteArray(3000, 'x');
            }
            // At the high rates a request the server serves takes a while, as over a real
            // network, while the cuts come at once: the requests waiting meanwhile meet many.
            file.delayMs = int(beforeAnyByte ? random.bounded(20, 60) : random.bounded(6));
            const bool cut = int(random.bounded(outOf)) < cuts;
            lastWasCut[request.path] = cut;
            if (cut) {
                // Half of the cuts at the low rate come in the body: those are the ones after
                // which Qt fails the requests waiting for a connection.
                switch (beforeAnyByte ? random.bounded(2) : random.bounded(4)) {
                case 0: file.hangUp = true; break;
                case 1: file.closeWithoutReply = true; break;
                default: file.truncateTo = int(random.bounded(1, 2000)); break;
                }
            }
            return file;
        });
        QVDownloadManager manager;
        QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
        QSignalSpy synced(&manager, &QVDownloadManager::syncFinished);
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        // Requests with a body, to the same server while the sync runs: never sent twice.
        int postsEnded = 0;
        for (int k = 0; k < kPosts; ++k) {
            QTimer::singleShot(k * 5, &manager, [&, k] {
                QVNet::POST(m_server->url(u"/api/post/%1"_s.arg(k)), QJsonObject{{u"k"_s, k}}, true,
                            [&](const QJsonValue &) { ++postsEnded; }, [&](const CloudError &) { ++postsEnded; });
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 4 * TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(postsEnded, kPosts, TestSupport::kPatienceMs);
        const QString said = messages.isEmpty() ? QString() : messages.last().first().toString();
        QCOMPARE(synced.size(), 1);
        QVERIFY2(synced.first().first().toBool(), qPrintable(said));
        QCOMPARE(pages, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(finished.size(), kRecords);
        for (int k = 0; k < kPosts; ++k)
            QCOMPARE(arrivals.value(u"/api/post/%1"_s.arg(k)), 1);

        QStringList expectedRemaining;
        for (const QVariantList &args : std::as_const(finished)) {
            const TransferRecord record = args.at(0).value<TransferRecord>();
            const int i = record->ID.toInt() - 1000;
            bool cut = false;
            for (int f = 0; f < files; ++f) {
                const QString path = u"/files/%1/%2"_s.arg(i).arg(QChar(u'a' + f));
                QVERIFY2(lastWasCut.contains(path), qPrintable(path + u" never asked for"_s));
                // Qt sends a GET closed unanswered up to three times, the client once more.
                QVERIFY2(arrivals.value(path) <= 6, qPrintable(u"%1 asked for %2 times"_s.arg(path).arg(arrivals.value(path))));
                cut = cut || lastWasCut.value(path);
            }
            QVERIFY2(args.at(1).value<QVDownloadManager::DownloadOutcome>()
                         == (cut ? QVDownloadManager::DownloadOutcome::Failed : QVDownloadManager::DownloadOutcome::Stored),
                     qPrintable(record->dataName + (cut ? u" was cut and did not fail"_s : u" failed without a cut"_s)));
            if (cut)
                expectedRemaining << record->dataName;
        }
        const QVDownloadManager::SyncEnd end = ended.first().first().value<QVDownloadManager::SyncEnd>();
        QCOMPARE(end.listed, kRecords);
        QVERIFY(!end.unlistedFromPage);
        QStringList remaining;
        for (const TransferRecord &record : std::as_const(end.remaining))
            remaining << record->dataName;
        remaining.sort();
        expectedRemaining.sort();
        QCOMPARE(remaining, expectedRemaining);
        QCOMPARE(manager.downloadingArray().size(), expectedRemaining.size());
        // Each remaining record says why, naming the file of its own that failed; the message
        // counts them, names the first and gives its reason.
        QCOMPARE(end.reasons.size(), end.remaining.size());
        for (qsizetype r = 0; r < end.remaining.size(); ++r) {
            const QString files = u"/files/%1/"_s.arg(end.remaining.at(r)->ID.toInt() - 1000);
            QVERIFY2(end.reasons.at(r).contains(files), qPrintable(end.reasons.at(r)));
        }
        if (!expectedRemaining.isEmpty()) {
            QVERIFY2(said.contains(QString::number(expectedRemaining.size())), qPrintable(said));
            QVERIFY2(said.contains(end.remaining.first()->dataName), qPrintable(said));
            QVERIFY2(said.endsWith(end.reasons.first()), qPrintable(said));
        }
    }

    // The platform over HTTPS with its connections cut before the handshake, seven in eight
    // and fifteen in sixteen at random, list pages and files alike, but never more than
    // `run` in a row (more in a row, with nothing taken between, is a server that takes no
    // request, which ends a request within a few tries: serverTakingNoRequestEnds). No
    // request on a cut connection ever left, and Qt fails the requests waiting with each
    // cut. Every page is listed and every record downloaded; requests with a body sent
    // alongside reach the server once at most.
    void syncThroughCutHandshakes_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("cuts");
        QTest::addColumn<int>("outOf");
        QTest::addColumn<int>("run");
        for (quint32 seed = 1; seed <= 2; ++seed)
            QTest::addRow("7 in 8, at most 3 in a row, seed %u", seed) << seed << 7 << 8 << 3;
        QTest::addRow("15 in 16, at most 3 in a row, seed 1") << 1u << 15 << 16 << 3;
    }
    void syncThroughCutHandshakes()
    {
        QFETCH(quint32, seed);
        QFETCH(int, cuts);
        QFETCH(int, outOf);
        QFETCH(int, run);
        constexpr int kRecords = 200;
        constexpr int kPosts = 12;
        QString error;
        const std::unique_ptr<LocalCloudServer> https = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(https, qPrintable(error));
        CloudHosts::shared().setPlatformSource([&https] { return https->baseUrl(); });
        const auto restore = qScopeGuard([this] { CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); }); });
        QRandomGenerator random(seed);
        QList<QJsonObject> entries;
        for (int i = 0; i < kRecords; ++i)
            entries.append(cloudEntry(i, twoFiles(https->baseUrl(), i)));
        QList<int> pages;
        QHash<QString, int> arrivals; // by path
        https->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            ++arrivals[request.path];
            if (request.path == kListPath) {
                pages.append(request.query.queryItemValue(u"pageNum"_s).toInt());
                return listPage(entries, pages.last());
            }
            if (request.path.startsWith(u"/api/"_s))
                return CloudServerResponse::json(R"({"code":0})");
            CloudServerResponse file;
            file.contentType = "application/octet-stream";
            file.body = "%PDF-1.4 " + request.path.toUtf8() + QByteArray(3000, 'x');
            file.delayMs = int(random.bounded(6));
            return file;
        });
        int inARow = 0;
        https->setConnectionCutter([&] {
            const bool cut = inARow < run && int(random.bounded(outOf)) < cuts;
            inARow = cut ? inARow + 1 : 0;
            return cut;
        });
        QVDownloadManager manager;
        QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
        QSignalSpy synced(&manager, &QVDownloadManager::syncFinished);
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        int postsEnded = 0;
        for (int k = 0; k < kPosts; ++k) {
            QTimer::singleShot(k * 5, &manager, [&, k] {
                QVNet::POST(https->url(u"/api/post/%1"_s.arg(k)), QJsonObject{{u"k"_s, k}}, true,
                            [&](const QJsonValue &) { ++postsEnded; }, [&](const CloudError &) { ++postsEnded; });
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 4 * TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(postsEnded, kPosts, TestSupport::kPatienceMs);
        const QString said = messages.isEmpty() ? QString() : messages.last().first().toString();
        QVERIFY2(synced.first().first().toBool(), qPrintable(said));
        QCOMPARE(pages, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(finished.size(), kRecords);
        for (int k = 0; k < kPosts; ++k)
            QVERIFY(arrivals.value(u"/api/post/%1"_s.arg(k)) <= 1);
        for (const QVariantList &args : std::as_const(finished)) {
            QVERIFY2(args.at(1).value<QVDownloadManager::DownloadOutcome>() == QVDownloadManager::DownloadOutcome::Stored,
                     qPrintable(args.at(0).value<TransferRecord>()->dataName + u": "_s + said));
        }
        QVERIFY(https->connectionsCut() > 0);
    }

    // A list that stops at a page the platform cannot give says, once the listed records
    // have ended, from which page on nothing was listed.
    void failedPageIsNamedAtTheEnd()
    {
        QList<QJsonObject> entries;
        for (int i = 0; i < 50; ++i)
            entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath) {
                const int page = request.query.queryItemValue(u"pageNum"_s).toInt();
                return page == 1 ? listPage(entries, 1) : CloudServerResponse::json("busy", 503);
            }
            CloudServerResponse file;
            file.contentType = "application/octet-stream";
            file.body = "%PDF-1.4 " + request.path.toUtf8();
            return file;
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, TestSupport::kPatienceMs);
        const QVDownloadManager::SyncEnd end = ended.first().first().value<QVDownloadManager::SyncEnd>();
        QCOMPARE(end.listed, QVDownloadManager::kPageSize);
        QVERIFY(end.remaining.isEmpty());
        QCOMPARE(end.unlistedFromPage, std::optional<qint64>(2));
        QVERIFY2(end.unlistedReason.contains(u"503"_s), qPrintable(end.unlistedReason));
        QCOMPARE(messages.last().first().toString(),
                 localizedFormat(u"同步结束：第%1$@页起的云端记录没有列出（%2$@）"_s, {2, end.unlistedReason}));
    }

    // A first page that fails says why at once, as a later one does at the end: a status, a
    // refusal by code, a server that closes every connection before a request leaves, and no
    // address configured. Nothing else is said (no reasonless "try again").
    void firstPageSaysWhy_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason"); // a part of the reason the message must hold
        QTest::newRow("status 503") << u"status"_s << u"503"_s;
        QTest::newRow("refused by code") << u"code"_s << u"7"_s;
        QTest::newRow("closed before TLS") << u"closing"_s << u"请求没能发出"_s;
        QTest::newRow("no address") << u"none"_s << u"没有配置云平台地址"_s;
    }
    void firstPageSaysWhy()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        ClosingServer closing;
        QVERIFY(closing.listen());
        QString base = m_server->baseUrl();
        if (failure == u"closing")
            base = closing.httpsUrl();
        else if (failure == u"none")
            base.clear();
        CloudHosts::shared().setPlatformSource([base] { return base; });
        setCloudPauseClock([](int, std::function<void()> fire) { QTimer::singleShot(0, std::move(fire)); });
        const auto restore = qScopeGuard([this] {
            CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
            setCloudPauseClock({});
        });
        m_server->setHandler([&](const CloudServerRequest &) -> std::optional<CloudServerResponse> {
            if (failure == u"code")
                return CloudServerResponse::json(R"({"code":7,"msg":"no"})");
            return CloudServerResponse::json("busy", 503);
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, TestSupport::kPatienceMs);
        const QVDownloadManager::SyncEnd end = ended.first().first().value<QVDownloadManager::SyncEnd>();
        QCOMPARE(end.listed, 0);
        QCOMPARE(end.unlistedFromPage, std::optional<qint64>(1));
        QVERIFY2(end.unlistedReason.contains(reason), qPrintable(end.unlistedReason));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 localizedFormat(u"同步结束：第%1$@页起的云端记录没有列出（%2$@）"_s, {1, end.unlistedReason}));
    }

    // Cancelling everything while the list's first page is still being asked of a host that
    // closes every connection before a request leaves ends the request: no connection is made
    // after it, and the sync says nothing more.
    void cancelEndsTheListRequest()
    {
        ClosingServer closing;
        QVERIFY(closing.listen());
        const QString base = closing.httpsUrl();
        CloudHosts::shared().setPlatformSource([base] { return base; });
        // Every pause before a resend waits on this clock until the test moves it.
        QList<std::function<void()>> waiting;
        setCloudPauseClock([&waiting](int, std::function<void()> fire) { waiting.append(std::move(fire)); });
        const auto restore = qScopeGuard([this] {
            CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
            setCloudPauseClock({});
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(waiting.size(), 1, TestSupport::kPatienceMs);
        const int before = closing.connections();
        manager.cancelAllDownloads();
        for (const std::function<void()> &fire : std::exchange(waiting, {}))
            fire();
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QCOMPARE(closing.connections(), before);
        QVERIFY(waiting.isEmpty());
        QVERIFY(ended.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    // A server that takes record files and answers none: the records wait out the time-out
    // only until two rounds of the slots got no answer, then the rest are not tried and say
    // why. One that leaves a third of its files unanswered and answers the others at once
    // has every answered record stored, and only the unanswered ones fail.
    void unansweredFilesEndTheSync_data()
    {
        QTest::addColumn<int>("unansweredEvery"); // every n-th record's files never answered
        QTest::addColumn<bool>("closing");        // unanswered: closed before TLS, not held
        QTest::newRow("none answered") << 1 << false;
        QTest::newRow("a third unanswered") << 3 << false;
        QTest::newRow("files' host closes every connection before TLS") << 1 << true;
    }
    void unansweredFilesEndTheSync()
    {
        QFETCH(int, unansweredEvery);
        QFETCH(bool, closing);
        ClosingServer closer;
        QVERIFY(closer.listen());
        setCloudPauseClock([](int, std::function<void()> fire) { QTimer::singleShot(0, std::move(fire)); });
        constexpr int kRecords = QVDownloadManager::kPageSize; // one page: the list is asked first
        // The unanswered files on a server of their own, so that its held connections keep
        // no answered file waiting for a connection.
        LocalCloudServer stalling;
        QVERIFY(stalling.start());
        QList<QJsonObject> entries;
        const QString unansweredBase = closing ? closer.httpsUrl() : stalling.baseUrl();
        for (int i = 0; i < kRecords; ++i)
            entries.append(cloudEntry(i, twoFiles(i % unansweredEvery == 0 ? unansweredBase : m_server->baseUrl(), i)));
        QSet<QString> tried;
        const auto file = [&tried](const CloudServerRequest &request, bool held) {
            tried.insert(queuedRecordOf(request));
            CloudServerResponse answer;
            answer.contentType = "application/octet-stream";
            answer.body = "%PDF-1.4 " + request.path.toUtf8();
            answer.held = held;
            return answer;
        };
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath)
                return listPage(entries, request.query.queryItemValue(u"pageNum"_s).toInt());
            return file(request, false);
        });
        stalling.setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> { return file(request, true); });
        setCloudTimeLimitCap(1500);
        const auto restore = qScopeGuard([&stalling] {
            setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
            setCloudPauseClock({});
            stalling.releaseHeld();
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 4 * TestSupport::kPatienceMs);
        const QVDownloadManager::SyncEnd end = ended.first().first().value<QVDownloadManager::SyncEnd>();
        QCOMPARE(end.listed, kRecords);
        int untried = 0;
        for (qsizetype r = 0; r < end.remaining.size(); ++r) {
            const int i = end.remaining.at(r)->ID.toInt() - 1000;
            QCOMPARE(i % unansweredEvery, 0);
            if (end.reasons.at(r).startsWith(u"没有尝试"_s)) {
                ++untried;
                QVERIFY2(end.reasons.at(r).contains(u"/files/"_s), qPrintable(end.reasons.at(r)));
                QVERIFY(!tried.contains(QString::number(i)));
            } else if (closing) {
                QVERIFY2(end.reasons.at(r).contains(u"请求没能发出"_s), qPrintable(end.reasons.at(r)));
            }
        }
        if (unansweredEvery == 1) {
            QCOMPARE(end.remaining.size(), kRecords);
            // Two rounds of six, and the slots those freed before the twelfth ended.
            QVERIFY2(tried.size() <= 3 * QVDownloadManager::kMaxConcurrentDownloads, qPrintable(u"%1 records tried"_s.arg(tried.size())));
            // The rest were not tried (some of those tried waited for a connection the held
            // ones kept, and never reached the server).
            QVERIFY2(untried >= kRecords - 3 * QVDownloadManager::kMaxConcurrentDownloads, qPrintable(u"%1 not tried"_s.arg(untried)));
        } else {
            QCOMPARE(untried, 0);
            QCOMPARE(end.remaining.size(), (kRecords + unansweredEvery - 1) / unansweredEvery);
        }
    }

    // Files the server holds unanswered, on the same server as the list and the other files:
    // a request waiting behind them for a connection is not failed for want of an answer it
    // was never asked for, nor counted as unanswered. Only the held records fail, each told
    // of a file of its own that the server got; every other record arrives, the second page
    // of the list is read, and nothing is given up untried.
    void heldFilesKeepNoOtherRequestWaiting()
    {
        constexpr int kRecords = QVDownloadManager::kPageSize + 8;
        constexpr int kHeldEvery = 4;
        QList<QJsonObject> entries;
        for (int i = 0; i < kRecords; ++i)
            entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
        QSet<QString> arrived; // the files the server got
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath)
                return listPage(entries, request.query.queryItemValue(u"pageNum"_s).toInt());
            arrived.insert(request.path);
            CloudServerResponse answer;
            answer.contentType = "application/octet-stream";
            answer.body = "%PDF-1.4 " + request.path.toUtf8();
            answer.held = queuedRecordOf(request).toInt() % kHeldEvery == 0;
            return answer;
        });
        setCloudTimeLimitCap(1500);
        const auto restore = qScopeGuard([this] {
            setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
            m_server->releaseHeld();
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 4 * TestSupport::kPatienceMs);
        const QVDownloadManager::SyncEnd end = ended.first().first().value<QVDownloadManager::SyncEnd>();
        QCOMPARE(end.listed, kRecords);
        QVERIFY2(!end.unlistedFromPage, qPrintable(end.unlistedReason));
        for (qsizetype r = 0; r < end.remaining.size(); ++r) {
            const int i = end.remaining.at(r)->ID.toInt() - 1000;
            const QString &reason = end.reasons.at(r);
            QVERIFY2(i % kHeldEvery == 0, qPrintable(u"R%1, answered at once, failed: %2"_s.arg(i).arg(reason)));
            const bool toldOfOwnFile = std::any_of(arrived.cbegin(), arrived.cend(), [&](const QString &path) {
                return path.startsWith(u"/files/%1/"_s.arg(i)) && reason.contains(path);
            });
            QVERIFY2(toldOfOwnFile, qPrintable(u"R%1: %2"_s.arg(i).arg(reason)));
        }
        QCOMPARE(end.remaining.size(), (kRecords + kHeldEvery - 1) / kHeldEvery);
    }

    // The closing message of a sync whose records failed reads right for one record and for
    // several, in every language: the count stands where no word agrees with it.
    void syncEndReadsForAnyCount_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("opening");
        QTest::newRow("zh, 1") << u"zh"_s << 1 << u"同步结束：1条云端记录没有下载（R0）。R0："_s;
        QTest::newRow("zh, 3") << u"zh"_s << 3 << u"同步结束：3条云端记录没有下载（R0、R1、R2）。R0："_s;
        QTest::newRow("en, 1") << u"en-US"_s << 1 << u"Sync ended. Cloud records not downloaded: 1 (R0). R0: "_s;
        QTest::newRow("en, 3") << u"en-US"_s << 3 << u"Sync ended. Cloud records not downloaded: 3 (R0, R1, R2). R0: "_s;
        QTest::newRow("es, 1") << u"es-ES"_s << 1 << u"Sincronización terminada. Registros de la nube sin descargar: 1 (R0). R0: "_s;
        QTest::newRow("es, 3") << u"es-ES"_s << 3 << u"Sincronización terminada. Registros de la nube sin descargar: 3 (R0, R1, R2). R0: "_s;
        QTest::newRow("pt, 1") << u"pt-BR"_s << 1 << u"Sincronização encerrada. Registros da nuvem não baixados: 1 (R0). R0: "_s;
        QTest::newRow("pt, 3") << u"pt-BR"_s << 3 << u"Sincronização encerrada. Registros da nuvem não baixados: 3 (R0, R1, R2). R0: "_s;
    }
    void syncEndReadsForAnyCount()
    {
        QFETCH(QString, language);
        QFETCH(int, records);
        QFETCH(QString, opening);
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        QList<QJsonObject> entries;
        for (int i = 0; i < records; ++i)
            entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath)
                return listPage(entries, 1);
            return CloudServerResponse::json("gone", 404);
        });
        QVDownloadManager manager;
        QSignalSpy ended(&manager, &QVDownloadManager::syncEnded);
        QSignalSpy messages(&manager, &QVDownloadManager::message);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, TestSupport::kPatienceMs);
        const QString said = messages.last().first().toString();
        QVERIFY2(said.startsWith(opening), qPrintable(said));
        QVERIFY2(said.endsWith(u"404"_s), qPrintable(said));
    }

    // A record without files fails; a hostile file name stays inside the record's folder;
    // a record without a local id, or without a creation time, is complete but not stored.
    void recordOutcomes()
    {
        const QString base = m_server->baseUrl();
        QJsonObject empty = cloudEntry(1, {});
        QJsonObject hostile = cloudEntry(2, QJsonArray{QJsonObject{{u"fileUrl"_s, base + u"/files/2/a"_s},
                                                                   {u"fileName"_s, u"../../x"_s}}});
        hostile.insert(u"dataName"_s, u"../../evil"_s);
        QJsonObject anonymous = cloudEntry(3, twoFiles(base, 3));
        anonymous.remove(u"localId"_s);
        QJsonObject undated = cloudEntry(4, twoFiles(base, 4));
        undated.remove(u"createTime"_s);
        m_server->setResponse(kListPath, listPage({empty, hostile, anonymous, undated}, 1));
        m_server->setHandler([](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (!request.path.startsWith(u"/files/"_s))
                return std::nullopt;
            CloudServerResponse file;
            file.contentType = "application/octet-stream";
            file.body = "%PDF-1.4 bytes";
            return file;
        });
        QVDownloadManager manager;
        QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4, TestSupport::kPatienceMs);
        QHash<QString, QVDownloadManager::DownloadOutcome> outcomes;
        for (const QVariantList &args : std::as_const(finished))
            outcomes.insert(args.at(0).value<TransferRecord>()->ID, args.at(1).value<QVDownloadManager::DownloadOutcome>());
        QCOMPARE(outcomes.value(u"1001"_s), QVDownloadManager::DownloadOutcome::Failed);
        QCOMPARE(outcomes.value(u"1002"_s), QVDownloadManager::DownloadOutcome::Stored);
        QCOMPARE(outcomes.value(u"1003"_s), QVDownloadManager::DownloadOutcome::CompleteNotStored);
        QCOMPARE(outcomes.value(u"1004"_s), QVDownloadManager::DownloadOutcome::CompleteNotStored);
        QCOMPARE(manager.downloadingArray().size(), 1);
        QCOMPARE(manager.downloadingArray().first()->cloundStatus, qint64(CloudTransferDownloadFailed));

        const QString pdfRoot = QFileInfo(RecordFolder::pathFor(u"x"_s)).absolutePath();
        const QString folder = RecordFolder::pathFor(u"../../evil"_s);
        QCOMPARE(QFileInfo(folder).absolutePath(), pdfRoot);
        const QStringList stored = QDir(folder).entryList(QDir::Files);
        QCOMPARE(stored.size(), 1);
        QVERIFY(!stored.first().contains(u'/'));
        QVERIFY(!QFileInfo::exists(QFileInfo(pdfRoot + u"/../../x"_s).absoluteFilePath()));
        LocalStore::shared().flush();
        QCOMPARE(LocalStore::shared().findAll<DeviceLog>().value.size(), 1);
    }

    // Cancel-all ends every queued and running download at once, reports the change once,
    // keeps what finished, and leaves the queue running for the next sync.
    void cancelAllEndsEverything()
    {
        QList<QJsonObject> entries;
        for (int i = 0; i < 20; ++i)
            entries.append(cloudEntry(i, twoFiles(m_server->baseUrl(), i)));
        m_server->setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath)
                return listPage(entries, request.query.queryItemValue(u"pageNum"_s).toInt());
            CloudServerResponse file;
            file.contentType = "application/octet-stream";
            file.body = "%PDF-1.4 bytes";
            // The others never answer: they are still running when the cancel comes, however
            // slowly the machine runs.
            file.stall = !request.path.startsWith(u"/files/0/"_s);
            return file;
        });
        QVDownloadManager manager;
        int changes = 0;
        manager.setChangeCallback([&] { ++changes; });
        QSignalSpy finished(&manager, &QVDownloadManager::downloadFinished);
        manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(manager.completeArray().size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(manager.runningDownloads(), QVDownloadManager::kMaxConcurrentDownloads);
        manager.setSuspended(true);
        changes = 0;
        manager.cancelAllDownloads();
        QCOMPARE(changes, 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 20, TestSupport::kPatienceMs);
        QVERIFY(manager.unDownloadArray().isEmpty());
        QVERIFY(manager.downloadingArray().isEmpty());
        QCOMPARE(manager.completeArray().size(), 1);
        QVERIFY(manager.stopAll());
        QVERIFY(!manager.isSuspended());
        QTRY_COMPARE_WITH_TIMEOUT(manager.runningDownloads(), 0, TestSupport::kPatienceMs);
        QCOMPARE(manager.queuedDownloads(), 0);
        // Nothing reports later.
        QTest::qWait(0);
        QCOMPARE(finished.size(), 20);
    }

    void selectArrayFollowsTheIndex()
    {
        QVDownloadManager manager;
        auto upload = std::make_shared<ApiPRalFileVo>();
        manager.appendUpload(upload);
        QCOMPARE(manager.selectIndex(), qint64(QVDownloadManager::DownloadList));
        QVERIFY(manager.selectArray()->isEmpty());
        manager.setSelectIndex(QVDownloadManager::UploadList);
        QCOMPARE(*manager.selectArray(), TransferRecordList{upload});
        manager.setSelectIndex(3);
        QVERIFY(!manager.selectArray());
    }

    // Many changes in a row reach the history page as at most one notification per interval:
    // the first at once, those during the pause once at its end.
    void changeNotificationsAreCoalesced()
    {
        QObject receiver;
        int notes = 0;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::ChangeCallback), &receiver,
                                                     [&](const Notification &) { ++notes; });
        const std::chrono::milliseconds interval(QVDownloadManager::kChangeNotificationIntervalMs);
        QVDownloadManager manager;
        manager.recordChanged();
        QCOMPARE(notes, 1);
        // No event loop runs between these, so the pause cannot have ended.
        for (int i = 0; i < 50; ++i)
            manager.recordChanged();
        QCOMPARE(notes, 1);
        QTRY_COMPARE_WITH_TIMEOUT(notes, 2, TestSupport::kPatienceMs);
        // Without changes the pause after that ends quietly, and the next change is told at once.
        QVERIFY(TestSupport::passTimersOf(interval));
        QCOMPARE(notes, 2);
        manager.recordChanged();
        QCOMPARE(notes, 3);
        manager.recordChanged();
        QCOMPARE(notes, 3);
        QTRY_COMPARE_WITH_TIMEOUT(notes, 4, TestSupport::kPatienceMs);
    }

private:
    std::unique_ptr<LocalCloudServer> m_server;
    std::unique_ptr<StoreTestProfile> m_profile;
};

CORVANE_TEST_MAIN(tst_TransferQueue)
#include "tst_transferqueue.moc"
