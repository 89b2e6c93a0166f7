/*
 * Assembles the JSON object that describes a record for upload. The values come from two devices:
 * the request's own, and the working copy, whose recalculated statistics decide whether an extreme
 * counts at all. Each of these may be missing, along with its config or statistics; then keys are
 * left out or a placeholder is sent. The extremes are written once as stored and overwritten for
 * Fahrenheit, so that order has to stay.
 */
#include "cloud/QVUploadService.h"

#include "cloud/RecordJsonBody.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"

#include <cmath>

namespace {

// Sent as text in place of an extreme that has no value; one that has a value goes out as a JSON
// number.
const QString kUploadAbsentValue = QStringLiteral("-1000");

// Besides the name, records which table supplied it, because that decides later whether the
// numbers are converted or only labelled.
struct UploadUnitName
{
    bool fahrenheit = false;
    bool fromSerialTable = false;
    QString name;
};

// The serial table is asked only when the first table has no name for the code. An absent unit is
// looked up as code 0.
UploadUnitName uploadUnitOf(const DeviceConfig &config)
{
    const qint32 code = qint32(config.TempUnits.value_or(0));
    QString name = DeviceDict::sharedInstance()->getTempUnits(code);
    UploadUnitName unit;
    if (name.isEmpty()) {
        name = DeviceDict::sharedInstance()->getComTempUnits(code);
        unit.fromSerialTable = true;
    }
    unit.fahrenheit = name != QStringLiteral("℃");
    unit.name = name;
    return unit;
}

// Cuts towards zero for the range checks: -50.4 becomes -50 and 0.9 becomes 0. An absent value
// also counts as 0, so callers that care must test for presence themselves.
qint64 uploadWholePart(const std::optional<float> &value)
{
    return value ? qint64(std::trunc(*value)) : 0;
}

// The extremes are tenths held in single precision: they go out as the tenth (6.1), as the
// record's JSON body sends them, never as the float's binary expansion (6.099999904632568).
QJsonValue uploadValue(const std::optional<float> &value)
{
    return value ? QJsonValue(RecordJsonBody::floatNumber(*value)) : QJsonValue(kUploadAbsentValue);
}

// With `convert` false the stored number goes out unchanged. Conversion starts from the value
// already reduced to its tenth, so the float's binary tail does not reach the result.
QJsonValue inFahrenheit(const std::optional<float> &value, bool convert)
{
    if (!value)
        return kUploadAbsentValue;
    const double shown = RecordJsonBody::floatNumber(*value);
    return convert ? QJsonValue(RecordJsonBody::fahrenheitNumber(shown)) : QJsonValue(shown);
}

// An absent text leaves the key out, while a present but empty one is still sent.
void insertUploadText(QJsonObject &parameters, const QString &key, const std::optional<QString> &text)
{
    if (text)
        parameters.insert(key, *text);
}

} // namespace

