/*
 * Turns the JSON sections of a CSF document back into the device model: records, configuration,
 * statistics and device details. Each converter looks a member up by key, passes it through a
 * CsfJson reader and stores the optional that comes back, so an absent or unreadable member ends
 * as an empty field and not as an error. Members with one entry per alarm zone go through
 * readArray, by position. The configuration and statistics converters build new objects, while
 * extreDeviceConfigInfo writes into a device that must already hold both.
 */
#include "reports/files/QVCommonFileCreator.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "reports/files/CsfJson.h"
#include "reports/files/RecordTimeOrder.h"

#include <QJsonArray>

using namespace CsfJson;

namespace {

// These names are keys of the file format and are matched exactly, so spellings such as
// "StroageModel" and "TimeZoneMintue" must stay as exportSettingsWithDevice writes them.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Reads `names` of a positional array into `targets`, entry by entry.
template <class T, class Convert>
void readArray(const QJsonObject &object, const char *name, std::initializer_list<std::optional<T> *> targets,
               Convert convert)
{
    // The index moves on for every target, found or not, so a short array empties the later
    // targets without shifting any. An UpperLimitTemp of [30, 25] sets TempAlarmHigh1 to 30 and
    // TempAlarmHigh2 to 25, and leaves TempAlarmHigh3 empty.
    qsizetype index = 0;
    for (std::optional<T> *target : targets)
        *target = convert(arrayEntry(object, key(name), index++));
}

// Everything of a record object but its time.
DeviceDataRecord recordValues(const QJsonObject &r)
{
    // The time is left to the callers because they date a record differently:
    // convertToDeviceDataRecordWithDict converts the text by itself, convertRecords passes it
    // through a RecordTimeOrder.
    DeviceDataRecord record;
    // -1000, the mark of a missing value, stays -1000: every figure and table knows it.
    record.Temperature = singleFloat(r.value(QStringLiteral("P1")));
    record.Humidity = singleFloat(r.value(QStringLiteral("P2")));
    // The marks are small numbers, not booleans: flag() keeps whole numbers from -128 to 127 and
    // reads a JSON true as 1. A value of 200 leaves the field empty.
    record.SignBit = flag(r.value(QStringLiteral("Mark")));
    record.PauseBit = flag(r.value(QStringLiteral("Pause")));
    record.StopBit = flag(r.value(QStringLiteral("Stop")));
    record.lightSymbolBit = flag(r.value(QStringLiteral("Lux")));
    record.shakeSymbolBit = flag(r.value(QStringLiteral("Acc")));
    return record;
}

} // namespace

DeviceDataRecord QVCommonFileCreator::convertToDeviceDataRecordWithDict(const QJsonObject &r) const
{
    DeviceDataRecord record = recordValues(r);
    record.date = time(r.value(QStringLiteral("Time")));
    return record;
}

// Counts the entries convertRecords can turn into records: [{...}, 5, {...}] gives 2, and a value
// that is no array gives 0.
qsizetype QVCommonFileCreator::recordObjects(const QJsonValue &array)
{
    qsizetype objects = 0;
    if (array.isArray()) {
        for (const QJsonValue &entry : array.toArray())
            objects += entry.isObject() ? 1 : 0;
    }
    return objects;
}

