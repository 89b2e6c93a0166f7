/*
 * Turns a logger's configuration, statistics and records into the texts of the status panel, and
 * decides which actions the panel offers. values() builds a hash keyed by translated caption,
 * captions() gives the rows in order, and valueFor() and isRed() work on those same translated
 * texts, so the language must not change between building and looking up. shortOf() compares the
 * records read with the number the logger promises and feeds both the count text and
 * unreadRecords(). config and statistics are dereferenced directly, so a device passed in must
 * carry them.
 */
#include "frame/status/DeviceStatusRows.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace DeviceStatusRows {

namespace {

const QString kNone = u"--"_s;

// The enumerators are indexes into captionSources(), so a row added, removed or moved here must
// change at the same position there.
enum Caption { Model, SerialNumber, Clock, Battery, State, Count, First, Last, Maximum, Minimum, Alarm };

QString caption(Caption which)
{
    return localizedString(captionSources().at(which));
}

qint64 code(const std::optional<qint64> &value)
{
    // An absent code reads as 0. An absent power code therefore gives "10%", and an absent status
    // matches none of the states tested in this namespace.
    return value.value_or(0);
}

// A statistic counts when present and its whole part lies short of the switched-off value
// on either side; 888.8, the "no value" mark, lies beyond it.
bool counts(const std::optional<float> &value, double sentinel)
{
    // Truncating first makes the limit cover its fractions on both sides: with a sentinel of 300,
    // 299.9 counts, while 300.2 and -300.5 do not.
    return value && std::isfinite(*value) && std::abs(std::trunc(double(*value))) < sentinel;
}

QString figure(float value)
{
    return QString::asprintf("%.1f", double(value));
}

// "12.5℃", or "12.5℃/40.2%RH" when the second channel counts too.
QString extremeText(float temperature, const std::optional<float> &second, bool secondCounts, const QString &unit,
                    const QString &secondUnit)
{
    QString text = figure(temperature) + unit;
    if (secondCounts)
        text += u'/' + figure(*second) + secondUnit;
    return text;
}

// The state in which the logger's extremes and alarm state describe a finished or running
// recording; in the others (not started, waiting, sleeping) they are left blank.
bool showsFigures(const Device &device)
{
    const qint64 status = code(device.config->DeviceStatus);
    // Serial loggers number their states differently from the others, so the same code must not be
    // tested across both kinds.
    if (isSerial(device))
        return status == 1 || status == 2;
    return status == 5 || status == 6 || status == 7 || status == 9 || (status == 4 && device.isReadShadowData);
}

void putExtremes(const Device &device, QHash<QString, QString> &out)
{
    const DeviceConfig &config = *device.config;
    const DeviceStatistics &statistics = *device.statistics;
    const double sentinel = config.limitSentinel();
    const QString unit = ReportValues::temperatureUnit(config);
    const bool secondTemperature = ReportValues::hasSecondTemperature(device);
    const QString secondUnit = ReportValues::secondChannelUnit(secondTemperature, unit);
    const bool humidity = device.hasHumidity();
    const bool maxSecond = humidity && counts(statistics.MaxHumi, sentinel);
    // A humidity of 0 stands for no reading; a second temperature may well lie below zero.
    const bool minSecond =
        humidity && counts(statistics.MinHumi, sentinel) && (secondTemperature || *statistics.MinHumi > 0);
    // The temperature decides whether the row exists: if it does not count, the entry is left out
    // even when the second channel has a usable value, and the row reads "--".
    if (counts(statistics.MaxTemp, sentinel))
        out.insert(caption(Maximum), extremeText(*statistics.MaxTemp, statistics.MaxHumi, maxSecond, unit, secondUnit));
    if (counts(statistics.MinTemp, sentinel))
        out.insert(caption(Minimum), extremeText(*statistics.MinTemp, statistics.MinHumi, minSecond, unit, secondUnit));
}

void putDate(QHash<QString, QString> &out, Caption which, const std::optional<QDateTime> &date)
{
    if (date && date->isValid())
        out.insert(caption(which), format(*date));
}

// The records the logger holds by its statistics, with the ones kept after a stop when
// shadow data was read.
qint64 promisedRecords(const Device &device)
{
    qint64 promised = code(device.statistics->RecordCount);
    // With a RecordCount of 100 and 20 records kept after the stop, a shadow reading promises 120.
    if (!isSerial(device) && device.isReadShadowData)
        promised += code(device.config->numberAfterStop);
    return promised;
}

// The promised count when the reading does not match it (capped at what the model can
// hold), or nothing when it does.
std::optional<qint64> shortOf(const Device &device)
{
    const qint64 promised = promisedRecords(device);
    // A promise of 0 is not treated as short. A reading longer than the promise does count as a
    // mismatch, which unreadRecords() has to allow for.
    if (promised == 0 || device.RecordList.size() == promised)
        return std::nullopt;
    return std::min<qint64>(promised, device.deviceCapaticy());
}

} // namespace

