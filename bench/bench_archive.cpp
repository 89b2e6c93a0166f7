// Keyed archives of a large stored data set: 100,000 record objects of twelve keys each,
// written and read back as object trees. Prints the time of each direction, libplist's parse
// of the same bytes beside them, and the archive's size.
#include "BenchSupport.h"

#include "foundation/archive/KeyedArchiver.h"

#include <cstdio>

namespace {

constexpr int RecordCount = 100'000;
constexpr double TargetMs = 1000.0;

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

} // namespace

int main()
{
    registerBenchClasses();
    const ArchiveValue dataSet = makeDataSet();

    Bench::Timing write, read;
    double plistMs = 1e300;
    QByteArray bytes;
    bool intact = true;
    for (int run = 0; run < 5; ++run) {
        Bench::time(write, [&] { bytes = KeyedArchiver::archivedData(dataSet); });
        QString error;
        std::optional<ArchiveValue> decoded;
        Bench::time(read, [&] { decoded = KeyedUnarchiver::unarchive(bytes, &error); });
        if (!decoded || decoded->object()->get(QStringLiteral("records")).array()->size() != RecordCount) {
            std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
            intact = false;
        }
        plistMs = std::min(plistMs, Bench::plistFromBinMs(bytes));
    }

    // Best of five runs; the target is on CPU time, wall time is shown beside it.
    Bench::figure("archive_100k_records_ms", write.cpuMs, "ms");
    intact = Bench::target("archive_100k_records_ms", write.cpuMs, TargetMs) && intact;
    Bench::figure("archive_100k_records_wall_ms", write.wallMs, "ms");
    Bench::figure("unarchive_100k_records_ms", read.cpuMs, "ms");
    intact = Bench::target("unarchive_100k_records_ms", read.cpuMs, TargetMs) && intact;
    Bench::figure("unarchive_100k_records_wall_ms", read.wallMs, "ms");
    Bench::figure("plist_from_bin_100k_records_ms", plistMs, "ms");
    Bench::figure("archive_100k_records_size", double(bytes.size()) / (1024.0 * 1024.0), "MB");
    Bench::figure("archive_bytes_per_record", double(bytes.size()) / RecordCount, "bytes");
    return intact ? 0 : 1;
}
