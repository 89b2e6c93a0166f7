/*
 * Builds the JSON object that describes a stored reading. build draws on three sources: the
 * logger's own settings and statistics, the record's settings (the logger's when the record has
 * none), and a copy of the logger whose statistics are recomputed from its records. Optional
 * values go through small put helpers that leave the key out when there is nothing to send. The
 * extremes take a longer path: they are screened for plausibility, converted to Fahrenheit where
 * the unit asks for it, and replaced by a fixed text when missing. No state is kept between calls.
 */
#include "cloud/RecordJsonBody.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"

#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace {

double recordFloatNumber(float value)
{
    return RecordJsonBody::floatNumber(value);
}

// The overloads are picked by the type inside the optional. Only absence drops the key: a 0 or an
// empty text that is present is still sent.
void putRecordValue(QJsonObject &body, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        body.insert(key, *value);
}

void putRecordValue(QJsonObject &body, const QString &key, const std::optional<double> &value)
{
    if (value)
        body.insert(key, *value);
}

void putRecordValue(QJsonObject &body, const QString &key, const std::optional<QString> &value)
{
    if (value)
        body.insert(key, *value);
}

// A statistics figure of the logger; 888.8 says there was nothing to compute it from.
void putStatistic(QJsonObject &body, const QString &key, const std::optional<float> &value)
{
    // The finite test has to stay in front of the conversion: floatNumber turns NaN and infinity
    // into 0, which would then travel as a measured value.
    if (value && std::isfinite(*value) && *value != DeviceStatistics::kNoValue)
        body.insert(key, recordFloatNumber(*value));
}

