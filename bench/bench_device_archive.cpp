// A stored data set of a full 100 000-record reading is archived when the reading is saved
// and unarchived whenever the history or an import opens it. Both are measured against
// libplist's bare parse of the same bytes (plist_from_bin), in the same run: unarchiving
// targets at most half of it, archiving at most all of it. Memory is the peak above the
// reading itself while one archive, or one unarchived copy, is made.
#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int records = 100000;
constexpr int runs = 5;

std::shared_ptr<Device> fullReading()
{
    auto device = std::make_shared<HDQ6GPro>();
    const QDateTime start(QDate(2026, 1, 5), QTime(7, 0));
    device->config->Interval = 60;
    device->config->TempAlarmHigh1 = 8.0;
    device->config->TempAlarmLow1 = 2.0;
    device->config->HumiAlarmHigh = 80.0;
    device->config->HumiAlarmLow = 20.0;
    device->statistics->StartRecordTime = start;
    device->statistics->RecordCount = records;
    device->RecordList.reserve(records);
    for (int i = 0; i < records; ++i) {
        DeviceDataRecord record;
        record.date = start.addSecs(qint64(i) * 60);
        record.Temperature = 5.0f + float(i % 70) / 10.0f;
        record.Humidity = 45.0f + float(i % 200) / 10.0f;
        record.SignBit = 0;
        record.PauseFlagBit = 0;
        record.deviceType = DeviceDataRecord::ProRecordKind;
        device->RecordList.append(record);
    }
    device->TagRecordList = device->RecordList.mid(0, 10);
    return device;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::shared_ptr<Device> reading = fullReading();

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

    // Interleaved, so that all three meet the same load; best of each.
    Bench::Timing archive, unarchive, libplist;
    double plistMs = 1e300;
    for (int run = 0; run < runs; ++run) {
        Bench::time(archive, [&] { data = Device::archivedData(*reading); });
        Bench::time(unarchive, [&] { restored = Device::unarchive(data); });
        restored.reset();
        plistMs = std::min(plistMs, Bench::plistFromBinMs(data));
    }

    const double sizeMiB = double(data.size()) / (1024.0 * 1024.0);
    Bench::figure("device_archive_100k_size", sizeMiB, "MiB");
    Bench::figure("plist_from_bin_100k", plistMs, "ms");
    Bench::figure("device_archive_100k", archive.cpuMs, "ms");
    Bench::figure("device_archive_100k_wall", archive.wallMs, "ms");
    Bench::figure("device_unarchive_100k", unarchive.cpuMs, "ms");
    Bench::figure("device_unarchive_100k_wall", unarchive.wallMs, "ms");
    Bench::figure("device_archive_to_plist_from_bin", archive.cpuMs / plistMs, "ratio");
    Bench::figure("device_unarchive_to_plist_from_bin", unarchive.cpuMs / plistMs, "ratio");
    Bench::figure("device_archive_peak_memory_over_reading", archivePeak, "MiB");
    Bench::figure("device_unarchive_peak_memory_over_reading", unarchivePeak, "MiB");
    Bench::figure("device_archive_peak_memory_to_size", archivePeak / sizeMiB, "ratio");
    Bench::figure("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, "ratio");

    bool pass = Bench::target("device_archive_to_plist_from_bin", archive.cpuMs / plistMs, 1.0);
    pass = Bench::target("device_unarchive_to_plist_from_bin", unarchive.cpuMs / plistMs, 0.5) && pass;
    pass = Bench::target("device_archive_peak_memory_to_size", archivePeak / sizeMiB, 2.0) && pass;
    pass = Bench::target("device_unarchive_peak_memory_to_size", unarchivePeak / sizeMiB, 2.0) && pass;
    return pass ? 0 : 1;
}