// Records keep the order of the file. An object whose time cannot be read still becomes a record,
// only without a date from the file, so the values of a damaged entry are not lost.
DeviceDataRecordList QVCommonFileCreator::convertRecords(const QJsonValue &array, const RecordProgress &progress,
                                                         RecordTimeOrder *order) const
{
    DeviceDataRecordList records;
    if (!array.isArray())
        return records;
    const QJsonArray entries = array.toArray();
    // Only objects become records: room for an entry of any other kind would be room for
    // nothing, and a list of numbers would reserve gigabytes.
    records.reserve(recordObjects(array));
    RecordTimeOrder ownOrder;
    // An order handed in by the caller keeps its state from one call to the next; otherwise this
    // list starts with a fresh one of its own.
    RecordTimeOrder &times = order ? *order : ownOrder;
    // All entries count here, not just the objects, because `done` counts them all too; with the
    // smaller number progress could run past its total.
    const qint64 total = entries.size();
    // Often enough for a progress bar, seldom enough to cost nothing.
    constexpr qint64 kProgressStep = 500;
    qint64 done = 0;
    if (progress)
        progress(0, total);
    for (const QJsonValue &entry : entries) {
        // Counting comes before the check for an object, so skipped entries move the progress on
        // as well. 1200 entries report 0, 500 and 1000 here and 1200 after the loop. The cancel
        // flag is looked at only on these steps, and a null m_cancel means that the loop runs to
        // its end.
        if (++done % kProgressStep == 0) {
            // A cancelled import stops here too, and gives nothing (convertToModelWithDictionary).
            if (m_cancel && m_cancel->load())
                break;
            if (progress)
                progress(done, total);
        }
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        DeviceDataRecord record = recordValues(object);
        // wallTime() applies no zone, which leaves the final date to place(). It is called in file
        // order with one shared object, so the entries must not be reordered or converted in
        // parallel.
        if (const std::optional<QDateTime> wall = wallTime(object.value(QStringLiteral("Time"))))
            record.date = times.place(wall->date(), wall->time());
        records.append(std::move(record));
    }
    // A total that is a multiple of 500 was already reported by the loop's last step, and an empty
    // array by the first call, so the end is not reported twice.
    if (progress && total % kProgressStep != 0)
        progress(total, total);
    return records;
}

