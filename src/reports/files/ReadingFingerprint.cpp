#include "reports/files/ReadingFingerprint.h"

#include "devices/Device.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/Digests.h"
#include "foundation/dates/RecordingClock.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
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
    // The recording's start and stop count among its times (RecordingTimes).
    static const QStringList keys{QStringLiteral("DeviceClock"), QStringLiteral("ConfigurationTime"),
                                  QStringLiteral("StartTime"), QStringLiteral("StopTime")};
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
    // records, which count on their own, and so do the first and last record's times and
    // the first alarms' (RecordingTimes).
    static const QStringList keys{QStringLiteral("MKT"),             QStringLiteral("ElapsedTimeDesc"),
                                  QStringLiteral("FirstRecordTime"), QStringLiteral("LastRecordTime"),
                                  QStringLiteral("FirstTiggeredTemp"), QStringLiteral("FirstTiggeredHumi")};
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

void addSection(Sha256 &hash, QByteArrayView name, QJsonObject section, const QStringList &leftOut)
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


// A record's fields but its time as fixed bytes, fed to the hash a block at a time.
class RecordStream
{
public:
    explicit RecordStream(Sha256 &hash)
        : m_hash(hash)
    {
        m_block.reserve(kBlock + 64);
    }
    ~RecordStream() { flush(); }
    RecordStream(const RecordStream &) = delete;
    RecordStream &operator=(const RecordStream &) = delete;

    void add(const DeviceDataRecord &record)
    {
        byte(record.date && record.date->isValid() ? 1 : 0);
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
    // A file holds the float's shortest decimal, which reads back as the same float; a
    // missing value as -1000, and so does a zero's sign not count.
    void value(const std::optional<float> &v)
    {
        float f = v.value_or(kMissingValue);
        if (f == 0.0f)
            f = 0.0f;
        const quint32 bits = std::bit_cast<quint32>(f);
        char bytes[sizeof bits];
        std::memcpy(bytes, &bits, sizeof bits);
        m_block.append(bytes, sizeof bits);
    }
    void flush()
    {
        m_hash.addData(m_block);
        m_block.clear();
    }

    Sha256 &m_hash;
    QByteArray m_block;
};

void addRecords(Sha256 &hash, QByteArrayView name, const DeviceDataRecordList &records)
{
    hash.addData(name);
    const qint64 count = records.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&count), sizeof count));
    RecordStream stream(hash);
    for (const DeviceDataRecord &record : records)
        stream.add(record);
}

// Every time of a recording, in one order: the records', the marks', then the start, the
// stop and the first alarms of the statistics. An absent or invalid one is kept as absent.
QList<const std::optional<QDateTime> *> recordingTimes(const Device &reading)
{
    QList<const std::optional<QDateTime> *> times;
    times.reserve(reading.RecordList.size() + reading.TagRecordList.size() + 4);
    for (const DeviceDataRecordList *list : {&reading.RecordList, &reading.TagRecordList}) {
        for (const DeviceDataRecord &record : *list)
            times.append(&record.date);
    }
    static const std::optional<QDateTime> kNone;
    if (const DeviceStatistics *statistics = reading.statistics.get()) {
        times.append(&statistics->StartRecordTime);
        times.append(&statistics->StopRecordTime);
        times.append(statistics->tempAlarmRecord ? &statistics->tempAlarmRecord->date : &kNone);
        times.append(statistics->humiAlarmRecord ? &statistics->humiAlarmRecord->date : &kNone);
    }
    return times;
}

bool isTime(const std::optional<QDateTime> *time)
{
    return *time && (*time)->isValid();
}

// The whole second UTC of each time, and the wall clock it is shown on.
struct TimeForms
{
    QList<std::optional<qint64>> instants;
    QList<std::optional<qint64>> walls;
};

// The whole second UTC of each time alone: cheap, where the wall clock asks the zone.
QList<std::optional<qint64>> instantsOf(const Device &reading)
{
    QList<std::optional<qint64>> instants;
    const QList<const std::optional<QDateTime> *> times = recordingTimes(reading);
    instants.reserve(times.size());
    for (const std::optional<QDateTime> *time : times)
        instants.append(isTime(time) ? std::optional<qint64>(wholeSeconds((*time)->toMSecsSinceEpoch())) : std::nullopt);
    return instants;
}

