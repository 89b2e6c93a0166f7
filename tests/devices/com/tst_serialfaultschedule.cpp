#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/transport/LoggerTransport.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/SerialLoggerSimulator.h"

#include <QTest>

#include <deque>
#include <functional>
#include <random>

using namespace std::chrono_literals;

// Named: the suites of a folder may be compiled together.
namespace serialfaultschedule {

using Clock = std::chrono::steady_clock;

// The one clock of a run: the logger double's line and the program's pauses and waits pass
// on it, so that hours of a misbehaving logger take milliseconds.
struct VirtualClock
{
    Clock::time_point now{};
    // Looked at whenever time passes (a cancel due at a moment).
    std::function<void()> onAdvance;

    void advanceTo(Clock::time_point to)
    {
        if (to > now)
            now = to;
        if (onAdvance)
            onAdvance();
    }
};

class ClockSleeper final : public Sleeper
{
public:
    explicit ClockSleeper(VirtualClock &clock)
        : m_clock(clock)
    {
    }
    void sleep(std::chrono::microseconds duration) override { m_clock.advanceTo(m_clock.now + duration); }
    Clock::time_point steadyNow() const override { return m_clock.now; }

private:
    VirtualClock &m_clock;
};

// What the logger does with each reply, drawn from the seed.
struct ReplyFault
{
    bool dropped = false;
    std::chrono::milliseconds late{0};
    bool duplicated = false;
    qsizetype cutTo = -1; // keep this many bytes
    bool zeros = false;
    bool otherKind = false;
    QByteArray junkBefore;
};

struct Schedule
{
    std::mt19937 rng;
    std::chrono::milliseconds pacing{0};
    // Per reply, in percent.
    int dropPercent = 0, latePercent = 0, duplicatePercent = 0, cutPercent = 0, zerosPercent = 0, otherPercent = 0,
        junkPercent = 0;
    // A stretch of the line that never goes quiet, from the start of the run.
    std::chrono::milliseconds chatterFrom{0}, chatterFor{0};

    explicit Schedule(unsigned seed)
        : rng(seed)
    {
        const auto pick = [&](int most) { return int(rng() % unsigned(most + 1)); };
        pacing = std::chrono::milliseconds(pick(1000));
        dropPercent = pick(8);
        latePercent = pick(20);
        duplicatePercent = pick(6);
        cutPercent = pick(6);
        zerosPercent = pick(5);
        otherPercent = pick(5);
        junkPercent = pick(5);
        if (rng() % 6 == 0) {
            chatterFrom = std::chrono::milliseconds(pick(60000));
            chatterFor = std::chrono::milliseconds(1000 + pick(60000));
        }
    }
    bool chance(int percent) { return int(rng() % 100) < percent; }
    ReplyFault next()
    {
        ReplyFault fault;
        fault.dropped = chance(dropPercent);
        if (chance(latePercent))
            // Up to well past every wait: the read timeout, the wait for an owed reply.
            fault.late = std::chrono::milliseconds(rng() % 15000);
        fault.duplicated = chance(duplicatePercent);
        // One change to a reply's bytes at most: a reply of another kind cut to the length
        // of a reply without a sum would be a well-formed frame of that kind.
        if (chance(cutPercent))
            fault.cutTo = qsizetype(rng() % 400);
        else if (chance(zerosPercent))
            fault.zeros = true;
        else
            fault.otherKind = chance(otherPercent);
        if (chance(junkPercent)) {
            const int count = 1 + int(rng() % 8);
            // Never the marker: a reply without a sum corrupted into a well-formed frame of
            // its kind is that kind's frame to any reader.
            for (int i = 0; i < count; ++i)
                fault.junkBefore.append(char(0x56 + rng() % 200));
        }
        return fault;
    }
};

// The serial line on the virtual clock: what the program writes goes to the logger's own
// answering code (SerialLoggerSimulator without its pseudo-terminal), and its replies come
// back byte by byte at 115200 baud, in turn, as the schedule has them.
class ScheduledLine final : public LoggerTransport
{
public:
    ScheduledLine(SerialLoggerSimulator &logger, VirtualClock &clock, Schedule &schedule)
        : m_logger(logger)
        , m_clock(clock)
        , m_schedule(schedule)
    {
    }

