/*
 * Builds the CSF document of a Device as JSON and writes it to disk. exportCommonFile() has
 * exportDocument() gather the program's details, the device, its parameters, statistics and
 * records, encodes the result, decodes it again as a trial and only then writes the file, so a
 * failure before that last step leaves the path untouched. One record exporter serves both the
 * full list and the marked records, which therefore have the same members. `device.config` and
 * `device.statistics` are dereferenced without a test: both must be set before an export starts.
 */
#include "reports/files/QVCommonFileCreator.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"
#include "reports/files/AtomicFile.h"
#include "reports/files/CsfDecoder.h"
#include "reports/files/CsfJson.h"
#include "reports/files/CsfModelCodes.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace {

// Records without a value carry this in "P1" / "P2".
constexpr qint64 kNoValue = -1000;

// Ids count from 1 in each array. A marked record's Id is therefore its place among the marked
// ones, not its Id in "Records": if only the third record is marked, it is 3 there and 1 in
// "MarkRecords".
QJsonArray numberedRecords(const QVCommonFileCreator &writer, const DeviceDataRecordList &records)
{
    QJsonArray array;
    qint64 id = 1;
    for (const DeviceDataRecord &record : records) {
        QJsonObject object = writer.exportRecordWithRecord(record);
        object.insert(QStringLiteral("Id"), id++);
        array.append(object);
    }
    return array;
}

// Firmware 1.3 is written as 13: the logger's single-precision value times ten, printed
// with six decimals, then its whole part (so 1.2999999 still gives 13).
qint64 firmwareTimesTen(const std::optional<double> &firmware)
{
    if (!firmware)
        return 0;
    // The tenths are cut off, not rounded: 1.25 gives 12.5, printed as 12.500000, and is written
    // as 12. The single-precision product is what makes 1.3 come out as 13.000000, so widening it
    // to double could change the result for values just below a whole tenth. An unknown version
    // has already been written as 0.
    const float product = float(*firmware) * 10.0f;
    const QString printed = QString::asprintf("%.6f", double(product));
    return printed.section(QLatin1Char('.'), 0, 0).toLongLong();
}

int collectionType(const Device &device)
{
    // The humidity test comes first, so a device without humidity is 1 whatever the
    // double-temperature tests would say. A 3 needs both of those tests to hold; either one alone
    // gives 0.
    if (!device.hasHumidity())
        return 1;
    return device.isDoubleTemp() && device.isSuportDoubleTemp() ? 3 : 0;
}

} // namespace

// A missing figure and a missing flag are written differently. "P1" and "P2" are always there,
// with -1000 for no value, while a flag without a value gets no key at all, which keeps a flag of
// 0 apart from an unknown one. The "Id" is not set here; numberedRecords() adds it.
QJsonObject QVCommonFileCreator::exportRecordWithRecord(const DeviceDataRecord &record) const
{
    using namespace CsfJson;
    QJsonObject object;
    putTime(object, QStringLiteral("Time"), record.date);
    object.insert(QStringLiteral("P1"), record.Temperature ? fromFloat(*record.Temperature) : QJsonValue(kNoValue));
    object.insert(QStringLiteral("P2"), record.Humidity ? fromFloat(*record.Humidity) : QJsonValue(kNoValue));
    const auto putFlag = [&object](const QString &key, const std::optional<qint8> &bit) {
        if (bit)
            object.insert(key, qint64(*bit));
    };
    putFlag(QStringLiteral("Mark"), record.SignBit);
    putFlag(QStringLiteral("Pause"), record.PauseBit);
    putFlag(QStringLiteral("Stop"), record.StopBit);
    putFlag(QStringLiteral("Lux"), record.lightSymbolBit);
    putFlag(QStringLiteral("Acc"), record.shakeSymbolBit);
    return object;
}

QString QVCommonFileCreator::formatTime2(const QDateTime &start, const QDateTime &end) const
{
    // Whole seconds, truncated towards zero and held in 32 bits as the format has it.
    const qint64 milliseconds = start.msecsTo(end);
    // 1999 ms count as 1 second and -1999 ms as -1. A span beyond 2147483647 seconds, some 68
    // years, stays at that bound instead of wrapping round to a negative one. The explicit qint64
    // lets the 32-bit bounds be compared with the 64-bit quotient.
    const qint64 seconds = std::clamp<qint64>(milliseconds / 1000, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max());
    return ReportValues::daysDuration(seconds);
}

