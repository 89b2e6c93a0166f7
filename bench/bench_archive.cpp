// Keyed archives of a large stored data set: 100,000 record objects of twelve keys each,
// written and read back as object trees (KeyedArchiver, KeyedUnarchiver). Measured against
// libplist on the same archive: reading against its parse (plist_from_bin) of the bytes,
// writing against its writing (plist_to_bin) of the parsed tree.
//
// Two settings, each side timed alike:
//  - warm: every side in this process, several runs in a row, the sides taking turns, best
//    of all. The targets hold here: reading at most 0.8 of libplist's parse, writing at most
//    its writing.
//  - cold: every side alone in a fresh process of its own (this program started again with
//    "--cold <side> <file>"), one run there, the sides taking turns, best of several; shown,
//    not held to a target. libplist's node tree is many times the archive's size, and its
//    cold parse mostly pays for the pages it first touches.
#include "BenchSupport.h"

#include "foundation/archive/KeyedArchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int RecordCount = 100'000;
constexpr int WarmRounds = 3;
constexpr int RunsInRow = 3;
constexpr int ColdRuns = 5;
// libplist's writer takes tens of seconds for an archive this large: twice warm (the second
// run warm indeed), once cold.
constexpr int WarmWriteRuns = 2;
constexpr int ColdWriteRuns = 1;

void registerBenchClasses()
{
    auto &registry = ArchiveClassRegistry::instance();
    registry.registerClass({.name = QStringLiteral("BenchRecordSet")});
    registry.registerClass({.name = QStringLiteral("BenchRecord")});
}

