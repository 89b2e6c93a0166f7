// Syncing cloud records: 1,000 records of two 200 KB files each from a local server, stored
// in their folders and in the store. Prints the sync time as a ratio to fetching the same
// bytes with a bare QNetworkAccessManager loop of 6 parallel requests, the most record
// downloads that ran at once (at the client and as the server saw them), and the longest
// stall of the main thread during the sync in 60 Hz frames. The sync and the bare loop take
// turns, best of several runs of each.
// Then the peak memory of a sync of one record whose report is a 100 MB file, as a ratio to
// the peak of the normal sync: files go to disk as they arrive, so a large one costs no more
// than many small ones. The two take turns; the lowest peak of each counts.
// "bench_sync <records>" runs a smaller sync.

#include "BenchSupport.h"

#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/RecordFolder.h"
#include "foundation/store/LocalStore.h"
#include "support/cloud/LocalCloudServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRuns = 8;
constexpr int kFileBytes = 200 * 1024;
constexpr int kParallel = 6;
constexpr qint64 kLargeFileBytes = qint64(100) * 1024 * 1024;
constexpr int kMemoryRounds = 3;

const QString kListPath = QString::fromLatin1(QVDownloadManager::kFileListPath);

// The platform on its own thread, so that serving 400 MB does not count as the client's stall.
class ServerThread
{
public:
    explicit ServerThread(int records)
        : m_records(records)
        , m_file(reportBody(kFileBytes))
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] { build(); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString baseUrl() const { return m_base; }
    int peakRecords() const { return m_peakRecords.loadRelaxed(); }
    void resetPeak() { m_peakRecords.storeRelaxed(0); }
    // While set, the list holds one record whose report is a 100 MB file.
    void setLargeFile(bool large) { m_largeFile.storeRelaxed(large ? 1 : 0); }

    QStringList fileUrls() const
    {
        QStringList urls;
        for (int i = 0; i < m_records; ++i)
            urls << m_base + QStringLiteral("/files/%1/a").arg(i) << m_base + QStringLiteral("/files/%1/b").arg(i);
        return urls;
    }

private:
    void build()
    {
        m_server = std::make_unique<LocalCloudServer>();
        if (!m_server->start())
            qFatal("the local server did not start");
        m_base = m_server->baseUrl();
        m_server->setHandler([this](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == kListPath) {
                if (m_largeFile.loadRelaxed())
                    return largeFilePage();
                return page(request.query.queryItemValue(QStringLiteral("pageNum")).toInt());
            }
            CloudServerResponse file;
            file.contentType = "application/octet-stream";
            file.body = m_file;
            // Generated as the connection takes it: the server holds none of it.
            if (request.path == QStringLiteral("/files/large/a"))
                file.fillTo = kLargeFileBytes;
            return file;
        });
        m_server->setArrivalObserver([this](const CloudServerRequest &request) {
            if (!request.path.startsWith(QStringLiteral("/files/")))
                return;
            const QString record = request.path.section(u'/', 2, 2);
            ++m_open[record];
            m_peakRecords.storeRelaxed(std::max(m_peakRecords.loadRelaxed(), int(m_open.size())));
        });
        m_server->setAnswerObserver([this](const CloudServerRequest &request) {
            const QString record = request.path.section(u'/', 2, 2);
            if (request.path.startsWith(QStringLiteral("/files/")) && --m_open[record] == 0)
                m_open.remove(record);
        });
    }

    CloudServerResponse page(int number) const
    {
        QJsonArray list;
        const int first = (number - 1) * QVDownloadManager::kPageSize;
        for (int i = first; i < std::min(m_records, first + QVDownloadManager::kPageSize); ++i) {
            const QJsonArray files{
                QJsonObject{{QStringLiteral("fileUrl"), m_base + QStringLiteral("/files/%1/a").arg(i)},
                            {QStringLiteral("fileName"), QStringLiteral("R%1.pdf").arg(i)}},
                QJsonObject{{QStringLiteral("fileUrl"), m_base + QStringLiteral("/files/%1/b").arg(i)},
                            {QStringLiteral("fileName"), QStringLiteral("R%1.csf").arg(i)}}};
            list.append(QJsonObject{{QStringLiteral("id"), QString::number(i)},
                                    {QStringLiteral("dataName"), QStringLiteral("R%1").arg(i)},
                                    {QStringLiteral("localId"), QStringLiteral("L%1").arg(i)},
                                    {QStringLiteral("createTime"), QStringLiteral("2026-05-04 10:00:00")},
                                    {QStringLiteral("fileList"), files}});
        }
        const bool more = first + QVDownloadManager::kPageSize < m_records;
        const QJsonObject data{{QStringLiteral("list"), list},
                               {QStringLiteral("hasNextPage"), more},
                               {QStringLiteral("nextPage"), number + 1}};
        return CloudServerResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));
    }

    static QByteArray reportBody(int bytes)
    {
        QByteArray body = "%PDF-1.4\n";
        body.append(bytes - body.size(), 'x');
        return body;
    }

    CloudServerResponse largeFilePage() const
    {
        const QJsonArray files{
            QJsonObject{{QStringLiteral("fileUrl"), m_base + QStringLiteral("/files/large/a")},
                        {QStringLiteral("fileName"), QStringLiteral("Large.pdf")}},
            QJsonObject{{QStringLiteral("fileUrl"), m_base + QStringLiteral("/files/large/b")},
                        {QStringLiteral("fileName"), QStringLiteral("Large.csf")}}};
        const QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("large")},
                                          {QStringLiteral("dataName"), QStringLiteral("Large")},
                                          {QStringLiteral("localId"), QStringLiteral("Llarge")},
                                          {QStringLiteral("createTime"), QStringLiteral("2026-05-04 10:00:00")},
                                          {QStringLiteral("fileList"), files}}};
        const QJsonObject data{{QStringLiteral("list"), list}, {QStringLiteral("hasNextPage"), false}};
        return CloudServerResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));
    }

    int m_records;
    QByteArray m_file;
    QAtomicInt m_largeFile;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<LocalCloudServer> m_server;
    QString m_base;
    QHash<QString, int> m_open;
    QAtomicInt m_peakRecords;
};