TimeForms timeForms(const Device &reading)
{
    TimeForms forms;
    const QList<const std::optional<QDateTime> *> times = recordingTimes(reading);
    forms.instants.reserve(times.size());
    forms.walls.reserve(times.size());
    WallSeconds wall;
    for (const std::optional<QDateTime> *time : times) {
        if (!isTime(time)) {
            forms.instants.append(std::nullopt);
            forms.walls.append(std::nullopt);
            continue;
        }
        forms.instants.append(wholeSeconds((*time)->toMSecsSinceEpoch()));
        forms.walls.append(wall.of(**time));
    }
    return forms;
}

// Offsets that hold from an instant on, until the next.
struct OffsetRun
{
    qint64 from;
    qint64 to;
    qint64 offset;
};

// Whether `zone` is `run.offset` east of UTC over the whole run.
bool zoneKeeps(const QTimeZone &zone, const OffsetRun &run)
{
    const QDateTime from = QDateTime::fromSecsSinceEpoch(run.from, Qt::UTC);
    if (zone.offsetFromUtc(from) != run.offset)
        return false;
    if (run.to == run.from)
        return true;
    const QDateTime to = QDateTime::fromSecsSinceEpoch(run.to, Qt::UTC);
    const QTimeZone::OffsetDataList changes = zone.transitions(from.addSecs(1), to);
    return std::all_of(changes.cbegin(), changes.cend(),
                       [&run](const QTimeZone::OffsetData &change) { return change.offsetFromUtc == run.offset; });
}

// The zones of the zone database by every offset each has had, read once per process: a
// comparison asks about a zone only when it had every offset the file shows.
class ZonesByOffset
{
public:
    static const ZonesByOffset &shared()
    {
        static const ZonesByOffset index;
        return index;
    }

