// A stored data set of a full 100 000-record reading is archived when the reading is saved
// and unarchived whenever the history or an import opens it. Both are measured against
// libplist's bare parse of the same bytes (plist_from_bin): unarchiving targets at most half
// of it, archiving at most all of it. Memory is the peak above the reading itself while one
// archive, or one unarchived copy, is made.
//
// Every side is timed in a fresh process of its own (this program started again with
// "--time <side> <file>", a few runs there), the sides taking turns, and the best run of
// each counts: a parse timed in the same process right after an unarchive and its free runs
// on a heap in another state and would not be a fair baseline. libplist's node tree takes
// some twenty times the file's size, so its parse also pays for the pages it first touches.
//
// A hostile archive of the same kind, whose record list names one record over and over, must
// be refused at a fraction of what libplist takes to parse it, and with little memory.
#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int records = 100000;
constexpr int hostileReferences = 2'000'000;
constexpr int runs = 5;
constexpr int runsPerProcess = 3;

std::shared_ptr<Device> fullReading(int count)
{
    auto device = std::make_shared<HDQ6GPro>();
    const QDateTime start(QDate(2026, 1, 5), QTime(7, 0));
    device->config->Interval = 60;
    device->config->TempAlarmHigh1 = 8.0;
    device->config->TempAlarmLow1 = 2.0;
    device->config->HumiAlarmHigh = 80.0;
    device->config->HumiAlarmLow = 20.0;
    device->statistics->StartRecordTime = start;
    device->statistics->RecordCount = count;
    device->RecordList.reserve(count);
    for (int i = 0; i < count; ++i) {
        DeviceDataRecord record;
        record.date = start.addSecs(qint64(i) * 60);
        record.Temperature = 5.0f + float(i % 70) / 10.0f;
        record.Humidity = 45.0f + float(i % 200) / 10.0f;
        record.SignBit = 0;
        record.PauseFlagBit = 0;
        record.deviceType = DeviceDataRecord::ProRecordKind;
        device->RecordList.append(record);
    }
    device->TagRecordList = device->RecordList.mid(0, std::min(count, 10));
    return device;
}

// A recording whose record list refers to its one record `references` times: the archiver
// writes an object reached twice once and refers to it again, as the platform's does.
QByteArray amplifyingArchive(int references)
{
    const ArchiveObjectPtr root = fullReading(1)->encode();
    const ArchiveValue *list = root ? root->value(QStringLiteral("RecordList")) : nullptr;
    if (!list || !list->array() || list->array()->isEmpty())
        return {};
    ArchiveValue::Array many(references, list->array()->first());
    root->set(QStringLiteral("RecordList"), ArchiveValue::fromArray(std::move(many)));
    return KeyedArchiver::archivedData(ArchiveValue::fromObject(root));
}

