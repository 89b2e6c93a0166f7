// A stored data set of a full 100 000-record reading is archived when the reading is saved
// and unarchived whenever the history or an import opens it.
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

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

    QElapsedTimer timer;
    timer.start();
    const QByteArray data = Device::archivedData(*reading);
    const double archiveMs = double(timer.nsecsElapsed()) / 1e6;
    figure("device_archive_100k", archiveMs, "ms");
    target("device_archive_100k", archiveMs, 1000);
    figure("device_archive_100k_size", double(data.size()) / (1024.0 * 1024.0), "MiB");

    timer.restart();
    QString error;
    const std::shared_ptr<Device> restored = Device::unarchive(data, &error);
    const double unarchiveMs = double(timer.nsecsElapsed()) / 1e6;
    if (!restored || restored->RecordList.size() != records) {
        std::fprintf(stderr, "unarchive failed: %s\n", qPrintable(error));
        return 1;
    }
    figure("device_unarchive_100k", unarchiveMs, "ms");
    target("device_unarchive_100k", unarchiveMs, 1000);

    figure("device_archive_peak_memory", peakMemoryMiB(), "MiB");
    figure("device_archive_peak_memory_over_reading", peakMemoryMiB() - baseline, "MiB");
    return 0;
}