// The counterpart of exportSettingsWithDevice: a key renamed on one side must be renamed on the
// other. TempUnitDesc, TimeZoneDesc and StopModeSetBySoftware are written there but not read here.
std::shared_ptr<DeviceConfig> QVCommonFileCreator::convertToDeviceConfigWithDict(const QJsonObject &p) const
{
    auto config = std::make_shared<DeviceConfig>();
    DeviceConfig &c = *config;
    const auto value = [&p](const char *name) { return p.value(key(name)); };

    c.sensorType = integer(value("SensorType"));
    c.TempUnits = integer(value("TempUnit"));
    // This value lasts only when StopModeSetByButton, read further down, is absent or no whole
    // number, so that step has to stay behind this one.
    c.StopMode = integer(value("ButtonStopAllow"));
    c.TimeShow = integer(value("DisplayTime"));
    c.StartDelay = integer(value("DelayTime"));
    c.Interval = integer(value("Interval"));
    // The calibration values are read with number() because they may have decimals; integer()
    // would turn 0.5 into nothing.
    c.CalibrationTemp = number(value("RegulateT"));
    c.CalibrationHumi = number(value("RegulateH"));
    c.IntervalShortened = integer(value("IntervalShortened"));
    c.KeyTone = integer(value("KeyToneAllow"));
    c.Alarmtone = integer(value("AlarmToneAllow"));
    c.WarningInterval = integer(value("AlarmToneInerval"));
    c.TravelDesc = text(value("TravelDesc"));
    // A limit that was unset on export was written as alarmNoMax() or its negative. That number is
    // stored here as it stands, so after a round trip the limit is present with the switched-off
    // value, not empty.
    readArray<double>(p, "UpperLimitTemp", {&c.TempAlarmHigh1, &c.TempAlarmHigh2, &c.TempAlarmHigh3}, number);
    readArray<double>(p, "LowerLimitTemp", {&c.TempAlarmLow1, &c.TempAlarmLow2}, number);
    readArray<double>(p, "UpperLimitHumi", {&c.HumiAlarmHigh}, number);
    readArray<double>(p, "LowerLimitHumi", {&c.HumiAlarmLow}, number);
    c.StorageMode = integer(value("StroageModel"));
    c.dailyExtremum = integer(value("MaxMinValueType"));
    c.LoopWhenFull = integer(value("AllowCycle"));
    c.PDFLanguage = integer(value("PdfLanguage"));
    c.StartMode = integer(value("StartModel"));
    // Both keys carry the stop mode; the second one decides when a file has both.
    if (const auto byButton = integer(value("StopModeSetByButton")))
        c.StopMode = byButton;
    c.MultiBoot = integer(value("RepeatedlyStart"));
    c.AllowPause = integer(value("PauseAllow"));
    c.isPasswordEnable = integer(value("PasswordAllow"));
    c.backLightTimeShow = integer(value("BackLight"));
    c.StopModeActual = integer(value("StopModeActual"));
    c.TemporaryPDF = integer(value("TemporaryPdf"));
    // extreDeviceConfigInfo reads a key of the same name from the object it is given, but stores
    // it in ConfigureTime; the two fields are separate.
    c.timingSettings = time(value("ConfigurationTime"));
    c.TimeZone = integer(value("TimeZoneHour"));
    c.TimeZoneMin = integer(value("TimeZoneMintue"));
    c.StartTime = time(value("TimingStart"));
    c.numberAfterStop = integer(value("ShadowNumber"));
    c.LedFlashing = integer(value("LEDFlashing"));
    c.TagSwitch = integer(value("MarkFunc"));
    c.deviceName = text(value("DeviceName"));
    c.Password = text(value("Password"));
    c.TempAlarmType = integer(value("AlarmModeTemp"));
    c.HumiAlarmType = integer(value("AlarmModeHumi"));
    c.TravelNum = text(value("TravelNum"));
    readArray<qint64>(p, "AlarmTypeUpperTemp", {&c.TH1Type, &c.TH2Type, &c.TH3Type}, integer);
    // Three types are read here although there are only two lower limits and two lower delays,
    // matching the array lengths the export writes.
    readArray<qint64>(p, "AlarmTypeLowerTemp", {&c.TL1Type, &c.TL2Type, &c.TL3Type}, integer);
    readArray<qint64>(p, "AlarmTypeUpperHumi", {&c.HHType}, integer);
    readArray<qint64>(p, "AlarmTypeLowerHumi", {&c.HLType}, integer);
    readArray<qint64>(p, "AlarmDelayUpperTemp",
                      {&c.TempAlarmHighDelay1, &c.TempAlarmHighDelay2, &c.TempAlarmHighDelay3}, integer);
    readArray<qint64>(p, "AlarmDelayLowerTemp", {&c.TempAlarmLowDelay1, &c.TempAlarmLowDelay2}, integer);
    readArray<qint64>(p, "AlarmDelayUpperHumi", {&c.HumiAlarmHighDelay}, integer);
    readArray<qint64>(p, "AlarmDelayLowerHumi", {&c.HumiAlarmLowDelay}, integer);
    return config;
}