// Statistics times as the platform writes its own: "yyyy-MM-dd HH:mm:ss" in UTC.
void putRecordTime(QJsonObject &body, const QString &key, const std::optional<QDateTime> &time)
{
    // The C locale keeps the digits independent of the user's language settings. A time of 10:00
    // at eight hours east of UTC is written as 02:00.
    if (time && time->isValid())
        body.insert(key, QLocale::c().toString(time->toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Returns the first valid date met in the direction of travel, so with fromEnd it is the last
// dated record. Records without a usable date are stepped over; a list with none gives nullopt.
std::optional<QDateTime> firstRecordDate(const DeviceDataRecordList &records, bool fromEnd)
{
    const auto dated = [](const DeviceDataRecord &record) { return record.date && record.date->isValid(); };
    if (fromEnd) {
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (dated(*it))
                return it->date;
        }
    } else {
        for (const DeviceDataRecord &record : records) {
            if (dated(record))
                return record.date;
        }
    }
    return std::nullopt;
}

struct Extremes
{
    // 1 is the first temperature channel, 2 the second channel, humidity or temperature. An empty
    // member means that no plausible value was found.
    std::optional<double> max1, min1, max2, min2;
};

// Values whose integer part lies outside what the logger can measure are no values (the
// statistics' 888.8 among them). A minimum at or below -50 °C is a broken probe; a humidity
// minimum of 0 or below one that never measured.
Extremes plausibleExtremes(const DeviceStatistics &s, double sentinel, bool secondChannel, bool secondIsTemperature)
{
    // Both tests look at the integer part, cut towards zero. With a floor of -50, a minimum of
    // -49.6 becomes -49 and is kept, while -50.4 becomes -50 and is dropped; with a floor of 0, a
    // humidity of 0.9 is dropped too. NaN fails either comparison.
    const auto below = [sentinel](float v) { return std::trunc(double(v)) < sentinel; };
    const auto above = [](float v, double floor) { return std::trunc(double(v)) > floor; };
    Extremes e;
    if (s.MaxTemp && below(*s.MaxTemp))
        e.max1 = recordFloatNumber(*s.MaxTemp);
    if (s.MinTemp && above(*s.MinTemp, -50) && below(*s.MinTemp))
        e.min1 = recordFloatNumber(*s.MinTemp);
    // Without a second channel max2 and min2 stay empty, whatever the statistics hold in their
    // humidity fields.
    if (secondChannel) {
        if (s.MaxHumi && below(*s.MaxHumi))
            e.max2 = recordFloatNumber(*s.MaxHumi);
        // A second temperature probe reads below zero as readily as the first.
        const double floor = secondIsTemperature ? -50 : 0;
        if (s.MinHumi && above(*s.MinHumi, floor) && below(*s.MinHumi))
            e.min2 = recordFloatNumber(*s.MinHumi);
    }
    return e;
}

QJsonValue extremeValue(const std::optional<double> &value, bool toFahrenheit)
{
    // A missing extreme is a JSON string, a present one a JSON number, so the type of the key's
    // value varies.
    if (!value)
        return RecordJsonBody::kNoExtreme;
    if (!toFahrenheit)
        return *value;
    return RecordJsonBody::fahrenheitNumber(*value);
}

} // namespace

namespace RecordJsonBody {

double floatNumber(float value)
{
    if (!std::isfinite(value))
        return 0.0;
    // The float is printed with the fewest digits that identify it and that text is read back as a
    // double, so 25.3f becomes "25.3" and then 25.3. A plain cast would carry the float's rounding
    // error into the JSON. The text is not null-terminated; written.ptr marks its end.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = value;
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}

// For 25.3 the sum is 45.54 + 32 = 77.54; scaling by 100, rounding and dividing again removes the
// binary noise of the multiplication.
double fahrenheitNumber(double celsius)
{
    // The readings are tenths: hundredths keep every converted value exact enough.
    return std::round((celsius * 1.8 + 32.0) * 100.0) / 100.0;
}

// The logger's config and statistics are dereferenced unchecked, as are those of the copy, so a
// caller must pass a logger that has both.
std::optional<QJsonObject> build(const ApiPRalFileVo &record, const Device &logger, const Facts &facts)
{
    if (record.dataName.isEmpty())
        return std::nullopt;
    const DeviceConfig &ls = *logger.config;
    const DeviceStatistics &lstat = *logger.statistics;
    const DeviceConfig &rs = record.config ? *record.config : ls;

    // The statistics that travel are those of the records, recomputed on a copy.
    const std::shared_ptr<Device> copy = logger.mutableCopy();
    // With no records there is nothing to recompute from, and the copy keeps the statistics it was
    // made with.
    if (!copy->RecordList.isEmpty())
        copy->parseShadowDataAgain(true);
    const DeviceStatistics &cs = *copy->statistics;

    QJsonObject body;
    body.insert(QStringLiteral("id"), 3);
    body.insert(QStringLiteral("dataName"), record.dataName);
    putRecordValue(body, QStringLiteral("deviceName"), logger.deviceName());
    // The name given by the record's device wins, then the type name stored in the record; with
    // neither, the key is left out.
    std::optional<QString> typeName = record.device ? record.device->deviceName() : std::nullopt;
    if (!typeName && !record.deviceTypeName.isEmpty())
        typeName = record.deviceTypeName;
    putRecordValue(body, QStringLiteral("deviceTypeName"), typeName);
    putRecordValue(body, QStringLiteral("deviceSN"), ls.Serial);
    putRecordValue(body, QStringLiteral("serialNum"), ls.Serial);
    putRecordValue(body, QStringLiteral("firmwareVersionDesc"), ls.FirmwareVer);
    putRecordValue(body, QStringLiteral("modelValue"), rs.mode);
    putRecordValue(body, QStringLiteral("hardwareVersionNumber"), rs.FirmwareVer);
    body.insert(QStringLiteral("softwareVersionNumber"), 22);
    body.insert(QStringLiteral("createUserId"), 2);
    body.insert(QStringLiteral("tripState"), 1);
    if (!facts.localId.isEmpty())
        body.insert(QStringLiteral("localId"), facts.localId);
    body.insert(QStringLiteral("warning"), facts.alarmState);
    body.insert(QStringLiteral("signed"), facts.signDisabled);
    if (facts.createTime.isValid())
        body.insert(QStringLiteral("createTime"), facts.createTime.toSecsSinceEpoch());
    // Start and stop are seconds with a fraction: 1500 ms is sent as 1.5. The createTime above is
    // in whole seconds.
    if (const std::optional<QDateTime> first = firstRecordDate(copy->RecordList, false))
        body.insert(QStringLiteral("startAtStamp"), double(first->toMSecsSinceEpoch()) / 1000.0);
    if (const std::optional<QDateTime> last = firstRecordDate(copy->RecordList, true))
        body.insert(QStringLiteral("stopAtStamp"), double(last->toMSecsSinceEpoch()) / 1000.0);

    putRecordValue(body, QStringLiteral("travelNumber"), copy->config->TravelNum);
    if (ls.TravelDesc)
        putRecordValue(body, QStringLiteral("travelDesc"), copy->config->TravelDesc);
    body.insert(QStringLiteral("userDesc"), record.comment);
    putRecordValue(body, QStringLiteral("recordCount"), cs.RecordCount);

    // Loggers that were not read to the end still say how many records they hold.
    qint64 readCount = logger.RecordList.size();
    // When the recomputed count is 0 or absent, a positive actualNumber replaces the size of the
    // list: an unread logger reporting 1200 sends 1200. The recordCount key keeps the recomputed
    // figure.
    if (cs.RecordCount.value_or(0) == 0 && ls.actualNumber.value_or(0) > 0)
        readCount = *ls.actualNumber;
    body.insert(QStringLiteral("readCount"), readCount);

    // The unit: the USB code table first, then the serial one, whose loggers keep their
    // statistics in Celsius whatever they show.
    const qint32 unitCode = qint32(copy->config->TempUnits.value_or(-1));
    QString unit = copy->config->TempUnits ? DeviceDict::sharedInstance()->getTempUnits(unitCode) : QString();
    bool serialUnit = false;
    if (unit.isEmpty() && copy->config->TempUnits) {
        unit = DeviceDict::sharedInstance()->getComTempUnits(unitCode);
        serialUnit = !unit.isEmpty();
    }
    body.insert(QStringLiteral("tempUnit"), unit);
    const bool celsius = unit == QStringLiteral("℃");
    // Only a unit found in the serial table leads to conversion. One found in the USB table leaves
    // the values as they are, even when it is not Celsius.
    const bool toFahrenheit = !celsius && serialUnit;

    const bool secondChannel = MyTool::supportHumidity(*copy);
    const bool secondIsTemperature =
        copy->hasHumidity() && ls.sensorType && (*ls.sensorType == 21 || *ls.sensorType == 23 || *ls.sensorType == 25);
    body.insert(QStringLiteral("sensor1Type"), QStringLiteral("Tem"));
    if (secondChannel)
        body.insert(QStringLiteral("sensor2Type"), secondIsTemperature ? QStringLiteral("Tem") : QStringLiteral("Humi"));
    // Screening runs on the unconverted figures, because its floors of -50 and 0 are meant for
    // those; extremeValue converts afterwards.
    const Extremes extremes = plausibleExtremes(cs, ls.limitSentinel(), secondChannel, secondIsTemperature);
    body.insert(QStringLiteral("maxValue1"), extremeValue(extremes.max1, toFahrenheit));
    body.insert(QStringLiteral("minValue1"), extremeValue(extremes.min1, toFahrenheit));
    // A humidity is never converted, so the second channel also has to be a temperature.
    body.insert(QStringLiteral("maxValue2"), extremeValue(extremes.max2, toFahrenheit && secondIsTemperature));
    body.insert(QStringLiteral("minValue2"), extremeValue(extremes.min2, toFahrenheit && secondIsTemperature));
    body.insert(QStringLiteral("sensor2Available"), secondChannel);

    // Only USB loggers keep a time zone; the platform reads an empty text as none.
    if (!dynamic_cast<const UsbDevice *>(&logger)) {
        body.insert(QStringLiteral("timezone"), QString());
    } else if (copy->config->TimeZone) {
        const QString zone = zoneText(*copy->config->TimeZone, true);
        // A USB logger with no hour code, or one outside 0 to 23, sends no timezone key at all,
        // unlike the empty text of the other loggers.
        if (!zone.isEmpty())
            body.insert(QStringLiteral("timezone"), zone);
    }
    body.insert(QStringLiteral("alarmStatusDownTemp"), QJsonArray{10, 10, 10});

    putRecordValue(body, QStringLiteral("alarmDelayUpperHumi"), ls.HumiAlarmHighDelay);
    putRecordValue(body, QStringLiteral("alarmDelayLowerHumi"), ls.HumiAlarmLowDelay);
    putRecordValue(body, QStringLiteral("upperLimitHumi"), ls.HumiAlarmHigh);
    putRecordValue(body, QStringLiteral("lowerLimitHumi"), ls.HumiAlarmLow);
    putRecordValue(body, QStringLiteral("alarmTypeUpperHumi"), ls.HHType);
    putRecordValue(body, QStringLiteral("alarmTypeLowerHumi"), ls.HLType);
    putRecordValue(body, QStringLiteral("allowCycle"), ls.LoopWhenFull);
    putRecordValue(body, QStringLiteral("alarmModeTemp"), ls.TempAlarmType);
    putRecordValue(body, QStringLiteral("alarmModeHumi"), ls.HumiAlarmType);
    putRecordValue(body, QStringLiteral("delayTime"), ls.StartDelay);
    // These figures come from the logger's own statistics, not from the recomputed copy, and are
    // sent without unit conversion. One that is missing is left out instead of being sent as
    // "-1000", so they can differ from maxValue1 and its siblings.
    putStatistic(body, QStringLiteral("maxTem"), lstat.MaxTemp);
    putStatistic(body, QStringLiteral("minTem"), lstat.MinTemp);
    putStatistic(body, QStringLiteral("averageTem"), lstat.AvgTemp);
    putStatistic(body, QStringLiteral("maxHumi"), lstat.MaxHumi);
    putStatistic(body, QStringLiteral("minHumi"), lstat.MinHumi);
    putStatistic(body, QStringLiteral("averageHumi"), lstat.AvgHumi);
    putRecordValue(body, QStringLiteral("alarmStatusUpHumi"), lstat.HHState);
    putRecordValue(body, QStringLiteral("alarmStatusDownHumi"), lstat.HLState);
    putStatistic(body, QStringLiteral("mKT"), lstat.MeanKineticTemp);
    putRecordTime(body, QStringLiteral("firstRecordTime"), lstat.StartRecordTime);
    putRecordTime(body, QStringLiteral("lastRecordTime"), lstat.StopRecordTime);

    // rs falls back to ls when the record carries no settings, so both arguments may be the same
    // object.
    body.insert(QStringLiteral("bluetoothDataFromShang"), settingsBlock(rs, ls));
    return body;
}

} // namespace RecordJsonBody
