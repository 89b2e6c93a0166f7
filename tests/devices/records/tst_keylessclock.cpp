#include "devices/records/KeylessClock.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/dates/DateDisplay.h"
#include "support/EarlierBuilds.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

// Archives that name no clock, in both forms they come in, written here from each form's
// definition (apart from the reader) for the changes the zone database gives, and read by
// the keyless rule: the form in local time per record always comes back as it was shown
// when written, the form on one clock as the logger recorded it wherever it is read on one.

namespace {

constexpr int kYear = 2026;
constexpr qint64 kMinute = 60;

qint64 offsetAt(const QTimeZone &zone, qint64 instant)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc()));
}

// A change of a zone's offset, in seconds.
struct Change
{
    qint64 at; // the instant
    int before; // the offsets east of UTC on either side
    int after;
    int shift() const { return after - before; }
    // Where a clock at the offset before it reads the change.
    qint64 wall() const { return at + before; }
};

QList<Change> changesIn(const QTimeZone &zone, int year)
{
    QList<Change> changes;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const QTimeZone::OffsetData &t : zone.transitions(from, from.addYears(1))) {
        const int before = int(offsetAt(zone, t.atUtc.toSecsSinceEpoch() - 1));
        if (before != t.offsetFromUtc)
            changes.append({t.atUtc.toSecsSinceEpoch(), before, t.offsetFromUtc});
    }
    return changes;
}

// The instant at which the zone reads `wall` (seconds, read as UTC), as a writer in local time
// per record made it: a wall time in the period skipped in spring moved forward by the
// change; one in the period repeated in autumn, on its first or its second pass.
qint64 inLocalTime(const QTimeZone &zone, qint64 wall, bool secondPass)
{
    const qint64 earlyOffset = offsetAt(zone, wall - 86400);
    const qint64 lateOffset = offsetAt(zone, wall + 86400);
    const bool early = offsetAt(zone, wall - earlyOffset) == earlyOffset;
    const bool late = offsetAt(zone, wall - lateOffset) == lateOffset;
    if (early && late && earlyOffset != lateOffset) {
        const qint64 first = qMin(wall - earlyOffset, wall - lateOffset);
        const qint64 second = qMax(wall - earlyOffset, wall - lateOffset);
        return secondPass ? second : first;
    }
    if (late && !early)
        return wall - lateOffset;
    // Valid at the offset before, or skipped: moved forward by the change, which is the
    // instant at the offset before it.
    return wall - earlyOffset;
}

// What a recording shows of each instant: on the clock the rule found, else in local time.
QList<qint64> shownWalls(const QTimeZone &zone, const QList<qint64> &instants, const std::optional<RecordingClock> &clock)
{
    QList<qint64> walls;
    for (const qint64 t : instants)
        walls << t + (clock ? clock->offsetSeconds() : offsetAt(zone, t));
    return walls;
}

DeviceDataRecordList recordsAt(const QList<qint64> &instants)
{
    DeviceDataRecordList records;
    for (const qint64 t : instants) {
        DeviceDataRecord record;
        record.date = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
        record.Temperature = 4.5f;
        records.append(record);
    }
    return records;
}