QJsonObject QVCommonFileCreator::exportDeviceInfoWithDevice(const Device &device) const
{
    using namespace CsfJson;
    const DeviceConfig &config = *device.config;
    const DeviceStatistics &statistics = *device.statistics;
    QJsonObject object;
    // The cast also holds for classes derived from ComDevice, so a new one is written as 1 without
    // a change here.
    object.insert(QStringLiteral("DeviceProtocolMode"), dynamic_cast<const ComDevice *>(&device) ? 1 : 0);
    object.insert(QStringLiteral("FirmwareVersion"), firmwareTimesTen(config.FirmwareVer));
    object.insert(QStringLiteral("FirmwareVersionDesc"), ReportValues::firmwareText(config));
    put(object, QStringLiteral("ProtocolVersion"), config.protolVerNum);
    // The code depends on the class name, the description after it on the device's own name.
    // Renaming a class therefore affects the code looked up for it.
    object.insert(QStringLiteral("Model"), CsfModelCodes::codeForClass(device.className()));
    put(object, QStringLiteral("ModelDesc"), device.deviceName());
    object.insert(QStringLiteral("CollectionType"), collectionType(device));
    put(object, QStringLiteral("SerialNum"), config.Serial);
    object.insert(QStringLiteral("DeviceCapacityMax"), device.deviceCapaticy());
    put(object, QStringLiteral("Battery"), config.Power);
    putTime(object, QStringLiteral("DeviceClock"), config.deviceTime);
    put(object, QStringLiteral("DeviceState"), config.DeviceStatus);
    // Start and stop are taken from the statistics, not from the configuration: the same two
    // values are written as "FirstRecordTime" and "LastRecordTime" among the statistics.
    putTime(object, QStringLiteral("StartTime"), statistics.StartRecordTime);
    putTime(object, QStringLiteral("StopTime"), statistics.StopRecordTime);
    object.insert(QStringLiteral("AlarmStatus"), statistics.isAnyAlert() ? 1 : 0);
    object.insert(QStringLiteral("DeviceWorkMode"), device.isDisposable() ? 1 : 2);
    put(object, QStringLiteral("CfgCodeDesc"), config.ConfigureCode);
    put(object, QStringLiteral("ProductProperty"), config.deviceProperties);
    put(object, QStringLiteral("CustomModellDesc"), config.customizedProductModel);
    putTime(object, QStringLiteral("ConfigurationTime"), config.ConfigureTime);
    return object;
}

std::optional<QJsonObject> QVCommonFileCreator::exportDocument(const Device &device, QString *error) const
{
    // The order of the inserts does not show in the file. QJsonObject keeps its keys sorted, so
    // "Records" comes out before "Statistics" although it is inserted last.
    QJsonObject document;
    document.insert(QStringLiteral("Version"), QStringLiteral("1.0"));
    document.insert(QStringLiteral("Source"), QStringLiteral("MAC"));
    document.insert(QStringLiteral("AppName"), QStringLiteral("CorvaneLog"));
    const QString version = QCoreApplication::applicationVersion();
    document.insert(QStringLiteral("AppVersion"), version.isEmpty() ? QStringLiteral("1.0.0") : version);
    document.insert(QStringLiteral("Device"), exportDeviceInfoWithDevice(device));
    // The parameters are the one part that can fail. No document is returned then, rather than one
    // that lacks them.
    std::optional<QJsonObject> parameter = exportConfigWithDevice(device, error);
    if (!parameter)
        return std::nullopt;
    document.insert(QStringLiteral("Parameter"), *parameter);
    document.insert(QStringLiteral("Statistics"), exportStatisticsWithDevice(device));
    document.insert(QStringLiteral("Records"), numberedRecords(*this, device.RecordList));
    return document;
}

bool QVCommonFileCreator::exportCommonFile(const QString &path, const Device &device, QString *error) const
{
    const std::optional<QJsonObject> document = exportDocument(device, error);
    if (!document)
        return false;
    const std::optional<QByteArray> file = encodeCSF(*document, error);
    if (!file)
        return false;
    // What the reader would refuse is not written: an export that looks done but never
    // comes back is worse than one that says it failed.
    QString refusal;
    // The trial ends at the text: it shows that the container opens and that the counts stay
    // within `m_limits`, but does not parse the JSON. Its reason goes to `refusal` and not to
    // `error`, so that the message can begin by saying that the export could not be imported
    // again.
    if (!CsfDecoder::decodeText(*file, &refusal, m_limits).text) {
        reportFailure(error, localizedString(QStringLiteral("此数据写成的CSF文件无法再导入")) + QStringLiteral(": ")
                                 + refusal);
        return false;
    }
    return AtomicFile::write(path, *file, error);
}