    // The zones that have had each of `offsets` at some time.
    QList<QByteArray> having(const QList<qint64> &offsets) const
    {
        QList<QByteArray> zones;
        // More offsets than any zone has had are no zone's, however many they are.
        if (offsets.isEmpty() || offsets.size() > m_mostOffsets)
            return zones;
        const QList<int> first = m_byOffset.value(offsets.constFirst());
        for (const int zone : first) {
            const bool hasAll = std::all_of(offsets.cbegin() + 1, offsets.cend(), [&](qint64 offset) {
                return m_offsetsOf.at(zone).contains(offset);
            });
            if (hasAll)
                zones.append(m_ids.at(zone));
        }
        return zones;
    }

private:
    ZonesByOffset()
    {
        // Offsets before the first change a zone records are its first; the rule it follows
        // today repeats its last two for good, so a few centuries cover every offset it has.
        const QDateTime earliest(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime latest(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QTimeZone zone(id);
            if (!zone.isValid())
                continue;
            QSet<qint64> offsets{zone.offsetFromUtc(earliest), zone.offsetFromUtc(latest)};
            for (const QTimeZone::OffsetData &change : zone.transitions(earliest, latest))
                offsets.insert(change.offsetFromUtc);
            const int index = int(m_ids.size());
            m_ids.append(id);
            for (const qint64 offset : std::as_const(offsets))
                m_byOffset[offset].append(index);
            m_mostOffsets = std::max(m_mostOffsets, offsets.size());
            m_offsetsOf.append(std::move(offsets));
        }
    }

    QList<QByteArray> m_ids;
    QList<QSet<qint64>> m_offsetsOf;
    QHash<qint64, QList<int>> m_byOffset;
    qsizetype m_mostOffsets = 0;
};

// The runs of one offset between the file's walls and the stored instants, in the order of
// the instants; none when a time is present on one side only.
std::optional<QList<OffsetRun>> offsetRuns(const QList<std::optional<qint64>> &instants,
                                           const QList<std::optional<qint64>> &walls)
{
    if (instants.size() != walls.size())
        return std::nullopt;
    QList<std::pair<qint64, qint64>> offsets; // instant, wall - instant
    offsets.reserve(instants.size());
    for (qsizetype i = 0; i < instants.size(); ++i) {
        if (instants.at(i).has_value() != walls.at(i).has_value())
            return std::nullopt;
        if (instants.at(i))
            offsets.append({*instants.at(i), *walls.at(i) - *instants.at(i)});
    }
    std::sort(offsets.begin(), offsets.end());
    QList<OffsetRun> runs;
    for (const auto &[instant, offset] : std::as_const(offsets)) {
        if (!runs.isEmpty() && runs.last().offset == offset)
            runs.last().to = instant;
        else
            runs.append({instant, instant, offset});
    }
    return runs;
}

// Whether walls lie from their instants as this program writes a recording whose archive
// names no clock: in the local time of one zone of the zone database (each run at the
// offset that zone had throughout it), or on the clock that zone gives the first time (one
// offset throughout, the one it had then).
bool oneZone(const QList<OffsetRun> &runs)
{
    if (runs.isEmpty())
        return true;
    // Two readings of one instant on two offsets are no zone's.
    for (qsizetype i = 1; i < runs.size(); ++i) {
        if (runs.at(i).from == runs.at(i - 1).to)
            return false;
    }
    // Each offset once, in the order first seen: a file whose every record lies at an offset
    // of its own has as many runs as records, and a search of the list per run would be
    // quadratic in them.
    QList<qint64> offsets;
    QSet<qint64> seen;
    for (const OffsetRun &run : runs) {
        if (!seen.contains(run.offset)) {
            seen.insert(run.offset);
            offsets.append(run.offset);
        }
    }
    const QDateTime first = QDateTime::fromSecsSinceEpoch(runs.constFirst().from, Qt::UTC);
    const QList<QByteArray> zones = ZonesByOffset::shared().having(offsets);
    return std::any_of(zones.cbegin(), zones.cend(), [&](const QByteArray &id) {
        const QTimeZone zone(id);
        if (!zone.isValid() || zone.offsetFromUtc(first) != runs.constFirst().offset)
            return false;
        return runs.size() == 1 || std::all_of(runs.cbegin(), runs.cend(), [&zone](const OffsetRun &run) {
                   return zoneKeeps(zone, run);
               });
    });
}

void addTimes(Sha256 &hash, const QList<std::optional<qint64>> &times)
{
    hash.addData("Times");
    QByteArray block;
    block.reserve(times.size() * 9);
    for (const std::optional<qint64> &time : times) {
        const qint64 t = time.value_or(0);
        block.append(char(time ? 1 : 0));
        block.append(reinterpret_cast<const char *>(&t), sizeof t);
    }
    hash.addData(block);
}

// Which parts of a reading a digest covers: all of them (of()); what a view of the reading
// keeps whatever limits it shows and whatever statistics it recomputes (recordingDigest());
// or the alarm limits alone (limitsDigest()).
enum class Parts { All, Recording, Limits };

const QStringList &limitKeys()
{
    static const QStringList keys{QStringLiteral("UpperLimitTemp"), QStringLiteral("LowerLimitTemp"),
                                  QStringLiteral("UpperLimitHumi"), QStringLiteral("LowerLimitHumi")};
    return keys;
}

QByteArray digestOf(const Device &reading, Parts parts)
{
    Sha256 hash;
    if (parts != Parts::All)
        hash.addData(parts == Parts::Recording ? QByteArrayView("recording 1") : QByteArrayView("limits 1"));
    if (reading.config && reading.statistics) {
        const QVCommonFileCreator writer;
        QJsonObject settings = writer.exportSettingsWithDevice(reading);
        limitsSwitchedOffAlike(settings);
        if (parts == Parts::Limits) {
            QJsonObject limits;
            for (const QString &key : limitKeys())
                limits.insert(key, settings.value(key));
            addSection(hash, "Limits", limits, {});
            return hash.result();
        }
        // The alarm status the logger section shows follows the statistics.
        addSection(hash, "Device", writer.exportDeviceInfoWithDevice(reading),
                   parts == Parts::Recording ? deviceLeftOut() + QStringList{QStringLiteral("AlarmStatus")}
                                             : deviceLeftOut());
        // A humidity limit without an alarm type is one of loggers that know one type, and is
        // written so; a reading without any humidity limit comes back from its file with
        // them switched off, and so with that type.
        if (!settings.contains(QStringLiteral("AlarmModeHumi")))
            settings.insert(QStringLiteral("AlarmModeHumi"), 1);
        if (parts == Parts::Recording) {
            // The limits and the switches the threshold editor sets; the statistics, which are
            // recomputed for a range and follow the limits.
            addSection(hash, "Parameter", settings, settingsLeftOut() + limitKeys());
        } else {
            addSection(hash, "Parameter", settings, settingsLeftOut());
            addSection(hash, "Statistics", writer.exportStatisticsFiguresWithDevice(reading), statisticsLeftOut());
        }
    } else {
        // Nothing a file could be written from: no file's reading is this one.
        hash.addData("incomplete");
    }
    addRecords(hash, "Records", reading.RecordList);
    addRecords(hash, "MarkRecords", reading.TagRecordList);
    if (parts == Parts::Recording) {
        // Where the records and marks lie, to the whole second.
        QList<std::optional<qint64>> instants;
        instants.reserve(reading.RecordList.size() + reading.TagRecordList.size());
        for (const DeviceDataRecordList *list : {&reading.RecordList, &reading.TagRecordList}) {
            for (const DeviceDataRecord &record : *list)
                instants.append(isTime(&record.date) ? std::optional<qint64>(wholeSeconds(record.date->toMSecsSinceEpoch()))
                                                     : std::nullopt);
        }
        addTimes(hash, instants);
        return hash.result();
    }
    // Which times there are; where they lie is compared apart (sameReading).
    const QList<const std::optional<QDateTime> *> times = recordingTimes(reading);
    QByteArray present(times.size(), '\0');
    for (qsizetype i = 0; i < times.size(); ++i)
        present[i] = isTime(times.at(i)) ? 1 : 0;
    hash.addData("Timed");
    hash.addData(present);
    return hash.result();
}

} // namespace