QString wallText(qint64 wall)
{
    return QDateTime::fromSecsSinceEpoch(wall, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString listed(const QList<qint64> &walls)
{
    QStringList texts;
    for (const qint64 w : walls)
        texts << wallText(w);
    return texts.join(QStringLiteral(", "));
}

// The zones walked: changes of an hour both ways round the year, of half an hour (Lord Howe),
// and of two hours where the zone database has such a zone.
const QList<QByteArray> &zones()
{
    static const QList<QByteArray> ids{"Europe/Berlin", "America/New_York", "Europe/London",
                                       "Pacific/Auckland", "Australia/Lord_Howe", "Antarctica/Troll"};
    return ids;
}

// Intervals from a minute to a day, odd ones among them; a seeded search adds more.
const QList<qint64> &fixedIntervals()
{
    static const QList<qint64> minutes{1, 2, 5, 7, 10, 15, 20, 29, 30, 31, 45, 59, 60, 61, 90, 120, 150, 180, 240, 360, 720, 780, 1440};
    return minutes;
}

} // namespace

class TestKeylessClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The zone database has every change the walk below stands on.
    void zonesHaveTheirChanges()
    {
        for (const QByteArray &id : zones()) {
            const QTimeZone zone(id);
            QVERIFY2(zone.isValid(), id.constData());
            const QList<Change> changes = changesIn(zone, kYear);
            QCOMPARE(changes.size(), 2);
            const int shift = qAbs(changes.first().shift());
            QCOMPARE(qAbs(changes.last().shift()), shift);
            QCOMPARE(shift, id == "Australia/Lord_Howe" ? 1800 : id == "Antarctica/Troll" ? 7200 : 3600);
        }
    }

    // Both forms, written for each change of each zone by a seeded search over interval,
    // start (before the change, and within the period skipped or repeated), length, a pause,
    // the pass a writer in local time took in the repeated period, and whether the archive
    // says its interval.
    void bothFormsAcrossEveryChange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const QByteArray &id : zones())
            QTest::newRow(id.constData()) << id;
    }

    void bothFormsAcrossEveryChange()
    {
        QFETCH(QByteArray, zone);
        const ZoneScope inZone(zone);
        const QTimeZone tz(zone);
        const quint32 seed = qHash(zone) ^ 0x6b65796cu;
        QRandomGenerator random(seed);
        int cases = 0, localTimeLimit = 0, oneClockRead = 0;
        for (const Change &change : changesIn(tz, kYear)) {
            QList<qint64> intervals = fixedIntervals();
            for (int i = 0; i < 12; ++i)
                intervals << 1 + random.bounded(1440);
            for (const qint64 minutes : std::as_const(intervals)) {
                const qint64 interval = minutes * kMinute;
                for (int c = 0; c < 40; ++c, ++cases) {
                    const int count = 2 + random.bounded(10);
                    // From a few records before the change to within the period it skips or
                    // repeats, and a little after it.
                    const qint64 earliest = -(count + 1) * interval;
                    const qint64 latest = qAbs(change.shift()) + interval;
                    const qint64 start = change.wall() + (earliest + random.bounded(int(latest - earliest))) / kMinute * kMinute;
                    // A pause: records from `pauseAt` on come `lost` later than the
                    // logger's schedule (whole intervals missed, perhaps resumed off it).
                    const bool paused = count > 2 && random.bounded(3) == 0;
                    const int pauseAt = paused ? 1 + random.bounded(count - 1) : count;
                    qint64 lost = paused ? random.bounded(3) * interval + (random.bounded(2) ? random.bounded(int(minutes)) * kMinute : 0) : 0;
                    if (paused && lost == 0)
                        lost = interval;
                    const bool secondPass = random.bounded(2);
                    const std::optional<qint64> said = random.bounded(4) ? std::optional(interval) : std::nullopt;

                    QList<qint64> walls;
                    for (int i = 0; i < count; ++i)
                        walls << start + i * interval + (i >= pauseAt ? lost : 0);
                    const QString what = QStringLiteral("%1, every %2 min%3, walls %4%5")
                                             .arg(QString::fromLatin1(zone))
                                             .arg(minutes)
                                             .arg(said ? QString() : QStringLiteral(" (interval not said)"))
                                             .arg(listed(walls))
                                             .arg(secondPass ? QStringLiteral(", second pass") : QString());

                    // In local time per record: comes back as the writer showed it.
                    QList<qint64> local;
                    for (const qint64 w : std::as_const(walls))
                        local << inLocalTime(tz, w, secondPass);
                    const QList<qint64> writerShowed = shownWalls(tz, local, std::nullopt);
                    const QList<qint64> readLocal = shownWalls(tz, local, KeylessClock::of(recordsAt(local), said));
                    // Records missing across the spring change that took exactly the change
                    // away leave the instants of a logger on one clock that missed none.
                    if (paused && lost == change.shift())
                        ++localTimeLimit;
                    else if (readLocal != writerShowed)
                        QFAIL(qPrintable(QStringLiteral("in local time: %1 reads as %2, written as %3")
                                             .arg(what, listed(readLocal), listed(writerShowed))));

                    // On the logger's one clock, set before the night: as the logger recorded
                    // it, wherever it is read on one clock.
                    QList<qint64> oneClock;
                    for (const qint64 w : std::as_const(walls))
                        oneClock << w - change.before;
                    const std::optional<RecordingClock> clock = KeylessClock::of(recordsAt(oneClock), said);
                    if (clock) {
                        ++oneClockRead;
                        const QList<qint64> read = shownWalls(tz, oneClock, clock);
                        if (read != walls)
                            QFAIL(qPrintable(QStringLiteral("on one clock: %1 reads as %2").arg(what, listed(read))));
                    }
                    // And it is read on one clock where nothing in local time could have
                    // written its instants: no pause, begun before the change (with two
                    // steps before it where the interval is not said), and running on past
                    // it by the change (past it at all, on an autumn night).
                    qsizetype before = 0;
                    while (before < oneClock.size() && oneClock.at(before) < change.at)
                        ++before;
                    const bool seenThrough = !paused && before >= (said ? 1 : 3)
                                             && oneClock.constLast() >= change.at + qMax(0, change.shift());
                    if (seenThrough && !clock)
                        QFAIL(qPrintable(QStringLiteral("on one clock: %1 reads in local time").arg(what)));
                }
            }
        }
        qInfo("%s: seed %u, %d cases of each form, %d read on one clock, %d in local time at the limit",
              zone.constData(), seed, cases, oneClockRead, localTimeLimit);
    }

    // The readings the rule once put on one clock, through a stored archive without the
    // keys: each record as the writer in local time showed it (Berlin every 2 h: 00:00, the
    // 02:00 moved forward to 03:00, 04:00 … 14:00, never 00:00, 02:00, 03:00, 05:00 … 13:00),
    // and the logger's one-clock recording of the same night as the logger recorded it.
    void archivesReadAsTheirWriterShowedThem_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("start"); // the logger's first wall time
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("shownInLocalTime"); // where spelled out
        const QDateTime berlin(QDate(2026, 3, 29), QTime(0, 0), QTimeZone::utc());
        QTest::newRow("Berlin, 2 h") << QByteArray("Europe/Berlin") << berlin << 120 << 8
                                     << QStringList{"2026-03-29T00:00:00", "2026-03-29T03:00:00", "2026-03-29T04:00:00",
                                                    "2026-03-29T06:00:00", "2026-03-29T08:00:00", "2026-03-29T10:00:00",
                                                    "2026-03-29T12:00:00", "2026-03-29T14:00:00"};
        QTest::newRow("Berlin, 90 min") << QByteArray("Europe/Berlin") << berlin.addSecs(30 * kMinute) << 90 << 8 << QStringList();
        QTest::newRow("Berlin, 6 h") << QByteArray("Europe/Berlin") << berlin.addSecs(-(3 * 60 + 30) * kMinute) << 360 << 8 << QStringList();
        QTest::newRow("New York, 2 h") << QByteArray("America/New_York") << QDateTime(QDate(2026, 3, 8), QTime(0, 0), QTimeZone::utc())
                                       << 120 << 8 << QStringList();
        QTest::newRow("Auckland, 2 h") << QByteArray("Pacific/Auckland") << QDateTime(QDate(2026, 9, 27), QTime(0, 0), QTimeZone::utc())
                                       << 120 << 8 << QStringList();
        const QDateTime lordHowe(QDate(2026, 10, 4), QTime(0, 0), QTimeZone::utc());
        QTest::newRow("Lord Howe, 45 min") << QByteArray("Australia/Lord_Howe") << lordHowe << 45 << 8 << QStringList();
        QTest::newRow("Lord Howe, 1 h") << QByteArray("Australia/Lord_Howe") << lordHowe << 60 << 8 << QStringList();
    }

    void archivesReadAsTheirWriterShowedThem()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(int, count);
        QFETCH(QStringList, shownInLocalTime);
        const ZoneScope inZone(zone);
        const QTimeZone tz(zone);
        // Set the day before.
        const qint64 loggerOffset = offsetAt(tz, start.toSecsSinceEpoch() - 86400);
        QList<qint64> walls;
        for (int i = 0; i < count; ++i)
            walls << start.toSecsSinceEpoch() + i * minutes * kMinute;

        const auto readBack = [&](const QList<qint64> &instants) {
            const std::shared_ptr<Device> written = DeviceClasses::create(QStringLiteral("KQ5"));
            written->config->Interval = minutes * kMinute;
            written->RecordList = recordsAt(instants);
            QString error;
            const std::shared_ptr<Device> read = Device::unarchive(EarlierBuilds::withoutClockKeys(Device::archivedData(*written)), &error);
            QStringList shown;
            if (!read)
                return QStringList{error};
            for (const DeviceDataRecord &record : std::as_const(read->RecordList))
                shown << formatGeneralData(*record.date);
            return shown;
        };
        const auto texts = [](const QList<qint64> &shownWalls) {
            QStringList shown;
            for (const qint64 w : shownWalls)
                shown << QDateTime::fromSecsSinceEpoch(w, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            return shown;
        };

        QList<qint64> local;
        for (const qint64 w : std::as_const(walls))
            local << inLocalTime(tz, w, false);
        const QStringList writerShowed = texts(shownWalls(tz, local, std::nullopt));
        if (!shownInLocalTime.isEmpty())
            QCOMPARE(writerShowed, shownInLocalTime);
        QCOMPARE(readBack(local), writerShowed);

        QList<qint64> oneClock;
        for (const qint64 w : std::as_const(walls))
            oneClock << w - loggerOffset;
        QCOMPARE(readBack(oneClock), texts(walls));
    }
};

CORVANE_TEST_MAIN(TestKeylessClock)
#include "tst_keylessclock.moc"
