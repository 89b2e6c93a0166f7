#include "reports/files/ReadingFingerprint.h"

#include "devices/Device.h"
#include "foundation/dates/RecordingClock.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// What a file's value reads back as when the reading has none.
constexpr float kMissingValue = -1000.0f;
// 1970-01-01, where seconds since the epoch count from.
constexpr qint64 kEpochJulianDay = 2440588;

// Members a CSF file of the same reading may give otherwise, by section.
const QStringList &deviceLeftOut()
{
    static const QStringList keys{QStringLiteral("DeviceClock"), QStringLiteral("ConfigurationTime")};
    return keys;
}

const QStringList &settingsLeftOut()
{
    // Settings a file of the same reading may give or not: the store's and the ACVN archives
    // do not keep the records kept after a stop, and the copies exports write from do not
    // keep the marking switch.
    static const QStringList keys{QStringLiteral("ConfigurationTime"), QStringLiteral("TimingStart"),
                                  QStringLiteral("ShadowNumber"), QStringLiteral("MarkFunc")};
    return keys;
}

const QStringList &statisticsLeftOut()
{
    // The mean kinetic temperature is not read back; the elapsed time follows from the
    // records, which count on their own.
    static const QStringList keys{QStringLiteral("MKT"), QStringLiteral("ElapsedTimeDesc")};
    return keys;
}

// A limit at or beyond 300 is switched off for an imported reading, which does not know the
// logger's protocol generation; the writer fills a limit that is not set with the logger's own
// switched-off value (300 or 400), and files of earlier builds left a group without any
// value empty. All of them count as one: switched off.
void limitsSwitchedOffAlike(QJsonObject &settings)
{
    constexpr double kOff = 300.0;
    for (const char *key : {"UpperLimitTemp", "LowerLimitTemp", "UpperLimitHumi", "LowerLimitHumi"}) {
        const QJsonArray written = settings.value(QLatin1StringView(key)).toArray();
        QJsonArray limits;
        for (const QJsonValue &limit : written)
            limits.append(std::abs(limit.toDouble()) >= kOff ? QJsonValue() : limit);
        while (!limits.isEmpty() && limits.last().isNull())
            limits.removeLast();
        settings.insert(QLatin1StringView(key), limits);
    }
}

void addSection(QCryptographicHash &hash, QByteArrayView name, QJsonObject section, const QStringList &leftOut)
{
    for (const QString &key : leftOut)
        section.remove(key);
    // Members come sorted, numbers in their shortest form: one text for one content.
    const QByteArray text = QJsonDocument(section).toJson(QJsonDocument::Compact);
    hash.addData(name);
    const qint64 size = text.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    hash.addData(text);
}

qint64 wholeSeconds(qint64 ms)
{
    return (ms - ((ms % 1000) + 1000) % 1000) / 1000;
}

// Seconds of a day count with no zone applied, of a wall-clock reading.
qint64 secondOfWall(const QDateTime &wall)
{
    return (wall.date().toJulianDay() - kEpochJulianDay) * 86400 + wall.time().msecsSinceStartOfDay() / 1000;
}

// The wall clock a file writes for a recording's dates, to the whole second. A date on the
// logger's clock carries its offset. Any other is shown in the computer's local time, which
// Qt converts by asking the C library, some microseconds a date: the offset holds between
// two changes of the system zone, so it is taken once per stretch, and trusted only where
// the conversion itself agrees at the stretch's two ends.
class WallSeconds
{
public:
    qint64 of(const QDateTime &date)
    {
        if (RecordingClock::carriesClock(date))
            return wholeSeconds(date.toMSecsSinceEpoch()) + date.offsetFromUtc();
        if (date.timeSpec() == Qt::LocalTime)
            return secondOfWall(date);
        const qint64 utc = wholeSeconds(date.toMSecsSinceEpoch());
        if (utc < m_from || utc > m_to)
            findStretch(date, utc);
        return m_trusted ? utc + m_offset : exact(date);
    }

private:
    static qint64 exact(const QDateTime &date) { return secondOfWall(date.toLocalTime()); }
    static qint64 exactAt(qint64 utc) { return exact(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC)); }

    void findStretch(const QDateTime &date, qint64 utc)
    {
        // A century either way where the zone knows no change.
        constexpr qint64 kFar = 100LL * 366 * 86400;
        m_offset = exact(date) - utc;
        const QTimeZone::OffsetData before = m_zone.previousTransition(date);
        const QTimeZone::OffsetData after = m_zone.nextTransition(date);
        m_from = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : utc - kFar;
        m_to = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() - 1 : utc + kFar;
        m_trusted = m_from <= utc && utc <= m_to && exactAt(m_from) == m_from + m_offset
                    && exactAt(m_to) == m_to + m_offset;
        if (!m_trusted)
            m_from = m_to = utc;
    }

    QTimeZone m_zone = QTimeZone::systemTimeZone();
    qint64 m_from = 1;
    qint64 m_to = 0;
    qint64 m_offset = 0;
    bool m_trusted = false;
};