// The longest gap between turns of the main thread's event loop while it runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestMs = std::max(m_longestMs, double(now - m_last) / 1e6);
            m_last = now;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longestMs = 0;
};

// The baseline: the pages in turn, then every file with 6 requests in flight, bodies dropped.
double bareFetchMs(const ServerThread &server, int records, double *stallMs)
{
    StallWatch watch;
    QNetworkAccessManager network;
    QElapsedTimer clock;
    clock.start();
    const int pages = (records + QVDownloadManager::kPageSize - 1) / QVDownloadManager::kPageSize;
    for (int p = 1; p <= pages; ++p) {
        QEventLoop loop;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(server.baseUrl() + kListPath + QStringLiteral("?pageSize=40&pageNum=%1").arg(p))));
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->readAll();
        reply->deleteLater();
    }
    const QStringList urls = server.fileUrls();
    qsizetype next = 0;
    int running = 0;
    qint64 bytes = 0;
    QEventLoop loop;
    std::function<void()> startMore = [&] {
        while (running < kParallel && next < urls.size()) {
            QNetworkReply *reply = network.get(QNetworkRequest(QUrl(urls.at(next++))));
            ++running;
            QObject::connect(reply, &QNetworkReply::readyRead, [reply, &bytes] { bytes += reply->readAll().size(); });
            QObject::connect(reply, &QNetworkReply::finished, [reply, &running, &startMore, &loop, &next, &urls] {
                reply->readAll();
                reply->deleteLater();
                --running;
                startMore();
                if (running == 0 && next == urls.size())
                    loop.quit();
            });
        }
    };
    startMore();
    loop.exec();
    if (bytes != qint64(urls.size()) * kFileBytes)
        qFatal("the baseline fetched %lld bytes", static_cast<long long>(bytes));
    *stallMs = watch.longestMs();
    return clock.nsecsElapsed() / 1e6;
}

struct SyncRun
{
    double ms = 0;
    double stallMs = 0;
    int peakRunning = 0;
    const char *failure = nullptr;
};

