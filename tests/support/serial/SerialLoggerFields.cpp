/*
 * Turns a decoded DeviceConfig into "name=value" lines so that two parameter sets can be compared
 * as plain string lists. loggerSettings builds the expected set by decoding the simulator's own
 * formed replies, settingsFields and additionalFields word either set, and differences matches two
 * lists by position. The running clock needs a tolerance instead of equality, which clockRecent
 * gives.
 */
#include "support/serial/SerialLoggerFields.h"

namespace {

// An unset field reads none, while a string is put in quotes, so a text field holding the word
// none still differs from one that was never filled.
template <typename T>
QString text(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("none");
    if constexpr (std::is_same_v<T, QDateTime>)
        return value->toString(Qt::ISODate);
    else if constexpr (std::is_same_v<T, QString>)
        return QLatin1Char('"') + *value + QLatin1Char('"');
    else
        return QVariant::fromValue(*value).toString();
}

} // namespace

namespace SerialLoggerFields {

DeviceConfig loggerSettings(const SerialLoggerSimulator &logger, bool hasHumidity)
{
    DeviceConfig config;
    // A 159-byte settings reply fills bytes 0 to 158 and the rest stay 0xFF; a reply formed
    // shorter leaves more of them so.
    QByteArray area(512, char(0xFF));
    const QByteArray settings = logger.formedReply(0x06).left(512);
    area.replace(0, settings.size(), settings);
    config.fromComBuf(area, hasHumidity);
    if (logger.loggerModel().additionalSettings)
        config.fromComAdditionalBuf(logger.formedReply(0x0C));
    return config;
}

QStringList settingsFields(const DeviceConfig &c, bool hasHumidity, bool withClock)
{
    QStringList fields = {
        QStringLiteral("FirmwareVer=") + text(c.FirmwareVer),
        QStringLiteral("Interval=") + text(c.Interval),
        QStringLiteral("StopMode=") + text(c.StopMode),
        QStringLiteral("DeviceStatus=") + text(c.DeviceStatus),
        QStringLiteral("TravelDesc=") + text(c.TravelDesc),
        QStringLiteral("AllowPause=") + text(c.AllowPause),
        QStringLiteral("Power=") + text(c.Power),
        QStringLiteral("Serial=") + text(c.Serial),
        QStringLiteral("StartDelay=") + text(c.StartDelay),
        QStringLiteral("KeyTone=") + text(c.KeyTone),
        QStringLiteral("Alarmtone=") + text(c.Alarmtone),
        QStringLiteral("TempUnits=") + text(c.TempUnits),
        QStringLiteral("CalibrationTemp=") + text(c.CalibrationTemp),
        QStringLiteral("station=") + text(c.station),
        QStringLiteral("TempAlarmHigh1=") + text(c.TempAlarmHigh1),
        QStringLiteral("TempAlarmLow1=") + text(c.TempAlarmLow1),
    };
    if (hasHumidity) {
        fields.append(QStringLiteral("HumiAlarmHigh=") + text(c.HumiAlarmHigh));
        fields.append(QStringLiteral("HumiAlarmLow=") + text(c.HumiAlarmLow));
        fields.append(QStringLiteral("CalibrationHumi=") + text(c.CalibrationHumi));
    }
    if (withClock)
        fields.append(QStringLiteral("deviceTime=") + text(c.deviceTime));
    return fields;
}

QStringList additionalFields(const DeviceConfig &c)
{
    return {
        QStringLiteral("StorageMode=") + text(c.StorageMode),
        QStringLiteral("sensorType=") + text(c.sensorType),
        QStringLiteral("IntervalShortened=") + text(c.IntervalShortened),
        QStringLiteral("TimeShow=") + text(c.TimeShow),
        QStringLiteral("WarningInterval=") + text(c.WarningInterval),
        QStringLiteral("dailyExtremum=") + text(c.dailyExtremum),
    };
}

bool clockRecent(const DeviceConfig &read, const SerialLoggerSimulator &logger, std::chrono::seconds within)
{
    if (!read.deviceTime)
        return false;
    const QDateTime now = logger.loggerClock();
    // secsTo is positive when the reading is older: 12:00:00 read against 12:00:04 now gives 4,
    // within the default 10, while a reading ahead gives a negative number and fails.
    const qint64 behind = read.deviceTime->secsTo(now);
    return behind >= 0 && behind <= within.count();
}

QStringList differences(const QStringList &read, const QStringList &expected)
{
    QStringList found;
    // Both lists must come from the same function with the same flags, or unlike fields meet at
    // one index; entries past the shorter list are not compared.
    for (qsizetype i = 0; i < std::min(read.size(), expected.size()); ++i) {
        if (read[i] != expected[i])
            found.append(QStringLiteral("%1, not %2").arg(read[i], expected[i]));
    }
    return found;
}

} // namespace SerialLoggerFields