    TransportStatus open(const QString &) override { return TransportStatus::ok(); }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString path() const override { return QStringLiteral("/dev/ttyUSB-scheduled"); }

    TransportStatus write(QByteArrayView bytes, qsizetype *written) override
    {
        if (written)
            *written = bytes.size();
        if (!m_open)
            return TransportStatus::closed(QStringLiteral("closed"));
        // Every write is one whole frame: nothing goes out half.
        if (m_logger.frameLengthOf(bytes.toByteArray()) != bytes.size())
            halfFrames.append(bytes.toByteArray());
        m_pending.append(bytes);
        for (;;) {
            if (m_pending.isEmpty())
                break;
            const qsizetype length = m_logger.frameLengthOf(m_pending);
            if (length < 0) {
                m_pending.remove(0, 1);
                continue;
            }
            if (length == 0 || m_pending.size() < length)
                break;
            const QByteArray frame = m_pending.left(length);
            m_pending.remove(0, length);
            answer(frame);
        }
        return TransportStatus::ok();
    }

    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received, std::chrono::milliseconds timeout) override
    {
        received = 0;
        if (!m_open)
            return TransportStatus::closed(QStringLiteral("closed"));
        const Clock::time_point until = m_clock.now + timeout;
        const std::optional<Clock::time_point> next = nextByte();
        if (!next || *next > until) {
            m_clock.advanceTo(until);
            return TransportStatus::timeout(QStringLiteral("no reply"));
        }
        m_clock.advanceTo(*next);
        while (received < qsizetype(buffer.size())) {
            const std::optional<std::uint8_t> byte = takeByte();
            if (!byte)
                break;
            buffer[size_t(received++)] = *byte;
        }
        return TransportStatus::ok();
    }

    TransportStatus drain() override
    {
        while (takeByte()) {
        }
        return TransportStatus::ok();
    }

    QList<QByteArray> halfFrames;

private:
    static constexpr std::chrono::microseconds kByteTime{87};
    static constexpr std::chrono::milliseconds kChatterPace{20};