// A record's fields as fixed bytes, fed to the hash a block at a time.
class RecordStream
{
public:
    explicit RecordStream(QCryptographicHash &hash)
        : m_hash(hash)
    {
        m_block.reserve(kBlock + 64);
    }
    ~RecordStream() { flush(); }
    RecordStream(const RecordStream &) = delete;
    RecordStream &operator=(const RecordStream &) = delete;

    void add(const DeviceDataRecord &record)
    {
        const bool timed = record.date && record.date->isValid();
        byte(timed ? 1 : 0);
        raw(timed ? m_wall.of(*record.date) : 0);
        value(record.Temperature);
        value(record.Humidity);
        for (const std::optional<qint8> *flag : {&record.SignBit, &record.PauseBit, &record.StopBit,
                                                 &record.lightSymbolBit, &record.shakeSymbolBit}) {
            byte(flag->has_value() ? 1 : 0);
            byte(quint8(flag->value_or(0)));
        }
        if (m_block.size() >= kBlock)
            flush();
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;

    void byte(quint8 b) { m_block.append(char(b)); }
    template<class T>
    void raw(T v)
    {
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        m_block.append(bytes, sizeof v);
    }
    // A file holds the float's shortest decimal, which reads back as the same float; a
    // missing value as -1000, and so does a zero's sign not count.
    void value(const std::optional<float> &v)
    {
        float f = v.value_or(kMissingValue);
        if (f == 0.0f)
            f = 0.0f;
        raw(std::bit_cast<quint32>(f));
    }
    void flush()
    {
        m_hash.addData(m_block);
        m_block.clear();
    }

    QCryptographicHash &m_hash;
    QByteArray m_block;
    WallSeconds m_wall;
};

void addRecords(QCryptographicHash &hash, QByteArrayView name, const DeviceDataRecordList &records)
{
    hash.addData(name);
    const qint64 count = records.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&count), sizeof count));
    RecordStream stream(hash);
    for (const DeviceDataRecord &record : records)
        stream.add(record);
}

} // namespace

namespace ReadingFingerprint {

QByteArray of(const Device &reading)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (reading.config && reading.statistics) {
        const QVCommonFileCreator writer;
        addSection(hash, "Device", writer.exportDeviceInfoWithDevice(reading), deviceLeftOut());
        QJsonObject settings = writer.exportSettingsWithDevice(reading);
        limitsSwitchedOffAlike(settings);
        // A humidity limit without an alarm type is one of loggers that know one type, and is
        // written so; a reading without any humidity limit comes back from its file with
        // them switched off, and so with that type.
        if (!settings.contains(QStringLiteral("AlarmModeHumi")))
            settings.insert(QStringLiteral("AlarmModeHumi"), 1);
        addSection(hash, "Parameter", settings, settingsLeftOut());
        addSection(hash, "Statistics", writer.exportStatisticsFiguresWithDevice(reading), statisticsLeftOut());
    } else {
        // Nothing a file could be written from: no file's reading is this one.
        hash.addData("incomplete");
    }
    addRecords(hash, "Records", reading.RecordList);
    addRecords(hash, "MarkRecords", reading.TagRecordList);
    return hash.result();
}

} // namespace ReadingFingerprint