SyncRun syncOnce(int records)
{
    QVDownloadManager manager;
    int finished = 0;
    SyncRun run;
    QEventLoop loop;
    // A failure ends the run rather than the process, so that the files written so far are
    // still removed.
    QObject::connect(&manager, &QVDownloadManager::downloadFinished,
                     [&](const TransferRecord &, QVDownloadManager::DownloadOutcome outcome) {
                         if (outcome != QVDownloadManager::DownloadOutcome::Stored) {
                             run.failure = "a record download did not end stored";
                             loop.quit();
                         }
                         if (++finished == records)
                             loop.quit();
                     });
    QObject::connect(&manager, &QVDownloadManager::syncFinished, [&](bool ok) {
        if (!ok) {
            run.failure = "the sync failed";
            loop.quit();
        }
    });
    QElapsedTimer clock;
    clock.start();
    {
        StallWatch watch;
        manager.downloadCloundFiles();
        loop.exec();
        run.stallMs = watch.longestMs();
    }
    manager.cancelAllDownloads();
    LocalStore::shared().flush();
    run.ms = clock.nsecsElapsed() / 1e6;
    run.peakRunning = manager.peakRunningDownloads();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // The record folders go below the documents folder of a home of the benchmark's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Traces of every transfer would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.*.debug=false\ncorvane.*.info=false"));
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    if (!LocalStore::shared().open(home.filePath(QStringLiteral("database.db"))))
        qFatal("cannot open the store");
    ServerThread server(records);
    CloudHosts::shared().setPlatformSource([&server] { return server.baseUrl(); });
    QVCloundUser::sharedClient()->setToken(QStringLiteral("bench"));
    const QString pdfRoot = QFileInfo(RecordFolder::pathFor(QStringLiteral("x"))).absolutePath();

    // The sync and the bare loop take turns; the best of each counts, and of the longest stalls
    // of the runs the shortest: a stall that a loaded machine causes in one run is no stall of
    // the sync's own.
    double baseline = 1e300;
    double baselineCpu = 1e300;
    double syncCpu = 1e300;
    SyncRun best;
    best.ms = 1e300;
    double longestStall = 1e300;
    double baselineStall = 1e300;
    int peakRunning = 0;
    int peakAtServer = 0;
    for (int i = 0; i < kRuns; ++i) {
        double bareStall = 0;
        const double bareCpuStart = Bench::processCpuMs();
        baseline = std::min(baseline, bareFetchMs(server, records, &bareStall));
        baselineCpu = std::min(baselineCpu, Bench::processCpuMs() - bareCpuStart);
        baselineStall = std::min(baselineStall, bareStall);
        QDir(pdfRoot).removeRecursively();
        server.resetPeak();
        const double syncCpuStart = Bench::processCpuMs();
        const SyncRun run = syncOnce(records);
        syncCpu = std::min(syncCpu, Bench::processCpuMs() - syncCpuStart);
        if (run.failure) {
            QDir(pdfRoot).removeRecursively();
            LocalStore::shared().close();
            std::fprintf(stderr, "bench_sync: %s\n", run.failure);
            return 2;
        }
        best.ms = std::min(best.ms, run.ms);
        longestStall = std::min(longestStall, run.stallMs);
        peakRunning = std::max(peakRunning, run.peakRunning);
        peakAtServer = std::max(peakAtServer, server.peakRecords());
    }

    // Peak memory: the normal sync and the one with a large file take turns.
    double normalPeak = 1e300;
    double largePeak = 1e300;
    const bool peaksReset = Bench::resetPeakMemory();
    for (int i = 0; i < kMemoryRounds && peaksReset; ++i) {
        for (const bool large : {false, true}) {
            QDir(pdfRoot).removeRecursively();
            server.setLargeFile(large);
            Bench::resetPeakMemory();
            const SyncRun run = syncOnce(large ? 1 : records);
            const double peak = Bench::peakMemoryMiB();
            server.setLargeFile(false);
            if (run.failure) {
                QDir(pdfRoot).removeRecursively();
                LocalStore::shared().close();
                std::fprintf(stderr, "bench_sync: %s (%s)\n", run.failure, large ? "large file" : "normal sync");
                return 2;
            }
            (large ? largePeak : normalPeak) = std::min(large ? largePeak : normalPeak, peak);
        }
    }
    QDir(pdfRoot).removeRecursively();
    LocalStore::shared().close();

    Bench::figure("sync_ms", best.ms, "ms");
    Bench::figure("bare_fetch_ms", baseline, "ms");
    const double ratio = best.ms / baseline;
    Bench::figure("sync_ratio", ratio, "x");
    Bench::figure("sync_cpu_ms", syncCpu, "ms");
    Bench::figure("bare_fetch_cpu_ms", baselineCpu, "ms");
    Bench::figure("sync_cpu_ratio", syncCpu / baselineCpu, "x");
    Bench::figure("peak_concurrent_downloads", peakRunning, "records");
    Bench::figure("peak_concurrent_at_server", peakAtServer, "records");
    Bench::figure("longest_main_thread_stall", longestStall / kFrameMs, "frames");
    // The same watch over the bare loop: what the machine itself costs the main thread.
    Bench::figure("bare_fetch_longest_stall", baselineStall / kFrameMs, "frames");
    bool pass = Bench::target("sync_ratio", ratio, 1.5);
    pass = Bench::target("peak_concurrent_downloads", peakRunning, QVDownloadManager::kMaxConcurrentDownloads) && pass;
    pass = Bench::target("longest_main_thread_stall", longestStall / kFrameMs, 3.0) && pass;
    if (peaksReset) {
        Bench::figure("normal_sync_peak_memory", normalPeak, "MiB");
        Bench::figure("large_file_sync_peak_memory", largePeak, "MiB");
        const double memoryRatio = largePeak / normalPeak;
        Bench::figure("large_file_memory_ratio", memoryRatio, "x");
        pass = Bench::target("large_file_memory_ratio", memoryRatio, 1.5) && pass;
    } else {
        std::fprintf(stderr, "bench_sync: the kernel does not let the peak memory be reset; no memory figures\n");
    }
    return pass ? 0 : 1;
}