    void answer(const QByteArray &frame)
    {
        const ReplyFault fault = m_schedule.next();
        QByteArray reply = m_logger.replyTo(frame);
        if (fault.dropped || reply.isEmpty()) {
            if (qEnvironmentVariableIsSet("CORVANE_SOAK_TRACE"))
                printf("%8lld ms: frame %s -> dropped\n", msAt(m_clock.now), frame.left(5).toHex().constData());
            return;
        }
        if (fault.otherKind) {
            // Of another kind and another length: a reply of the same length and shape is that
            // kind's, as far as any reader can tell.
            const QByteArray others[] = {QByteArray::fromHex("55a0"), QByteArray::fromHex("55aa"),
                                         QByteArray::fromHex("55ab00"), m_logger.settingsImage(),
                                         m_logger.additionalImage()};
            reply = others[m_schedule.rng() % 5];
        }
        if (fault.zeros)
            reply.fill('\0');
        if (fault.cutTo >= 0 && fault.cutTo < reply.size())
            reply.truncate(fault.cutTo);
        reply.prepend(fault.junkBefore);
        if (fault.duplicated)
            reply += reply;
        // The logger takes up a request once it has answered the one before.
        Clock::time_point at = std::max(m_clock.now, m_busyUntil) + m_schedule.pacing + fault.late;
        for (const char byte : std::as_const(reply)) {
            m_out.push_back({at, std::uint8_t(byte)});
            at += kByteTime;
        }
        m_busyUntil = at;
        if (qEnvironmentVariableIsSet("CORVANE_SOAK_TRACE"))
            printf("%8lld ms: frame %s -> %lld bytes from %lld ms%s%s%s%s%s%s\n", msAt(m_clock.now),
                   frame.left(5).toHex().constData(), qint64(reply.size()), msAt(at - reply.size() * kByteTime),
                   fault.late.count() ? " late" : "", fault.cutTo >= 0 ? " cut" : "", fault.duplicated ? " twice" : "",
                   fault.zeros ? " zeros" : "", fault.otherKind ? " other" : "", fault.junkBefore.isEmpty() ? "" : " junk");
    }
    static long long msAt(Clock::time_point at)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    }

    std::optional<Clock::time_point> chatterAfter(Clock::time_point from) const
    {
        const Clock::time_point start = Clock::time_point{} + m_schedule.chatterFrom;
        const Clock::time_point end = start + m_schedule.chatterFor;
        if (m_schedule.chatterFor.count() == 0 || from >= end)
            return std::nullopt;
        if (from <= start)
            return start;
        const auto since = from - start;
        const auto steps = (since + kChatterPace - std::chrono::nanoseconds(1)) / kChatterPace;
        const Clock::time_point at = start + steps * kChatterPace;
        return at < end ? std::optional<Clock::time_point>(at) : std::nullopt;
    }

    std::optional<Clock::time_point> nextByte() const
    {
        std::optional<Clock::time_point> next;
        if (!m_out.empty())
            next = m_out.front().at;
        if (const auto chatter = chatterAfter(m_chatterDone)) {
            if (!next || *chatter < *next)
                next = *chatter;
        }
        return next;
    }

    // One byte that has arrived by now.
    std::optional<std::uint8_t> takeByte()
    {
        const auto chatter = chatterAfter(m_chatterDone);
        const bool lineFirst = !m_out.empty() && (!chatter || m_out.front().at <= *chatter);
        if (lineFirst && m_out.front().at <= m_clock.now) {
            const std::uint8_t byte = m_out.front().byte;
            m_out.pop_front();
            return byte;
        }
        if (chatter && *chatter <= m_clock.now) {
            m_chatterDone = *chatter + std::chrono::nanoseconds(1);
            return std::uint8_t(0xEE);
        }
        return std::nullopt;
    }

    struct Timed
    {
        Clock::time_point at;
        std::uint8_t byte;
    };
    SerialLoggerSimulator &m_logger;
    VirtualClock &m_clock;
    Schedule &m_schedule;
    QByteArray m_pending;
    std::deque<Timed> m_out;
    Clock::time_point m_busyUntil{};
    Clock::time_point m_chatterDone{};
    bool m_open = true;
};

std::optional<float> tenths(qint16 raw)
{
    return raw == 8888 ? std::nullopt : std::optional<float>(float(raw) / 10.0f);
}