namespace ReadingFingerprint {

QByteArray of(const Device &reading)
{
    return digestOf(reading, Parts::All);
}

QByteArray recordingDigest(const Device &reading)
{
    return digestOf(reading, Parts::Recording);
}

QByteArray limitsDigest(const Device &reading)
{
    return digestOf(reading, Parts::Limits);
}

QByteArray identity(const Device &reading, Times times, const QByteArray &fingerprint)
{
    Sha256 hash;
    hash.addData(fingerprint.isEmpty() ? of(reading) : fingerprint);
    const TimeForms forms = timeForms(reading);
    addTimes(hash, times == Times::AsWritten ? forms.walls : forms.instants);
    return hash.result();
}

QByteArray signedDigest(const Device &reading)
{
    Sha256 hash;
    // The form of this digest: a change to what it covers is a new one, and a store step.
    hash.addData("signed reading 1");
    hash.addData(of(reading));
    addTimes(hash, instantsOf(reading));
    return hash.result();
}

QByteArray signedDigestOn(const Device &file, const RecordingClock &clock, const QByteArray &fingerprint)
{
    QList<std::optional<qint64>> instants = timeForms(file).walls;
    for (std::optional<qint64> &time : instants) {
        if (time)
            *time -= clock.offsetSeconds();
    }
    Sha256 hash;
    hash.addData("signed reading 1");
    hash.addData(fingerprint.isEmpty() ? of(file) : fingerprint);
    addTimes(hash, instants);
    return hash.result();
}

Match compare(const Device &stored, const std::optional<RecordingClock> &namedClock, const Device &file, Times times,
              const QByteArray &fileFingerprint)
{
    if (of(stored) != (fileFingerprint.isEmpty() ? of(file) : fileFingerprint))
        return Match::Other;
    const QList<std::optional<qint64>> instants = instantsOf(stored);
    if (times == Times::AsInstants && instants != instantsOf(file))
        return Match::Other;
    const TimeForms theirs = timeForms(file);
    if (namedClock) {
        // A recording on the clock its archive names is written on that clock alone.
        const qint64 offset = namedClock->offsetSeconds();
        if (instants.size() != theirs.walls.size())
            return Match::Other;
        for (qsizetype i = 0; i < instants.size(); ++i) {
            if (instants.at(i).has_value() != theirs.walls.at(i).has_value()
                || (instants.at(i) && *theirs.walls.at(i) - *instants.at(i) != offset))
                return Match::Other;
        }
        // Shown here on the clock its archive names: as the file shows it.
        return Match::Same;
    }
    const std::optional<QList<OffsetRun>> runs = offsetRuns(instants, theirs.walls);
    if (!runs || !oneZone(*runs))
        return Match::Other;
    return timeForms(stored).walls == theirs.walls ? Match::Same : Match::SameOnAnotherClock;
}

bool sameReading(const Device &stored, const Device &file)
{
    return compare(stored, stored.recordingClock(), file) != Match::Other;
}

} // namespace ReadingFingerprint