// The figures are taken as the file states them. Nothing is recalculated from the records, so they
// can differ from what the record list would give.
std::shared_ptr<DeviceStatistics> QVCommonFileCreator::convertToDeviceStatisticsWithDict(const QJsonObject &s) const
{
    auto statistics = std::make_shared<DeviceStatistics>();
    DeviceStatistics &st = *statistics;
    const auto value = [&s](const char *name) { return s.value(key(name)); };

    st.RecordCount = integer(value("RecordsNumberActual"));
    st.StartRecordTime = time(value("FirstRecordTime"));
    st.StopRecordTime = time(value("LastRecordTime"));
    st.MaxTemp = singleFloat(value("MaxTem"));
    st.MinTemp = singleFloat(value("MinTem"));
    st.AvgTemp = singleFloat(value("AverageTem"));
    st.MaxHumi = singleFloat(value("MaxHumi"));
    st.MinHumi = singleFloat(value("MinHumi"));
    st.AvgHumi = singleFloat(value("AverageHumi"));
    // Always a record, holding the first alarm's time when the file gives one.
    st.tempAlarmRecord = DeviceDataRecord();
    // Since the record itself is present in either case, code that asks whether an alarm time is
    // known has to look at its date.
    st.tempAlarmRecord->date = time(value("FirstTiggeredTemp"));
    st.humiAlarmRecord = DeviceDataRecord();
    st.humiAlarmRecord->date = time(value("FirstTiggeredHumi"));
    // The marked records get a time order of their own, so they neither use nor disturb the state
    // of another list.
    st.TagRecordList = convertRecords(value("MarkRecords"));

    // Each zone has a state, a total time and an event count, kept in parallel arrays. An
    // AlarmStatusUpTemp of [0, 1, 0] sets TH2State to 1, and the second entries of the next two
    // arrays belong to that same zone.
    readArray<qint64>(s, "AlarmStatusUpTemp", {&st.TH1State, &st.TH2State, &st.TH3State}, integer);
    readArray<qint64>(s, "TotalTimeUpTemp", {&st.TH1Times, &st.TH2Times, &st.TH3Times}, integer);
    readArray<qint64>(s, "AlarmEventUpTemp", {&st.TH1Count, &st.TH2Count, &st.TH3Count}, integer);
    readArray<qint64>(s, "AlarmStatusDownTemp", {&st.TL1State, &st.TL2State}, integer);
    readArray<qint64>(s, "TotalTimeDownTemp", {&st.TL1Times, &st.TL2Times}, integer);
    readArray<qint64>(s, "AlarmEventDownTemp", {&st.TL1Count, &st.TL2Count}, integer);
    readArray<qint64>(s, "AlarmStatusUpHumi", {&st.HHState}, integer);
    readArray<qint64>(s, "TotalTimeUpHumi", {&st.HHTimes}, integer);
    readArray<qint64>(s, "AlarmEventUpHumi", {&st.HHCount}, integer);
    readArray<qint64>(s, "AlarmStatusDownHumi", {&st.HLState}, integer);
    readArray<qint64>(s, "TotalTimeDownHumi", {&st.HLTimes}, integer);
    readArray<qint64>(s, "AlarmEventDwonHumi", {&st.HLCount}, integer);
    return statistics;
}

// Both device.config and device.statistics must be set before the call, as they are dereferenced
// without a check. Statistics attached afterwards would discard the start and stop times stored
// here.
Device &QVCommonFileCreator::extreDeviceConfigInfo(Device &device, const QJsonObject &d) const
{
    DeviceConfig &c = *device.config;
    const auto value = [&d](const char *name) { return d.value(key(name)); };

    // The file holds the version times ten: 12 becomes 1.2. Without a readable number the
    // configuration keeps the version it had.
    if (const std::optional<double> firmware = number(value("FirmwareVersion")))
        c.FirmwareVer = *firmware / 10.0;
    // Unlike the guarded values around it, a plain assignment such as this one clears the field
    // when the key is missing.
    c.FirmwareVerDesc = text(value("FirmwareVersionDesc"));
    c.protolVerNum = integer(value("ProtocolVersion"));
    // The model classes keep answering their own name; a plain object shows this one.
    if (const std::optional<QString> model = text(value("ModelDesc")))
        device.setDeviceName(model);
    c.Serial = text(value("SerialNum"));
    c.Power = integer(value("Battery"));
    c.deviceTime = time(value("DeviceClock"));
    c.DeviceStatus = integer(value("DeviceState"));
    // StartTime and StopTime take precedence over the times already in the statistics, but only
    // when readable; otherwise those from FirstRecordTime and LastRecordTime stay.
    if (const std::optional<QDateTime> start = time(value("StartTime")))
        device.statistics->StartRecordTime = start;
    if (const std::optional<QDateTime> stop = time(value("StopTime")))
        device.statistics->StopRecordTime = stop;
    c.ConfigureCode = text(value("CfgCodeDesc"));
    c.deviceProperties = integer(value("ProductProperty"));
    c.customizedProductModel = text(value("CustomModellDesc"));
    c.ConfigureTime = time(value("ConfigurationTime"));
    return device;
}