int bigEndian16(const QByteArray &bytes, int at)
{
    return qint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

enum class Operation { ReadSettings, ReadStatistics, ReadRecords, WriteSettings, Stop, SetClock };

// One run: a logger of a model drawn from the seed, a schedule of faults, a sequence of
// operations, each checked as it ends. Empty when every invariant held, else what broke.
QString runSeed(unsigned seed)
{
    Schedule schedule(seed);
    std::mt19937 &rng = schedule.rng;
    const QList<SerialLoggerSimulator::Model> &models = SerialLoggerSimulator::models();
    const SerialLoggerSimulator::Model model = models[qsizetype(rng() % unsigned(models.size()))];
    SerialLoggerSimulator logger(QLatin1StringView(model.className));
    QList<SerialLoggerSimulator::RawSample> samples;
    const int held = int(rng() % 700);
    for (int i = 0; i < held; ++i)
        samples.append({qint16(int(rng() % 600) - 200), qint16(100 + int(rng() % 800))});
    logger.setSamples(samples);
    const QDateTime start(QDate(2024, 6, 1), QTime(8, 0));

    VirtualClock clock;
    ClockSleeper sleeper(clock);
    auto line = std::make_unique<ScheduledLine>(logger, clock, schedule);
    ScheduledLine &wire = *line;
    const std::shared_ptr<ComDevice> device = ComDevice::initWithHandle(model.typeByte, std::move(line));
    if (!device)
        return QStringLiteral("no model for type %1").arg(model.typeByte);
    device->setSleeper(sleeper);

    std::optional<Clock::time_point> cancelAt;
    std::optional<Clock::time_point> cancelledAt;
    clock.onAdvance = [&] {
        if (cancelAt && clock.now >= *cancelAt && !device->cancelReadData) {
            device->cancelReadData = true;
            cancelledAt = clock.now;
        }
    };

    bool countKnown = false;
    bool settingsKnown = false;
    QList<Operation> operations = {Operation::ReadSettings, Operation::ReadStatistics};
    const int more = 2 + int(rng() % 5);
    for (int i = 0; i < more; ++i)
        operations.append(Operation(rng() % 6));

    for (qsizetype step = 0; step < operations.size(); ++step) {
        const Operation operation = operations[step];
        if (qEnvironmentVariableIsSet("CORVANE_SOAK_TRACE"))
            printf("operation %lld: %d\n", qint64(step), int(operation));
        const QString where = QStringLiteral("operation %1 (%2) of %3").arg(step).arg(int(operation)).arg(model.className);
        cancelAt.reset();
        cancelledAt.reset();
        if (rng() % 5 == 0)
            cancelAt = clock.now + std::chrono::milliseconds(rng() % 20000);
        const Clock::time_point began = clock.now;
        const qsizetype settingsWritesBefore = logger.framesWithCode(0x05).size();
        const qsizetype stopsBefore = logger.framesWithCode(0x08).size();
        bool ok = false;
        QString failure;
        switch (operation) {
        case Operation::ReadSettings: {
            ok = device->readSetting();
            settingsKnown = settingsKnown || ok;
            const QByteArray image = logger.settingsImage();
            const qint64 interval = qint64(qint8(image[5])) * 3600 + qint8(image[6]) * 60 + qint8(image[7]);
            if (ok && (device->config->Interval != std::optional<qint64>(interval)
                       || device->config->station != std::optional<qint64>(quint8(image[1]))
                       || device->config->TempAlarmHigh1 != std::optional<double>(bigEndian16(image, 8) / 10.0)))
                failure = QStringLiteral("settings read whole but not the logger's (interval %1 for %2)")
                              .arg(device->config->Interval.value_or(-1))
                              .arg(interval);
            break;
        }
        case Operation::ReadStatistics:
            ok = device->readStatistics();
            if (ok && (device->statistics->RecordCount != std::optional<qint64>(held)
                       || device->statistics->StartRecordTime != std::optional<QDateTime>(start)))
                failure = QStringLiteral("statistics read whole but not the logger's (%1 records for %2)")
                              .arg(device->statistics->RecordCount.value_or(-1))
                              .arg(held);
            countKnown = countKnown || ok;
            break;
        case Operation::ReadRecords: {
            ok = device->readData();
            const bool whole = device->readExtent == Device::ReadExtent::Whole;
            const DeviceDataRecordList &records = device->RecordList;
            if (whole && !ok)
                failure = QStringLiteral("a failed read says it is whole");
            else if (whole && records.size() != held)
                failure = QStringLiteral("whole with %1 of %2 records").arg(records.size()).arg(held);
            else if (!whole && device->readError().isEmpty())
                failure = QStringLiteral("a read cut short does not say why");
            for (qsizetype i = 0; failure.isEmpty() && i < records.size(); ++i) {
                if (i >= samples.size() || records[i].Temperature != tenths(samples[i].temperature)
                    || (model.hasHumidity && !device->isDoubleTemp()
                        && records[i].Humidity != tenths(samples[i].humidity)))
                    failure = QStringLiteral("record %1 of %2 is not the logger's (%3)")
                                  .arg(i)
                                  .arg(records.size())
                                  .arg(whole ? QStringLiteral("whole") : device->readError());
            }
            if (ok && !countKnown && failure.isEmpty() && held > 0)
                failure = QStringLiteral("a read without the record count succeeded");
            break;
        }
        case Operation::WriteSettings: {
            // The window writes only settings it has read: the frame's length follows them.
            if (!settingsKnown)
                continue;
            const int minutes = 1 + int(rng() % 59);
            device->config->Interval = minutes * 60;
            ok = device->writeSetting();
            const QByteArray image = logger.settingsImage();
            if (ok && (qint8(image[5]) != 0 || qint8(image[6]) != minutes || qint8(image[7]) != 0))
                failure = QStringLiteral("settings written but the logger holds others");
            break;
        }
        case Operation::Stop:
            ok = device->stopLogging();
            if (ok && !logger.isStopped())
                failure = QStringLiteral("stop acknowledged but the logger records");
            break;
        case Operation::SetClock:
            ok = device->syncDeviceClock();
            if (ok && !logger.clock())
                failure = QStringLiteral("clock acknowledged but never set");
            break;
        }
        const Clock::time_point ended = clock.now;
        if (failure.isEmpty() && !ok && operation != Operation::ReadRecords && device->lastError().isEmpty())
            failure = QStringLiteral("failed without a message");
        if (failure.isEmpty() && logger.framesWithCode(0x05).size() - settingsWritesBefore > 1)
            failure = QStringLiteral("the settings were written twice");
        if (failure.isEmpty() && logger.framesWithCode(0x08).size() - stopsBefore > 1)
            failure = QStringLiteral("the stop was sent twice");
        if (failure.isEmpty() && !wire.halfFrames.isEmpty())
            failure = QStringLiteral("a frame went out half");
        if (failure.isEmpty() && cancelledAt && ended - *cancelledAt > 1500ms)
            failure = QStringLiteral("ended %1 ms after the cancel")
                          .arg(std::chrono::duration_cast<std::chrono::milliseconds>(ended - *cancelledAt).count());
        // However the line behaves, an operation ends: a record read within the waits of all
        // its groups' tries, any other within a few exchanges'.
        const auto bound = operation == Operation::ReadRecords ? std::chrono::minutes(5 + held / 10)
                                                               : std::chrono::minutes(3);
        if (failure.isEmpty() && ended - began > bound)
            failure = QStringLiteral("took %1 s").arg(std::chrono::duration_cast<std::chrono::seconds>(ended - began).count());
        if (!failure.isEmpty())
            return where + QStringLiteral(": ") + failure;
        device->cancelReadData = false;
        cancelAt.reset();
    }
    return {};
}

unsigned environmentNumber(const char *name, unsigned fallback)
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace serialfaultschedule

using namespace serialfaultschedule;

// A search for the next misbehaving logger: every seed draws a logger, a schedule of faults
// (replies late up to well past every wait, several owed at once, duplicated, dropped, cut
// short, joined to the next, of another kind, junk and zero bytes, a line that never goes
// quiet, 0 to 1 s between replies, a cancel at any point) and a sequence of operations,
// played on one virtual clock. Every operation ends exact and whole, or failed with a
// message; nothing is written twice or half; settings shown are the logger's; a cancel ends
// it. CORVANE_SOAK_SEEDS and CORVANE_SOAK_FIRST_SEED choose the seeds (scripts run
// thousands); each failing seed is printed so that it can be replayed as a row below.
class TestSerialFaultSchedule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void seededSchedules();
    void replayedSeeds_data();
    void replayedSeeds();
};