// Peak memory above what is resident before `work`, in MiB. Measured on the first run of
// each direction, before memory freed by earlier runs can be reused unseen.
double peakAbove(const std::function<void()> &work)
{
    Bench::resetPeakMemory();
    const double before = Bench::residentMemoryMiB();
    work();
    return Bench::peakMemoryMiB() - before;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The timings of one side in this (fresh) process, each run after the last one's result
// is freed; prints "<cpu ms> <wall ms> <peak MiB>" per run, the peak being the memory
// taken above what was resident before the run.
int timeOneSide(const QString &side, const QString &path)
{
    const std::shared_ptr<Device> reading = side == QLatin1StringView("archive") ? fullReading(records) : nullptr;
    const QByteArray data = reading ? QByteArray() : readFile(path);
    if (!reading && data.isEmpty())
        return 1;
    for (int run = 0; run < runsPerProcess; ++run) {
        Bench::Timing timing;
        double peak = 0;
        if (reading) {
            QByteArray archive;
            peak = peakAbove([&] { Bench::time(timing, [&] { archive = Device::archivedData(*reading); }); });
            if (archive.isEmpty())
                return 1;
        } else if (side == QLatin1StringView("plist")) {
            peak = peakAbove([&] {
                const double start = Bench::wallMs();
                timing.cpuMs = Bench::plistFromBinMs(data);
                timing.wallMs = Bench::wallMs() - start;
            });
        } else {
            const bool expectRefusal = side == QLatin1StringView("refuse");
            std::shared_ptr<Device> restored;
            QString error;
            peak = peakAbove([&] { Bench::time(timing, [&] { restored = Device::unarchive(data, &error); }); });
            if (expectRefusal == bool(restored) || (restored && restored->RecordList.size() != records)) {
                std::fprintf(stderr, "%s: unexpected outcome: %s\n", qPrintable(side), qPrintable(error));
                return 1;
            }
        }
        std::printf("%.6f %.6f %.6f\n", timing.cpuMs, timing.wallMs, peak);
    }
    return 0;
}

// Runs this program again for one side and keeps its best timing and its highest peak.
bool timeInFreshProcess(Bench::Timing &best, const QString &side, const QString &path, double *peak = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--time"), side, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "timing %s in a fresh process failed\n", qPrintable(side));
        return false;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            return false;
        best.cpuMs = std::min(best.cpuMs, parts[0].toDouble());
        best.wallMs = std::min(best.wallMs, parts[1].toDouble());
        if (peak)
            *peak = std::max(*peak, parts[2].toDouble());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1StringView("--time"))
        return timeOneSide(args[2], args[3]);

    const std::shared_ptr<Device> reading = fullReading(records);
    QByteArray data;
    const double archivePeak = peakAbove([&] { data = Device::archivedData(*reading); });
    QString error;
    std::shared_ptr<Device> restored;
    const double unarchivePeak = peakAbove([&] { restored = Device::unarchive(data, &error); });
    if (!restored || restored->RecordList.size() != records) {
        std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
        return 1;
    }
    restored.reset();

    const QByteArray hostile = amplifyingArchive(hostileReferences);
    if (hostile.isEmpty()) {
        std::fprintf(stderr, "cannot make the amplifying archive\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString dataPath = dir.filePath(QStringLiteral("reading.bplist"));
    const QString hostilePath = dir.filePath(QStringLiteral("hostile.bplist"));
    if (!dir.isValid() || !writeFile(dataPath, data) || !writeFile(hostilePath, hostile)) {
        std::fprintf(stderr, "cannot write the archives to time\n");
        return 1;
    }

    // The sides take turns, so that all of them meet the same load; best of each.
    Bench::Timing archive, unarchive, plist, refusal, hostilePlist;
    double refusalPeak = 0;
    double plistPeak = 0;
    for (int run = 0; run < runs; ++run) {
        if (!timeInFreshProcess(archive, QStringLiteral("archive"), dataPath)
            || !timeInFreshProcess(unarchive, QStringLiteral("unarchive"), dataPath)
            || !timeInFreshProcess(plist, QStringLiteral("plist"), dataPath, &plistPeak)
            || !timeInFreshProcess(refusal, QStringLiteral("refuse"), hostilePath, &refusalPeak)
            || !timeInFreshProcess(hostilePlist, QStringLiteral("plist"), hostilePath))
            return 1;
    }

    const double sizeMiB = double(data.size()) / (1024.0 * 1024.0);
    const double hostileMiB = double(hostile.size()) / (1024.0 * 1024.0);
    Bench::figure("device_archive_100k_size", sizeMiB, "MiB");
    Bench::figure("plist_from_bin_100k", plist.cpuMs, "ms");
    Bench::figure("plist_from_bin_100k_wall", plist.wallMs, "ms");
    Bench::figure("plist_from_bin_100k_peak_memory", plistPeak, "MiB");
    Bench::figure("device_archive_100k", archive.cpuMs, "ms");
    Bench::figure("device_archive_100k_wall", archive.wallMs, "ms");
    Bench::figure("device_unarchive_100k", unarchive.cpuMs, "ms");
    Bench::figure("device_unarchive_100k_wall", unarchive.wallMs, "ms");
    Bench::figure("device_archive_to_plist_from_bin", archive.cpuMs / plist.cpuMs, "ratio");
    Bench::figure("device_unarchive_to_plist_from_bin", unarchive.cpuMs / plist.cpuMs, "ratio");
    Bench::figure("device_archive_peak_memory_over_reading", archivePeak, "MiB");
    Bench::figure("device_unarchive_peak_memory_over_reading", unarchivePeak, "MiB");
    Bench::figure("device_archive_peak_memory_to_size", archivePeak / sizeMiB, "ratio");
    Bench::figure("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, "ratio");
    Bench::figure("amplifying_archive_size", hostileMiB, "MiB");
    Bench::figure("amplifying_archive_references", hostileReferences, "records");
    Bench::figure("plist_from_bin_amplifying", hostilePlist.cpuMs, "ms");
    Bench::figure("device_refuse_amplifying", refusal.cpuMs, "ms");
    Bench::figure("device_refuse_amplifying_to_plist_from_bin", refusal.cpuMs / hostilePlist.cpuMs, "ratio");
    Bench::figure("device_refuse_amplifying_peak_memory", refusalPeak, "MiB");
    Bench::figure("device_refuse_amplifying_peak_memory_to_size", refusalPeak / hostileMiB, "ratio");

    bool pass = Bench::target("device_archive_to_plist_from_bin", archive.cpuMs / plist.cpuMs, 1.0);
    pass = Bench::target("device_unarchive_to_plist_from_bin", unarchive.cpuMs / plist.cpuMs, 0.5) && pass;
    pass = Bench::target("device_archive_peak_memory_to_size", archivePeak / sizeMiB, 2.0) && pass;
    pass = Bench::target("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, 2.0) && pass;
    pass = Bench::target("device_refuse_amplifying_to_plist_from_bin", refusal.cpuMs / hostilePlist.cpuMs, 0.1) && pass;
    pass = Bench::target("device_refuse_amplifying_peak_memory_to_size", refusalPeak / hostileMiB, 1.0) && pass;
    return pass ? 0 : 1;
}