ArchiveValue makeDataSet()
{
    const qint64 start = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
    ArchiveValue::Array records;
    records.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        auto r = ArchiveObject::create(QStringLiteral("BenchRecord"));
        r->set(QStringLiteral("time"), ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(start + i * 60'000LL, Qt::UTC)));
        r->set(QStringLiteral("temp"), ArchiveValue::fromReal(2.0 + (i % 61) / 10.0));
        r->set(QStringLiteral("humi"), i % 3 ? ArchiveValue::fromReal(40.0 + (i % 200) / 10.0) : ArchiveValue());
        r->set(QStringLiteral("isSign"), ArchiveValue::fromBool(i % 500 == 0));
        r->set(QStringLiteral("isPause"), ArchiveValue::fromBool(false));
        r->set(QStringLiteral("isStop"), ArchiveValue::fromBool(i == RecordCount - 1));
        r->set(QStringLiteral("pauseTime"), ArchiveValue::fromInteger(0));
        r->set(QStringLiteral("isLight"), ArchiveValue::fromBool(false));
        r->set(QStringLiteral("isShake"), ArchiveValue::fromBool(false));
        r->set(QStringLiteral("tempFault"), ArchiveValue::fromBool(false));
        r->set(QStringLiteral("lowBattery"), ArchiveValue::fromBool(false));
        r->setInline(QStringLiteral("recordType"), ArchiveValue::fromInteger(i % 4));
        records.append(ArchiveValue::fromObject(r));
    }
    auto set = ArchiveObject::create(QStringLiteral("BenchRecordSet"));
    set->set(QStringLiteral("records"), ArchiveValue::fromArray(std::move(records)));
    return ArchiveValue::fromObject(set);
}

bool whole(const std::optional<ArchiveValue> &decoded)
{
    return decoded && decoded->object() && decoded->object()->get(QStringLiteral("records")).array()
        && decoded->object()->get(QStringLiteral("records")).array()->size() == RecordCount;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One cold run of one side in this fresh process; what it works on is made before the clock.
int timeColdSide(const QString &side, const QString &path)
{
    Bench::Timing timing;
    if (side == QLatin1StringView("archive")) {
        const ArchiveValue dataSet = makeDataSet();
        QByteArray bytes;
        Bench::time(timing, [&] { bytes = KeyedArchiver::archivedData(dataSet); });
        if (bytes.isEmpty())
            return 1;
    } else {
        const QByteArray bytes = readFile(path);
        if (bytes.isEmpty())
            return 1;
        if (side == QLatin1StringView("unarchive")) {
            std::optional<ArchiveValue> decoded;
            Bench::time(timing, [&] { decoded = KeyedUnarchiver::unarchive(bytes); });
            if (!whole(decoded))
                return 1;
        } else if (side == QLatin1StringView("parse")) {
            timing = Bench::plistFromBin(bytes);
        } else {
            // libplist's writing needs its tree, parsed before the clock starts.
            Bench::PlistBaseline plist(bytes);
            if (!plist.isValid())
                return 1;
            Bench::time(timing, [&] { plist.write(); });
        }
    }
    Bench::printRun(timing);
    return 0;
}

bool timeCold(Bench::Timing &best, const char *side, const QString &path)
{
    return Bench::timeInFreshProcess(best, {QStringLiteral("--cold"), QString::fromLatin1(side), path});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerBenchClasses();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1StringView("--cold"))
        return timeColdSide(args[2], args[3]);

    const ArchiveValue dataSet = makeDataSet();
    const QByteArray bytes = KeyedArchiver::archivedData(dataSet);
    QString error;
    if (!whole(KeyedUnarchiver::unarchive(bytes, &error))) {
        std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
        return 1;
    }

    // Warm: what each run makes is checked and freed outside the clock.
    Bench::Timing write, read, parse, plistWrite;
    {
        Bench::PlistBaseline plist(bytes);
        if (!plist.isValid())
            return 1;
        QByteArray again;
        std::optional<ArchiveValue> decoded;
        bool intact = true;
        Bench::alternate(WarmRounds,
                         {
                             {&write, [&] { again = KeyedArchiver::archivedData(dataSet); },
                              [&] {
                                  intact = intact && again == bytes;
                                  again.clear();
                              }},
                             {&read, [&] { decoded = KeyedUnarchiver::unarchive(bytes); },
                              [&] {
                                  intact = intact && whole(decoded);
                                  decoded.reset();
                              }},
                             {&parse, [&] { plist.parse(); }, [&] { plist.release(); }},
                             {&plistWrite, [&] { plist.write(); }, [&] { plist.release(); }, WarmWriteRuns},
                         },
                         RunsInRow);
        if (!intact) {
            std::fprintf(stderr, "archiving again gave other bytes, or unarchiving failed\n");
            return 1;
        }
    }

    // Cold: each side in a fresh process, the sides taking turns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.bplist"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write the archive to time\n");
        return 1;
    }
    file.close();
    Bench::Timing coldWrite, coldRead, coldParse, coldPlistWrite;
    for (int run = 0; run < ColdRuns; ++run) {
        if (!timeCold(coldWrite, "archive", path) || !timeCold(coldRead, "unarchive", path)
            || !timeCold(coldParse, "parse", path) || (run < ColdWriteRuns && !timeCold(coldPlistWrite, "write", path)))
            return 1;
    }

    // Wall time; the CPU time of the process beside it.
    Bench::figure("archive_100k_records_size", double(bytes.size()) / (1024.0 * 1024.0), "MB");
    Bench::figure("archive_bytes_per_record", double(bytes.size()) / RecordCount, "bytes");
    Bench::figure("archive_100k_records_ms", write.wallMs, "ms");
    Bench::figure("archive_100k_records_cpu_ms", write.cpuMs, "ms");
    Bench::figure("unarchive_100k_records_ms", read.wallMs, "ms");
    Bench::figure("unarchive_100k_records_cpu_ms", read.cpuMs, "ms");
    Bench::figure("plist_from_bin_100k_records_ms", parse.wallMs, "ms");
    Bench::figure("plist_to_bin_100k_records_ms", plistWrite.wallMs, "ms");
    const double writeRatio = write.wallMs / plistWrite.wallMs;
    const double readRatio = read.wallMs / parse.wallMs;
    Bench::figure("archive_to_plist_to_bin", writeRatio, "ratio");
    Bench::figure("unarchive_to_plist_from_bin", readRatio, "ratio");
    Bench::figure("archive_100k_records_cold_ms", coldWrite.wallMs, "ms");
    Bench::figure("unarchive_100k_records_cold_ms", coldRead.wallMs, "ms");
    Bench::figure("plist_from_bin_100k_records_cold_ms", coldParse.wallMs, "ms");
    Bench::figure("plist_to_bin_100k_records_cold_ms", coldPlistWrite.wallMs, "ms");
    Bench::figure("archive_to_plist_to_bin_cold", coldWrite.wallMs / coldPlistWrite.wallMs, "ratio");
    Bench::figure("unarchive_to_plist_from_bin_cold", coldRead.wallMs / coldParse.wallMs, "ratio");
    bool pass = Bench::target("archive_to_plist_to_bin", writeRatio, 1.0);
    pass = Bench::target("unarchive_to_plist_from_bin", readRatio, 0.8) && pass;
    return pass ? 0 : 1;
}