void TestSerialFaultSchedule::seededSchedules()
{
    const unsigned count = environmentNumber("CORVANE_SOAK_SEEDS", 300);
    const unsigned first = environmentNumber("CORVANE_SOAK_FIRST_SEED", 1);
    int failing = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        const QString what = runSeed(seed);
        if (what.isEmpty())
            continue;
        ++failing;
        printf("FAILING SEED %u: %s\n", seed, qPrintable(what));
        fflush(stdout);
    }
    printf("serial fault schedule: %u seeds from %u, %d failing\n", count, first, failing);
    QCOMPARE(failing, 0);
}

void TestSerialFaultSchedule::replayedSeeds_data()
{
    QTest::addColumn<unsigned>("seed");
    // Seeds that found faults in earlier builds' serial transport: records, settings and
    // statistics not the logger's (28, 57, 60, 65), a reply sent twice taken for the next
    // group (181), a late group counted off for another (4437), a cut reply of another kind.
    // 12, 28 and 60 also fail where a reply is taken at any length from its kind's least on
    // (a statistics reply with a stale one joined to it reads as 1792 records).
    for (const unsigned seed : {12u, 28u, 57u, 60u, 65u, 181u, 2911u, 4437u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestSerialFaultSchedule::replayedSeeds()
{
    QFETCH(unsigned, seed);
    const QString what = runSeed(seed);
    QVERIFY2(what.isEmpty(), qPrintable(what));
}

CORVANE_TEST_GUILESS_MAIN(TestSerialFaultSchedule)
#include "tst_serialfaultschedule.moc"