const QStringList &captionSources()
{
    static const QStringList sources{u"设备型号"_s, u"序列号"_s,     u"设备时间"_s, u"电池电量"_s,
                                     u"设备状态"_s, u"记录点数"_s,   u"首记录时间"_s, u"末记录时间"_s,
                                     u"最大值"_s,   u"最小值"_s,     u"报警状态"_s};
    return sources;
}

bool hasNoBatteryRow(const Device &device)
{
    // The match is on part of the name, so variants with a prefix or suffix are included. A device
    // without a name keeps its battery row.
    const QString name = device.deviceName().value_or(QString());
    return name.contains(u"DE- 5"_s) || name.contains(u"KQ- 4"_s) || name.contains(u"VI- 4ZU"_s);
}

QStringList captions(const Device *device)
{
    QStringList list;
    for (qsizetype i = 0; i < captionSources().size(); ++i) {
        if (i == Battery && device && hasNoBatteryRow(*device))
            continue;
        list.append(localizedString(captionSources().at(i)));
    }
    return list;
}

bool isSerial(const Device &device)
{
    return dynamic_cast<const ComDevice *>(&device) != nullptr;
}

bool isUsbFamily(const Device &device)
{
    return dynamic_cast<const UsbDevice *>(&device) != nullptr;
}

QString batteryText(const Device &device)
{
    const bool serialFamily = isSerial(device) || dynamic_cast<const ComToUsbDevice *>(&device) != nullptr;
    // Serial and bridged loggers answer "N/A" whatever their power code says, except for the
    // models exempted here, which go on to the switch.
    if (serialFamily && !hasNoBatteryRow(device) && !MyTool::isHDQ6GPro(device))
        return u"N/A"_s;
    switch (code(device.config->Power)) {
    case 0:
    case 1:
        return u"10%"_s;
    case 2:
        return u"20%"_s;
    case 3:
        return u"40%"_s;
    case 4:
        return u"100%"_s;
    default:
        return kNone;
    }
}

QString recordCountText(const Device &device)
{
    // The number shown comes from getActualRecords(), but whether the reading is short is judged
    // by the size of RecordList. With 80 of 120 records read, and both agreeing, the text is
    // "80/120".
    QString text = QString::number(device.getActualRecords());
    if (const std::optional<qint64> expected = shortOf(device))
        text += u'/' + QString::number(*expected);
    return text;
}

qint64 unreadRecords(const Device &device)
{
    const std::optional<qint64> expected = shortOf(device);
    // 80 records read of 120 leave 40 unread. With 130 read the difference is -10, which the lower
    // bound turns into 0.
    return expected ? std::max<qint64>(0, *expected - device.RecordList.size()) : 0;
}

