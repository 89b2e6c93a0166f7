// A stored data set of a full 100 000-record reading is archived when the reading is saved
// and unarchived whenever the history or an import opens it.
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int records = 100000;

void figure(const char *name, double value, const char *unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
}

void target(const char *name, double value, double limit)
{
    std::printf("target %s %.3f %s\n", name, limit, value <= limit ? "pass" : "fail");
}

// CPU time of this thread: the work is single-threaded, and the figure should not depend on
// what else the machine is doing. Wall time is printed beside it.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Peak resident memory of this process so far, in MiB.
double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::shared_ptr<Device> reading = fullReading();
    const double baseline = peakMemoryMiB();

    // Best of three runs of each direction.
    double archiveCpu = 1e12, archiveWall = 1e12, unarchiveCpu = 1e12, unarchiveWall = 1e12;
    QByteArray data;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer wall;
        wall.start();
        double cpu = threadMs();
        data = Device::archivedData(*reading);
        archiveCpu = std::min(archiveCpu, threadMs() - cpu);
        archiveWall = std::min(archiveWall, double(wall.nsecsElapsed()) / 1e6);

        wall.restart();
        cpu = threadMs();
        QString error;
        const std::shared_ptr<Device> restored = Device::unarchive(data, &error);
        unarchiveCpu = std::min(unarchiveCpu, threadMs() - cpu);
        unarchiveWall = std::min(unarchiveWall, double(wall.nsecsElapsed()) / 1e6);
        if (!restored || restored->RecordList.size() != records) {
            std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    figure("device_archive_100k", archiveCpu, "ms");
    target("device_archive_100k", archiveCpu, 1000);
    figure("device_archive_100k_wall", archiveWall, "ms");
    figure("device_unarchive_100k", unarchiveCpu, "ms");
    target("device_unarchive_100k", unarchiveCpu, 1000);
    figure("device_unarchive_100k_wall", unarchiveWall, "ms");
    figure("device_archive_100k_size", double(data.size()) / (1024.0 * 1024.0), "MiB");
    figure("device_archive_peak_memory", peakMemoryMiB(), "MiB");
    figure("device_archive_peak_memory_over_reading", peakMemoryMiB() - baseline, "MiB");
    return 0;
}
