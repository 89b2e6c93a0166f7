// A stored data set of a full 100 000-record reading is archived when the reading is saved
// and unarchived whenever the history or an import opens it. Both are measured against
// libplist on the same archive: unarchiving against its parse (plist_from_bin) of the bytes,
// archiving against its writing (plist_to_bin) of the parsed tree. Memory is the peak above
// the reading itself while one archive, or one unarchived copy, is made.
//
// Two settings, each side timed alike:
//  - warm: every side in this process, the sides taking turns, best of several rounds. This
//    is what a user who saves and opens readings meets, and the targets hold here: unarchiving
//    at most 0.8 of libplist's parse, archiving at most its writing.
//  - cold: every side alone in a fresh process of its own (this program started again with
//    "--cold <side> <file>"), one run there, the sides taking turns, best of several. libplist's
//    node tree takes some twenty times the file's size, so its cold parse mostly pays for
//    the pages it first touches; the figures are shown, not held to a target.
//
// A hostile archive of the same kind, whose record list names one record over and over, must
// be refused at a fraction of what libplist takes to parse it, and with little memory (both
// cold).
//
// An archive that names no clock (an earlier build's) is read by its instants: a reading on
// the logger's clock across the night summer time begins, in Berlin, unarchived without the
// key against the same archive with it (warm), at most 1.2 times as long.
#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/EarlierBuilds.h"
#include "support/ZoneScope.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int records = 100000;
constexpr int hostileReferences = 2'000'000;
constexpr int warmRounds = 3;
constexpr int runsInRow = 3;
constexpr int coldRuns = 5;
constexpr int coldWriteRuns = 1; // libplist's writer takes some forty seconds for this archive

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