QHash<QString, QString> values(const Device *device, bool showHistory)
{
    QHash<QString, QString> out;
    // Every caption gets an explicit "--" here, whereas for a live logger an unknown value is
    // mostly left out and valueFor() supplies the dashes.
    if (!device || showHistory) {
        for (const QString &source : captionSources())
            out.insert(localizedString(source), kNone);
        return out;
    }
    const Device &d = *device;
    const DeviceConfig &config = *d.config;
    const DeviceDict *dict = DeviceDict::sharedInstance();

    const QString status = isSerial(d) ? dict->getComDeviceStatus(qint32(code(config.DeviceStatus)))
                                       : dict->getDeviceStatus(qint32(code(config.DeviceStatus)));
    if (!status.isEmpty())
        out.insert(caption(State), status);
    putDate(out, Clock, config.deviceTime);
    out.insert(caption(Battery), batteryText(d));
    out.insert(caption(Model), d.deviceName().value_or(kNone));
    out.insert(caption(SerialNumber), config.Serial.value_or(kNone));
    out.insert(caption(Count), recordCountText(d));
    // An empty reading shows "N/A" for both dates, which keeps it apart from the "--" of a record
    // whose date is invalid.
    if (d.RecordList.isEmpty()) {
        out.insert(caption(First), u"N/A"_s);
        out.insert(caption(Last), u"N/A"_s);
    } else {
        // The dates are taken by position, not by comparison, so RecordList has to be in time
        // order.
        putDate(out, First, d.RecordList.first().date);
        putDate(out, Last, d.RecordList.last().date);
    }
    if (showsFigures(d)) {
        putExtremes(d, out);
        out.insert(caption(Alarm), localizedString(d.statistics->isAnyAlert() ? u"报警"_s : u"正常"_s));
    }
    return out;
}

QString valueFor(const QHash<QString, QString> &values, const QString &captionText)
{
    // A caption without an entry yields an empty string, so absent and empty values end up the
    // same.
    const QString value = values.value(captionText);
    return value.isEmpty() ? kNone : value;
}

bool isRed(const QString &captionText, const QString &value)
{
    if (captionText == caption(Alarm))
        return value == localizedString(u"报警"_s);
    // recordCountText() adds the slash only when shortOf() reports a mismatch, so "80/120" is red
    // and "120" is not.
    if (captionText == caption(Count))
        return value.contains(u'/');
    if (captionText == caption(Battery))
        return value != u"100%"_s && value != kNone;
    return false;
}

bool isSupportStopLogging(const Device *device)
{
    // This compares with RecordCount alone, without the records kept after a stop that
    // promisedRecords() may add. A logger with no records passes when its count is 0 or absent.
    if (!device || !device->isConnecting || device->RecordList.size() != code(device->statistics->RecordCount))
        return false;
    const qint64 status = code(device->config->DeviceStatus);
    if (isSerial(*device))
        return status == 1;
    if (!isUsbFamily(*device))
        return false;
    // Start mode 2 narrows the test to status 7; in the other modes 5 and 6 allow a stop as well.
    if (code(device->config->StartMode) == 2)
        return status == 7;
    return status == 5 || status == 6 || status == 7;
}

bool isSupportFormat(const Device *device)
{
    if (!device || !device->isConnecting || device->isDisposable())
        return false;
    if (isSerial(*device))
        return device->enableFormat();
    if (!isUsbFamily(*device))
        return false;
    // Only start mode 2 ties formatting to a status, which must be 9. Other loggers of the USB
    // family may be formatted in any state while connected.
    if (code(device->config->StartMode) == 2)
        return code(device->config->DeviceStatus) == 9;
    return true;
}

bool isShadowEnabled(const Device *device)
{
    if (!device || !device->canReadShadowData)
        return false;
    const DeviceConfig &config = *device->config;
    // Full needs both status 9 and a reading of exactly the capacity, so a reading one record
    // short still leaves shadow data on offer.
    const bool full = code(config.DeviceStatus) == 9 && device->RecordList.size() == device->deviceCapaticy();
    // The storage mode that rules shadow data out is kept in a different field, with a different
    // code, on these models.
    if (MyTool::isHDQ6GPro(*device))
        return code(config.StorageModeUSB) != 1 && !full;
    return code(config.StorageMode) != 19 && !full;
}

} // namespace DeviceStatusRows