QJsonObject QVUploadService::uploadParameters(const UploadRequest &request, const DevicePtr &workingCopy,
                                              const DeviceDataRecordList &allRecords)
{
    QJsonObject parameters;
    const ApiPRalFileVo empty;
    // Falls back on an empty record, so the later reads of `record` need no null check.
    const ApiPRalFileVo &record = request.pdfData ? *request.pdfData : empty;
    const Device *device = request.device.get();
    const DeviceConfig *config = device && device->config ? device->config.get() : nullptr;
    const DeviceStatistics *statistics = device && device->statistics ? device->statistics.get() : nullptr;
    const Device *copy = workingCopy.get();
    const DeviceStatistics *copyStatistics = copy && copy->statistics ? copy->statistics.get() : nullptr;
    const DeviceConfig *copyConfig = copy && copy->config ? copy->config.get() : nullptr;

    parameters.insert(QStringLiteral("dataName"), record.dataName);
    if (device) {
        insertUploadText(parameters, QStringLiteral("deviceName"), device->deviceName());
        insertUploadText(parameters, QStringLiteral("deviceTypeName"), device->deviceName());
    }
    if (config)
        insertUploadText(parameters, QStringLiteral("deviceSN"), config->Serial);
    parameters.insert(QStringLiteral("localId"), request.logID);
    if (copyConfig)
        insertUploadText(parameters, QStringLiteral("travelNumber"), copyConfig->TravelNum);
    if (copyStatistics && copyStatistics->RecordCount)
        parameters.insert(QStringLiteral("recordCount"), *copyStatistics->RecordCount);
    // The length of the record list is the normal count. The logger's own number replaces it only
    // when statistics exist and report no records: with RecordCount 0 and actualNumber 120, 120 is
    // sent.
    qint64 readCount = device ? device->RecordList.size() : 0;
    if (statistics && statistics->RecordCount.value_or(0) == 0 && config && config->actualNumber.value_or(0) > 0)
        readCount = *config->actualNumber;
    parameters.insert(QStringLiteral("readCount"), readCount);

    UploadUnitName unit;
    if (config) {
        unit = uploadUnitOf(*config);
        parameters.insert(QStringLiteral("tempUnit"), unit.name);
    }
    // A value whose whole part reaches this limit is treated as missing. With 300, a reading of
    // 299.9 is cut to 299 and kept, while 300.0 is dropped.
    const double limit = config ? DeviceConfig::limitSentinel(config->protolVer) : 300;
    const bool humidityChannel = copy && MyTool::supportHumidity(*copy);

    std::optional<float> maxTemp;
    std::optional<float> minTemp;
    std::optional<float> maxSecond;
    std::optional<float> minSecond;
    if (copyStatistics && copyStatistics->MaxTemp && uploadWholePart(copyStatistics->MaxTemp) < limit)
        maxTemp = copyStatistics->MaxTemp;
    // The minimum comes from the data set's own statistics once the recalculated one shows
    // there is a value.
    if (copyStatistics && copyStatistics->MinTemp && uploadWholePart(copyStatistics->MinTemp) > -50
        && uploadWholePart(copyStatistics->MinTemp) < limit && statistics)
        minTemp = statistics->MinTemp;
    // As with the minimum temperature, the copy's values are tested and the data set's own are
    // sent. The minimum needs a whole part of at least 1, so 0.9 is left out; the maximum has only
    // the upper bound.
    if (humidityChannel && copyStatistics && statistics) {
        if (uploadWholePart(copyStatistics->MaxHumi) < limit)
            maxSecond = statistics->MaxHumi;
        if (uploadWholePart(copyStatistics->MinHumi) > 0 && uploadWholePart(copyStatistics->MinHumi) < limit)
            minSecond = statistics->MinHumi;
    }

    QString sensor2Type;
    if (humidityChannel) {
        sensor2Type = QStringLiteral("Humi");
        const qint64 sensorType = config ? config->sensorType.value_or(0) : 0;
        // These are the codes Device::isDoubleTemp tests for: the second channel then holds a
        // temperature, which also makes it eligible for conversion below.
        if (copy->hasHumidity() && (sensorType == 21 || sensorType == 23 || sensorType == 25))
            sensor2Type = QStringLiteral("Tem");
        parameters.insert(QStringLiteral("sensor2Type"), sensor2Type);
    }

    parameters.insert(QStringLiteral("maxValue1"), uploadValue(maxTemp));
    parameters.insert(QStringLiteral("minValue1"), uploadValue(minTemp));
    parameters.insert(QStringLiteral("sensor2Available"), false);
    if (device && device->hasHumidity()) {
        parameters.insert(QStringLiteral("maxValue2"), uploadValue(maxSecond));
        parameters.insert(QStringLiteral("minValue2"), uploadValue(minSecond));
        parameters.insert(QStringLiteral("sensor2Available"), true);
    }
    // Inserting an existing key replaces its value, so this block must run after the plain
    // inserts. The temperatures are converted only when the unit name came from the serial table.
    if (unit.fahrenheit) {
        parameters.insert(QStringLiteral("maxValue1"), inFahrenheit(maxTemp, unit.fromSerialTable));
        parameters.insert(QStringLiteral("minValue1"), inFahrenheit(minTemp, unit.fromSerialTable));
        if (humidityChannel) {
            // Relative humidity has no Fahrenheit form, so a "Humi" channel keeps its numbers
            // whatever the unit is.
            const bool convert = sensor2Type == QStringLiteral("Tem") && unit.fromSerialTable;
            parameters.insert(QStringLiteral("maxValue2"), inFahrenheit(maxSecond, convert));
            parameters.insert(QStringLiteral("minValue2"), inFahrenheit(minSecond, convert));
        }
    }

    // Seconds with a millisecond fraction: 1500 ms gives 1.5. The first and last list entries
    // supply the times, so the records must be in time order. An empty list or an undated end
    // entry leaves 0.
    double startStamp = 0;
    double stopStamp = 0;
    if (!allRecords.isEmpty()) {
        if (allRecords.first().date)
            startStamp = double(allRecords.first().date->toMSecsSinceEpoch()) / 1000.0;
        if (allRecords.last().date)
            stopStamp = double(allRecords.last().date->toMSecsSinceEpoch()) / 1000.0;
    }
    parameters.insert(QStringLiteral("startAtStamp"), startStamp);
    parameters.insert(QStringLiteral("stopAtStamp"), stopStamp);
    parameters.insert(QStringLiteral("warning"), request.alarmState);
    parameters.insert(QStringLiteral("signed"), request.signDisabled);
    if (config && config->TravelDesc)
        parameters.insert(QStringLiteral("travelDesc"), *config->TravelDesc);
    if (!record.comment.isEmpty())
        parameters.insert(QStringLiteral("userDesc"), record.comment);
    parameters.insert(QStringLiteral("sensor1Type"), QStringLiteral("Tem"));

    QString zone;
    // Only a UsbDevice gets a zone; for other devices the key is sent with an empty text.
    if (config && dynamic_cast<const UsbDevice *>(device)) {
        const qint64 hour = config->TimeZone.value_or(0);
        // Hours above 12 stand for zones west of UTC, counted back from 24: 8 gives UTC+08:00 and
        // 20 gives UTC-04:00.
        zone = hour <= 12 ? QString::asprintf("UTC+%02d:00", int(hour)) : QString::asprintf("UTC-%02d:00", int(24 - hour));
    }
    parameters.insert(QStringLiteral("timezone"), zone);
    if (request.createTime.isValid())
        parameters.insert(QStringLiteral("createTime"), request.createTime.toSecsSinceEpoch());
    return parameters;
}