// The full reading on a logger's clock at UTC+01:00 from 2026-03-01, through the night
// summer time begins in Berlin (2026-03-29).
std::shared_ptr<Device> readingOnOneClock(int count)
{
    std::shared_ptr<Device> device = fullReading(count);
    const RecordingClock clock(3600);
    const QDateTime start = clock.at(QDate(2026, 3, 1), QTime(0, 0));
    for (qsizetype i = 0; i < device->RecordList.size(); ++i)
        device->RecordList[i].date = clock.addSeconds(start, i * 60);
    device->TagRecordList = device->RecordList.mid(0, std::min(count, 10));
    device->statistics->StartRecordTime = start;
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

// One cold run of one side in this fresh process; prints "<wall ms> <cpu ms> <peak MiB>",
// the peak being the memory taken above what was resident before the run. What a side
// works on is made before the clock starts, and so are the interface language's tables: the
// program loads them at start-up, long before it opens an archive, but in a fresh process
// the first translated reason (a refusal's) would load them, some two mebibytes that are no
// part of what the archive costs.
int timeColdSide(const QString &side, const QString &path)
{
    (void)localizedString(QStringLiteral("存档中没有记录仪的记录"));
    const bool archiving = side == QLatin1StringView("archive");
    const std::shared_ptr<Device> reading = archiving ? fullReading(records) : nullptr;
    const QByteArray data = archiving ? QByteArray() : readFile(path);
    if (!archiving && data.isEmpty())
        return 1;
    Bench::Timing timing;
    double peak = 0;
    if (archiving) {
        QByteArray archive;
        peak = peakAbove([&] { Bench::time(timing, [&] { archive = Device::archivedData(*reading); }); });
        if (archive.isEmpty())
            return 1;
    } else if (side == QLatin1StringView("parse")) {
        peak = peakAbove([&] { timing = Bench::plistFromBin(data); });
    } else if (side == QLatin1StringView("write")) {
        Bench::PlistBaseline plist(data);
        if (!plist.isValid())
            return 1;
        peak = peakAbove([&] { timing = plist.timedWrite(); });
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
    Bench::printRun(timing, peak);
    return 0;
}

bool timeCold(Bench::Timing &best, const char *side, const QString &path, double *peak = nullptr)
{
    return Bench::timeInFreshProcess(best, {QStringLiteral("--cold"), QString::fromLatin1(side), path}, peak);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1StringView("--cold"))
        return timeColdSide(args[2], args[3]);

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

    // Warm: what each run makes is checked and freed outside the clock.
    Bench::Timing archive, unarchive, parse, write;
    {
        Bench::PlistBaseline plist(data);
        if (!plist.isValid())
            return 1;
        QByteArray again;
        bool intact = true;
        Bench::alternate(warmRounds,
                         {
                             {&archive, [&] { again = Device::archivedData(*reading); },
                              [&] {
                                  intact = intact && again == data;
                                  again.clear();
                              }},
                             {&unarchive, [&] { restored = Device::unarchive(data, &error); },
                              [&] {
                                  intact = intact && restored && restored->RecordList.size() == records;
                                  restored.reset();
                              }},
                             {&parse, [&] { plist.parse(); }, [&] { plist.release(); }},
                             // Its writer takes some forty seconds for this archive: twice, the
                             // second warm.
                             {&write, [&] { plist.write(); }, [&] { plist.release(); }, 2},
                         },
                         runsInRow);
        if (!intact) {
            std::fprintf(stderr, "archiving the reading again gave other bytes, or unarchiving failed: %s\n",
                         qPrintable(error));
            return 1;
        }
    }

    // Without the clock key, in the zone whose change the reading crosses.
    Bench::Timing keyed, keyless;
    {
        const ZoneScope inBerlin("Europe/Berlin");
        const QByteArray withKey = Device::archivedData(*readingOnOneClock(records));
        const QByteArray withoutKey = EarlierBuilds::withoutClockKeys(withKey);
        bool onTheClock = !withoutKey.isEmpty();
        const auto check = [&] {
            onTheClock = onTheClock && restored && restored->RecordList.size() == records
                         && restored->recordingClock() == std::optional(RecordingClock(3600));
            restored.reset();
        };
        Bench::alternate(warmRounds,
                         {
                             {&keyed, [&] { restored = Device::unarchive(withKey, &error); }, check},
                             {&keyless, [&] { restored = Device::unarchive(withoutKey, &error); }, check},
                         },
                         runsInRow);
        if (!onTheClock) {
            std::fprintf(stderr, "the reading without its clock key did not come back on its clock: %s\n",
                         qPrintable(error));
            return 1;
        }
    }

    // Cold: each side in a fresh process, the sides taking turns.
    Bench::Timing coldArchive, coldUnarchive, coldParse, coldWrite, refusal, hostileParse;
    double refusalPeak = 0;
    double parsePeak = 0;
    for (int run = 0; run < coldRuns; ++run) {
        if (!timeCold(coldArchive, "archive", dataPath) || !timeCold(coldUnarchive, "unarchive", dataPath)
            || !timeCold(coldParse, "parse", dataPath, &parsePeak)
            || (run < coldWriteRuns && !timeCold(coldWrite, "write", dataPath))
            || !timeCold(refusal, "refuse", hostilePath, &refusalPeak) || !timeCold(hostileParse, "parse", hostilePath))
            return 1;
    }

    const double sizeMiB = double(data.size()) / (1024.0 * 1024.0);
    const double hostileMiB = double(hostile.size()) / (1024.0 * 1024.0);
    Bench::figure("device_archive_100k_size", sizeMiB, "MiB");

    Bench::figure("plist_from_bin_100k_warm", parse.wallMs, "ms");
    Bench::figure("plist_to_bin_100k_warm", write.wallMs, "ms");
    Bench::figure("device_archive_100k_warm", archive.wallMs, "ms");
    Bench::figure("device_archive_100k_warm_cpu", archive.cpuMs, "ms");
    Bench::figure("device_unarchive_100k_warm", unarchive.wallMs, "ms");
    Bench::figure("device_unarchive_100k_warm_cpu", unarchive.cpuMs, "ms");
    const double archiveRatio = archive.wallMs / write.wallMs;
    const double unarchiveRatio = unarchive.wallMs / parse.wallMs;
    Bench::figure("device_archive_to_plist_to_bin_warm", archiveRatio, "ratio");
    Bench::figure("device_unarchive_to_plist_from_bin_warm", unarchiveRatio, "ratio");

    Bench::figure("device_unarchive_one_clock_100k_warm", keyed.wallMs, "ms");
    Bench::figure("device_unarchive_keyless_100k_warm", keyless.wallMs, "ms");
    const double keylessRatio = keyless.wallMs / keyed.wallMs;
    Bench::figure("device_unarchive_keyless_to_keyed_warm", keylessRatio, "ratio");

    Bench::figure("plist_from_bin_100k_cold", coldParse.wallMs, "ms");
    Bench::figure("plist_from_bin_100k_cold_cpu", coldParse.cpuMs, "ms");
    Bench::figure("plist_from_bin_100k_peak_memory", parsePeak, "MiB");
    Bench::figure("plist_to_bin_100k_cold", coldWrite.wallMs, "ms");
    Bench::figure("device_archive_100k_cold", coldArchive.wallMs, "ms");
    Bench::figure("device_archive_100k_cold_cpu", coldArchive.cpuMs, "ms");
    Bench::figure("device_unarchive_100k_cold", coldUnarchive.wallMs, "ms");
    Bench::figure("device_unarchive_100k_cold_cpu", coldUnarchive.cpuMs, "ms");
    Bench::figure("device_archive_to_plist_to_bin_cold", coldArchive.wallMs / coldWrite.wallMs, "ratio");
    Bench::figure("device_unarchive_to_plist_from_bin_cold", coldUnarchive.wallMs / coldParse.wallMs, "ratio");

    Bench::figure("device_archive_peak_memory_over_reading", archivePeak, "MiB");
    Bench::figure("device_unarchive_peak_memory_over_reading", unarchivePeak, "MiB");
    Bench::figure("device_archive_peak_memory_to_size", archivePeak / sizeMiB, "ratio");
    Bench::figure("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, "ratio");
    Bench::figure("amplifying_archive_size", hostileMiB, "MiB");
    Bench::figure("amplifying_archive_references", hostileReferences, "records");
    Bench::figure("plist_from_bin_amplifying", hostileParse.wallMs, "ms");
    Bench::figure("device_refuse_amplifying", refusal.wallMs, "ms");
    Bench::figure("device_refuse_amplifying_to_plist_from_bin", refusal.wallMs / hostileParse.wallMs, "ratio");
    Bench::figure("device_refuse_amplifying_peak_memory", refusalPeak, "MiB");
    Bench::figure("device_refuse_amplifying_peak_memory_to_size", refusalPeak / hostileMiB, "ratio");

    bool pass = Bench::target("device_archive_to_plist_to_bin_warm", archiveRatio, 1.0);
    pass = Bench::target("device_unarchive_to_plist_from_bin_warm", unarchiveRatio, 0.8) && pass;
    pass = Bench::target("device_unarchive_keyless_to_keyed_warm", keylessRatio, 1.2) && pass;
    pass = Bench::target("device_archive_peak_memory_to_size", archivePeak / sizeMiB, 2.0) && pass;
    pass = Bench::target("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, 2.0) && pass;
    pass = Bench::target("device_refuse_amplifying_to_plist_from_bin", refusal.wallMs / hostileParse.wallMs, 0.1)
           && pass;
    pass = Bench::target("device_refuse_amplifying_peak_memory_to_size", refusalPeak / hostileMiB, 1.0) && pass;
    return pass ? 0 : 1;
}
