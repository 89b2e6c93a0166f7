/*
 * Turns device parameter sets, records and statistics into flat lists of name and text value,
 * reads such lists from a text file, and reports where two lists differ. The of() overloads leave
 * out optional members that are unset, so absence is itself something to compare. Values are
 * compared as text, which makes the formatting functions here part of the file format. Dates
 * follow one process-wide switch, showDatesInUtc(), which has to be set before the dump it is
 * meant for.
 */
#include "support/FieldDump.h"

#include "devices/DeviceConfig.h"
#include "devices/records/DeviceDataRecord.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QFile>
#include <QHash>

#include <array>
#include <charconv>
#include <variant>

namespace FieldDump {

namespace {

using C = DeviceConfig;
using ConfigField = std::variant<C::Integer C::*, C::Decimal C::*, C::Text C::*, C::Date C::*>;

// Pairs a field's printed name with a pointer to the member, so that one loop can read fields of
// four different types from any DeviceConfig.
struct NamedConfigField
{
    const char *name;
    ConfigField field;
};

// The name is made from the member's own identifier, so the printed name and the member read
// cannot drift apart. Renaming a member also renames it in the dump, and files that list the old
// name then no longer match.
#define F(name) NamedConfigField{#name, &C::name}
// Every optional field of the parameter set, in declaration order.
const std::array kConfigFields{
    F(tempset1), F(tempset2), F(tempset3), F(tempset4), F(tempset5), F(tempset6), F(tempvalue1), F(tempvalue2),
    F(tempvalue3), F(tempvalue4), F(tempvalue5), F(tempvalue6), F(tempdelay1), F(tempdelay2), F(tempdelay3),
    F(tempdelay4), F(tempdelay5), F(tempdelay6), F(humset1), F(humset2), F(humset3), F(humset4), F(humset5),
    F(humset6), F(humvalue1), F(humvalue2), F(humvalue3), F(humvalue4), F(humvalue5), F(humvalue6), F(humdelay1),
    F(humdelay2), F(humdelay3), F(humdelay4), F(humdelay5), F(humdelay6), F(availableTime), F(lightDetection),
    F(vibrationDetection), F(parameterUnlocking), F(FirmwareVerLowBit), F(FirmwareVerHightBit),
    F(deviceRecordingMode), F(mode), F(Serial), F(TravelNum), F(TravelDesc), F(Interval), F(StartDelay),
    F(StartTime), F(TemperatureAlarmValue1), F(ConfigureTime), F(DeviceStatus), F(StartMode), F(USBStop),
    F(TempUnits), F(TProbeType), F(DaylightSaving), F(NewProbeType), F(DailyExtremum6Pro), F(StorageModeUSB),
    F(HProbeType), F(MultiBoot), F(AllowPause), F(TimeZone), F(TimeZoneMin), F(TemporaryPDF), F(PDFLanguage),
    F(Capaticy), F(StopModeActual), F(StopMode), F(FirmwareVer), F(FirmwareVerDesc), F(CalibrationTemp),
    F(CalibrationHumi), F(isPasswordEnable), F(Password), F(isCSVEnable), F(LoopWhenFull), F(Power),
    F(deviceTime), F(station), F(oldStation), F(numberAfterStop), F(actualNumber), F(backLightTimeShow),
    F(dailyExtremum), F(LedFlashing), F(deviceProperties), F(protolVerNum), F(UpgradePassword), F(TagSwitch),
    F(ConfigureCode), F(timingSettings), F(timingWeekly), F(customizedProductModel), F(customizedURL),
    F(originPassWord), F(deviceName), F(TempAlarmType), F(TempAlarmHigh3), F(TempAlarmHigh2), F(TempAlarmHigh1),
    F(TempAlarmLow2), F(TempAlarmLow1), F(TempAlarmHighDelay3), F(TempAlarmHighDelay2), F(TempAlarmHighDelay1),
    F(TempAlarmLowDelay2), F(TempAlarmLowDelay1), F(TH3Type), F(TH2Type), F(TH1Type), F(TL1Type), F(TL2Type),
    F(TL3Type), F(HumiAlarmType), F(HumiAlarmHigh), F(HumiAlarmLow), F(HumiAlarmHighDelay), F(HumiAlarmLowDelay),
    F(HHType), F(HLType), F(KeyTone), F(Alarmtone), F(WarningInterval), F(TimeShow), F(IntervalShortened),
    F(StorageMode), F(sensor), F(sensorType),
};
#undef F

// Read by date() at each call; false means local time.
bool datesInUtc = false;

// Without a precision, std::to_chars writes the fewest digits that read back to the same value of
// type T. The type matters: the float 0.1f gives "0.1", but widened to double first it would give
// "0.10000000149011612".
template <typename T>
QString shortest(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Collects the fields of one record or statistics object in call order, each name preceded by the
// prefix. Its members share names with the namespace's formatting functions and hide them, hence
// the FieldDump:: qualification inside.
class Writer
{
public:
    explicit Writer(QString prefix) : m_prefix(std::move(prefix)) {}

    void put(const char *name, const QString &value) { m_fields.append({m_prefix + QLatin1StringView(name), value}); }
    template <typename T>
    void integer(const char *name, const std::optional<T> &value)
    {
        // Tests whether a value is present, not whether it is nonzero: a stored 0 is written as
        // "0".
        if (value)
            put(name, FieldDump::integer(qint64(*value)));
    }
    void single(const char *name, const std::optional<float> &value)
    {
        if (value)
            put(name, FieldDump::single(*value));
    }
    void decimal(const char *name, const std::optional<double> &value)
    {
        if (value)
            put(name, FieldDump::decimal(*value));
    }
    void date(const char *name, const std::optional<QDateTime> &value)
    {
        if (value)
            put(name, FieldDump::date(*value));
    }
    // Only true is written, so a false flag looks the same as an absent field, and an expected
    // file has to leave it out.
    void flag(const char *name, bool value)
    {
        if (value)
            put(name, QStringLiteral("true"));
    }
    // Flattens a nested record by extending the prefix: Temperature within Record1 becomes
    // "Record1.Temperature".
    void record(const char *name, const std::optional<DeviceDataRecord> &value)
    {
        if (value)
            m_fields += FieldDump::of(*value, m_prefix + QLatin1StringView(name) + QLatin1Char('.'));
    }
    // Moves the list out, so it is the last call on a Writer.
    Fields take() { return std::move(m_fields); }

private:
    QString m_prefix;
    Fields m_fields;
};

} // namespace

QString integer(qint64 value)
{
    return QString::number(value);
}

QString decimal(double value)
{
    return shortest(value);
}

QString single(float value)
{
    // Stays in float on purpose; passing through decimal() would print the digits of the widened
    // value.
    return shortest(value);
}

QString text(const QString &value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

void showDatesInUtc(bool utc)
{
    datesInUtc = utc;
}

QString date(const QDateTime &value)
{
    // Local time depends on the zone of the running process, so expected files written in local
    // time match only under the same zone.
    const QDateTime local = datesInUtc ? value.toUTC() : value.toLocalTime();
    // Milliseconds appear only when they are not zero: 12:00:00 and 12:00:00.250.
    return local.toString(local.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Goes through kConfigFields, so a new optional member shows up only once it is listed there. The
// members that are not optional follow by hand at the end.
Fields of(const DeviceConfig &config)
{
    Fields fields;
    for (const NamedConfigField &named : kConfigFields) {
        const QString name = QLatin1StringView(named.name);
        std::visit(
            [&](auto member) {
                // The visitor is instantiated once for each pointer type in the variant; the value
                // type then picks the formatter at compile time, with dates as the remaining case.
                const auto &value = config.*member;
                if (!value)
                    return;
                using T = std::decay_t<decltype(*value)>;
                if constexpr (std::is_same_v<T, qint64>)
                    fields.append({name, integer(*value)});
                else if constexpr (std::is_same_v<T, double>)
                    fields.append({name, decimal(*value)});
                else if constexpr (std::is_same_v<T, QString>)
                    fields.append({name, text(*value)});
                else
                    fields.append({name, date(*value)});
            },
            named.field);
    }
    // Not optional, so both are written even when they are 0.
    fields.append({QStringLiteral("protolVer"), integer(config.protolVer)});
    fields.append({QStringLiteral("comProtolVer"), integer(config.comProtolVer)});
    if (config.isSave)
        fields.append({QStringLiteral("isSave"), QStringLiteral("true")});
    return fields;
}

Fields of(const DeviceDataRecord &r, const QString &prefix)
{
    Writer w(prefix);
    w.integer("SignBit", r.SignBit);
    w.integer("PauseBit", r.PauseBit);
    w.integer("StopBit", r.StopBit);
    w.integer("SymbolBit", r.SymbolBit);
    w.integer("PauseFlagBit", r.PauseFlagBit);
    w.integer("numberOfPauseBit", r.numberOfPauseBit);
    w.integer("lightSymbolBit", r.lightSymbolBit);
    w.integer("shakeSymbolBit", r.shakeSymbolBit);
    w.integer("faultSymbolBit", r.faultSymbolBit);
    w.integer("fault2SymbolBit", r.fault2SymbolBit);
    w.integer("HumiSymbolBit", r.HumiSymbolBit);
    w.date("date", r.date);
    w.single("Temperature", r.Temperature);
    w.single("Humidity", r.Humidity);
    w.single("fakerTemperature", r.fakerTemperature);
    w.single("fakerHumidity", r.fakerHumidity);
    w.flag("isLowBattery", r.isLowBattery);
    w.flag("isHumError", r.isHumError);
    w.flag("isTempError", r.isTempError);
    w.flag("isExTempError", r.isExTempError);
    w.flag("missingProbe", r.missingProbe);
    // Written for every record, since it has no unset state; even an otherwise empty record yields
    // this one field.
    w.put("deviceType", integer(r.deviceType));
    return w.take();
}

Fields of(const DeviceStatistics &s)
{
    Writer w{QString()};
    w.date("StartTime", s.StartTime);
    w.date("StartRecordTime", s.StartRecordTime);
    w.date("StopRecordTime", s.StopRecordTime);
    w.record("Record1", s.Record1);
    w.integer("RecordCount", s.RecordCount);
    w.single("MeanKineticTemp", s.MeanKineticTemp);
    w.single("MeanKineticHumi", s.MeanKineticHumi);
    w.integer("ElapsedTime", s.ElapsedTime);
    w.single("MaxTemp", s.MaxTemp);
    w.single("MinTemp", s.MinTemp);
    w.single("AvgTemp", s.AvgTemp);
    w.integer("PreShadowData", s.PreShadowData);
    w.single("MaxHumi", s.MaxHumi);
    w.single("MinHumi", s.MinHumi);
    w.single("AvgHumi", s.AvgHumi);
    w.record("lastRecord", s.lastRecord);
    w.record("tempAlarmRecord", s.tempAlarmRecord);
    w.record("humiAlarmRecord", s.humiAlarmRecord);
    for (AlarmZone which : kAlarmZones) {
        // The zone's name is the prefix of its four fields, so a zone named "X" gives XState,
        // XStartTime, XTimes and XCount.
        const QByteArray zone = DeviceStatistics::zoneName(which).toLatin1();
        const DeviceStatistics::ConstZone z = s.zone(which);
        w.integer((zone + "State").constData(), z.State);
        w.date((zone + "StartTime").constData(), z.StartTime);
        w.integer((zone + "Times").constData(), z.Times);
        w.integer((zone + "Count").constData(), z.Count);
    }
    w.integer("TempNormal", s.TempNormal);
    w.integer("HumiNormal", s.HumiNormal);
    const auto tagSlots = s.tagRecordSlots();
    // Slots are numbered from 1 in the names: index 0 is written as "tagRecord1".
    for (size_t i = 0; i < tagSlots.size(); ++i)
        w.record(QByteArray("tagRecord" + QByteArray::number(qsizetype(i) + 1)).constData(), *tagSlots[i]);
    Fields fields = w.take();
    // The list counts from 0, unlike the slots: its first entry gives
    // "TagRecordList[0].Temperature". An empty list adds nothing and so reads like an absent one.
    if (s.TagRecordList) {
        for (qsizetype i = 0; i < s.TagRecordList->size(); ++i)
            fields += FieldDump::of(s.TagRecordList->at(i), QStringLiteral("TagRecordList[%1].").arg(i));
    }
    return fields;
}

// Copies the list with each name extended and the order kept, so that several dumps can share one
// list without their names colliding.
Fields prefixed(const Fields &fields, const QString &prefix)
{
    Fields out;
    out.reserve(fields.size());
    for (const auto &[name, value] : fields)
        out.append({prefix + name, value});
    return out;
}

// Reads lines of the form "name = value" in file order. On failure it returns nullopt and sets
// *error, which must not be null; on success *error is left as it was.
std::optional<Fields> load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    Fields fields;
    QHash<QString, int> seen;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        // Only the newline goes, not trailing spaces: "name = " with nothing after it still holds
        // the separator and reads as an empty value.
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        // Blank and comment lines are skipped after being counted, so error messages give the line
        // as an editor shows it.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // The first separator splits the line, so a value may itself contain " = " but a name may
        // not.
        const qsizetype equals = line.indexOf(QStringLiteral(" = "));
        if (equals < 0) {
            *error = QStringLiteral("%1:%2: no \" = \" in \"%3\"").arg(path).arg(lineNumber).arg(line);
            return std::nullopt;
        }
        const QString name = line.left(equals).trimmed();
        QString value = line.mid(equals + 3).trimmed();
        // A comment may follow a value that is not a text.
        if (!value.startsWith(QLatin1Char('"'))) {
            // "21.5 # checked" is read as "21.5".
            if (const qsizetype hash = value.indexOf(QLatin1Char('#')); hash >= 0)
                value = value.left(hash).trimmed();
        } else if (const qsizetype close = value.lastIndexOf(QLatin1Char('"')); close > 0) {
            // Cutting after the last quote keeps escaped quotes and any # inside the text: "a # b"
            // followed by # note stays "a # b". A lone opening quote is left as it is.
            value = value.left(close + 1);
        }
        // Names have to be unique because differences() looks values up by name, where a second
        // entry would silently replace the first.
        if (seen.contains(name)) {
            *error = QStringLiteral("%1:%2: %3 given again (first on line %4)")
                         .arg(path).arg(lineNumber).arg(name).arg(seen.value(name));
            return std::nullopt;
        }
        seen.insert(name, lineNumber);
        fields.append({name, value});
    }
    return fields;
}

// Returns one line per mismatch, and an empty list when both sides agree. Order does not matter,
// but the spelling of values does: "21.50" differs from "21.5". Mismatches of expected fields come
// first, in their own order, then the fields only the actual side has.
QStringList differences(const Fields &expected, const Fields &actual)
{
    QHash<QString, QString> decoded;
    for (const auto &[name, value] : actual)
        decoded.insert(name, value);
    QStringList out;
    QHash<QString, bool> expectedNames;
    for (const auto &[name, value] : expected) {
        expectedNames.insert(name, true);
        // The multi-argument arg() fills all places in one pass, so a "%1" inside a value is not
        // taken for a placeholder.
        if (!decoded.contains(name))
            out << QStringLiteral("%1: expected %2, absent").arg(name, value);
        else if (decoded.value(name) != value)
            out << QStringLiteral("%1: expected %2, decoded %3").arg(name, value, decoded.value(name));
    }
    // The loop above cannot see fields that nobody expected, so the actual side is gone through as
    // well.
    for (const auto &[name, value] : actual) {
        if (!expectedNames.contains(name))
            out << QStringLiteral("%1: decoded %2, expected absent").arg(name, value);
    }
    return out;
}

} // namespace FieldDump