QJsonObject QVCommonFileCreator::exportStatisticsWithDevice(const Device &device) const
{
    // The figures are built by a method of their own, so that they can be had without the marked
    // records.
    QJsonObject object = exportStatisticsFiguresWithDevice(device);
    object.insert(QStringLiteral("MarkRecords"), numberedRecords(*this, device.TagRecordList));
    return object;
}

QJsonObject QVCommonFileCreator::exportStatisticsFiguresWithDevice(const Device &device) const
{
    using namespace CsfJson;
    const DeviceStatistics &statistics = *device.statistics;
    QJsonObject object;
    const DeviceDataRecordList &records = device.RecordList;
    // The size is tested first because constFirst() and constLast() need a list that is not empty.
    // A single record has no span and gives "N/A", as does a list whose first or last record has
    // no time. The span comes from the records themselves, while the first and last times below
    // come from the statistics.
    const bool spanKnown = records.size() >= 2 && records.constFirst().date && records.constLast().date;
    object.insert(QStringLiteral("ElapsedTimeDesc"),
                  spanKnown ? formatTime2(*records.constFirst().date, *records.constLast().date) : QStringLiteral("N/A"));
    put(object, QStringLiteral("RecordsNumberActual"), statistics.RecordCount);
    putTime(object, QStringLiteral("FirstRecordTime"), statistics.StartRecordTime);
    putTime(object, QStringLiteral("LastRecordTime"), statistics.StopRecordTime);
    // Written as 0 when it is unknown, whereas the figures after it are handed to putFloat() still
    // optional.
    object.insert(QStringLiteral("MKT"), fromFloat(statistics.MeanKineticTemp.value_or(0.0f)));
    putFloat(object, QStringLiteral("MaxTem"), statistics.MaxTemp);
    putFloat(object, QStringLiteral("MinTem"), statistics.MinTemp);
    putFloat(object, QStringLiteral("AverageTem"), statistics.AvgTemp);
    putFloat(object, QStringLiteral("MaxHumi"), statistics.MaxHumi);
    putFloat(object, QStringLiteral("MinHumi"), statistics.MinHumi);
    putFloat(object, QStringLiteral("AverageHumi"), statistics.AvgHumi);
    // Without an alarm record the key is left out altogether. The same goes for humidity below.
    if (statistics.tempAlarmRecord)
        putTime(object, QStringLiteral("FirstTiggeredTemp"), statistics.tempAlarmRecord->date);
    if (statistics.humiAlarmRecord)
        putTime(object, QStringLiteral("FirstTiggeredHumi"), statistics.humiAlarmRecord->date);

    // One array per figure and channel direction, one entry per zone. A zone without a value
    // is written as 0 so that the zones after it keep their positions.
    struct ZoneArrays
    {
        const char *state;
        const char *times;
        const char *count;
        QList<AlarmZone> zones;
    };
    // The keys go into the file exactly as spelled here, so changing a letter renames a member of
    // the format. The order of the zones in a row is the order of the entries in its three arrays.
    const ZoneArrays groups[] = {
        {"AlarmStatusUpTemp", "TotalTimeUpTemp", "AlarmEventUpTemp", {AlarmZone::TH1, AlarmZone::TH2, AlarmZone::TH3}},
        {"AlarmStatusDownTemp", "TotalTimeDownTemp", "AlarmEventDownTemp", {AlarmZone::TL1, AlarmZone::TL2}},
        {"AlarmStatusUpHumi", "TotalTimeUpHumi", "AlarmEventUpHumi", {AlarmZone::HH}},
        {"AlarmStatusDownHumi", "TotalTimeDownHumi", "AlarmEventDwonHumi", {AlarmZone::HL}},
    };
    for (const ZoneArrays &group : groups) {
        QList<std::optional<qint64>> states, times, counts;
        // Each zone adds one entry to each list, even an empty one, so an entry's index is the
        // zone's place in its group. With a count of 2 for TH2 and none for TH1 and TH3,
        // "AlarmEventUpTemp" is [0, 2, 0]; skipping the empty ones would give [2] and credit TH1
        // with it.
        for (AlarmZone zone : group.zones) {
            const DeviceStatistics::ConstZone values = statistics.zone(zone);
            states.append(values.State);
            times.append(values.Times);
            counts.append(values.Count);
        }
        object.insert(QLatin1StringView(group.state), CsfJson::positionalArray(states, 0));
        object.insert(QLatin1StringView(group.times), CsfJson::positionalArray(times, 0));
        object.insert(QLatin1StringView(group.count), CsfJson::positionalArray(counts, 0));
    }
    return object;
}
