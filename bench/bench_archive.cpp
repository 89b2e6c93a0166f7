// Keyed archives of a large stored data set: 100,000 record objects of twelve keys each,
// written and read back. Prints the time of each direction and the archive's size.
#include "foundation/archive/KeyedArchiver.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int RecordCount = 100'000;
constexpr double TargetMs = 1000.0;

void registerBenchClasses()
{
    auto &registry = ArchiveClassRegistry::instance();
    registry.registerClass({QStringLiteral("BenchRecordSet"), {}, {}, false});
    registry.registerClass({QStringLiteral("BenchRecord"), {}, {}, false});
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

// CPU time of this thread: the work is single-threaded, and the figure should not depend on
// what else the machine is doing.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing
{
    std::vector<double> cpu, wall;
    void add(double cpuMs, double wallMsValue) { cpu.push_back(cpuMs); wall.push_back(wallMsValue); }
    double bestCpu() const { return *std::min_element(cpu.begin(), cpu.end()); }
    double bestWall() const { return *std::min_element(wall.begin(), wall.end()); }
};

void report(const char *figure, double value, const char *unit, double limit)
{
    std::printf("%s %.1f %s\n", figure, value, unit);
    std::printf("target %s %.0f %s\n", figure, limit, value <= limit ? "pass" : "fail");
}

} // namespace

int main()
{
    registerBenchClasses();
    const ArchiveValue dataSet = makeDataSet();

    Timing write, read;
    QByteArray bytes;
    bool intact = true;
    for (int run = 0; run < 5; ++run) {
        double cpu = threadMs(), wall = wallMs();
        bytes = KeyedArchiver::archivedData(dataSet);
        write.add(threadMs() - cpu, wallMs() - wall);

        cpu = threadMs();
        wall = wallMs();
        QString error;
        const auto decoded = KeyedUnarchiver::unarchive(bytes, &error);
        read.add(threadMs() - cpu, wallMs() - wall);
        if (!decoded || decoded->object()->get(QStringLiteral("records")).array()->size() != RecordCount) {
            std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
            intact = false;
        }
    }

    // Best of five runs; the target is on CPU time, wall time is shown beside it.
    report("archive_100k_records_ms", write.bestCpu(), "ms", TargetMs);
    std::printf("archive_100k_records_wall_ms %.1f ms\n", write.bestWall());
    report("unarchive_100k_records_ms", read.bestCpu(), "ms", TargetMs);
    std::printf("unarchive_100k_records_wall_ms %.1f ms\n", read.bestWall());
    std::printf("archive_100k_records_size %.2f MB\n", double(bytes.size()) / (1024.0 * 1024.0));
    std::printf("archive_bytes_per_record %.1f bytes\n", double(bytes.size()) / RecordCount);
    return intact ? 0 : 1;
}
