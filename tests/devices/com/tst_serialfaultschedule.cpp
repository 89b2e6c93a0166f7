#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/SerialLoggerFields.h"
#include "support/serial/SerialLoggerSimulator.h"
#include "support/serial/VirtualSerialLine.h"

#include <QTest>

#include <random>

using namespace std::chrono_literals;

// Named: the suites of a folder may be compiled together.
namespace serialfaultschedule {

using Clock = std::chrono::steady_clock;

// What the logger does, drawn from the seed: the form of its replies and its pace (both
// within the format), and, unless the seed draws none, faults per reply.
struct Schedule
{
    std::mt19937 rng;
    SerialLoggerSimulator::ReplyForm form = SerialLoggerSimulator::ReplyForm::Layout;
    std::chrono::milliseconds pacing{0};
    bool faultless = false;
    // Per reply, in percent.
    int dropPercent = 0, latePercent = 0, duplicatePercent = 0, againPercent = 0, cutPercent = 0, zerosPercent = 0,
        otherPercent = 0, junkPercent = 0;
    // A stretch of the line that never goes quiet, from the start of the run.
    std::chrono::milliseconds chatterFrom{0}, chatterFor{0};

    // Drawn apart from the rest (so that a seed of the schedule before them draws what it
    // drew then), unless the run replays a seed found before them: the bridge's pieces, a
    // logger later than its pace, samples that stay equal for whole groups.
    bool lineDrawn = false;
    BridgePieces pieces;
    std::chrono::milliseconds later{0};
    bool steady = false;
    std::mt19937 lineRng;

    explicit Schedule(unsigned seed, bool drawLine = true)
        : rng(seed)
        , lineRng(seed ^ 0x9e3779b9u)
    {
        if (drawLine) {
            lineDrawn = true;
            // Half the loggers sit behind a bridge that hands their replies on in pieces of
            // 1-64 bytes up to 50 ms apart, never slower than the slowest bridge seen (8 bytes
            // every 20 ms); one in four of those a latency timer's 62 bytes every 16 ms.
            if (lineRng() % 2 == 0) {
                if (lineRng() % 4 == 0) {
                    pieces = {62, std::chrono::milliseconds(16), std::chrono::milliseconds(0)};
                } else {
                    pieces.bytes = 1 + qsizetype(lineRng() % 64);
                    const unsigned most = unsigned(std::min<qsizetype>(50, pieces.bytes * 5 / 2));
                    pieces.every = std::chrono::milliseconds(lineRng() % (most + 1));
                    pieces.jitter = std::chrono::milliseconds(lineRng() % (most - unsigned(pieces.every.count()) + 1));
                }
            }
            // A third answer later than the pause: up to 1.9 s in all.
            if (lineRng() % 3 == 0)
                later = std::chrono::milliseconds(lineRng() % 901);
            // A third hold samples that stay equal for whole groups.
            steady = lineRng() % 3 == 0;
        }
        const auto pick = [&](int most) { return int(rng() % unsigned(most + 1)); };
        form = SerialLoggerSimulator::kReplyForms[rng() % std::size(SerialLoggerSimulator::kReplyForms)];
        pacing = std::chrono::milliseconds(pick(1000));
        // One seed in four draws no fault of the logger's at all.
        faultless = rng() % 4 == 0;
        if (faultless)
            return;
        dropPercent = pick(8);
        latePercent = pick(20);
        duplicatePercent = pick(6);
        againPercent = pick(8);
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
    ReplyFate next(const SerialLoggerSimulator &logger)
    {
        ReplyFate fate;
        if (faultless)
            return fate;
        fate.dropped = chance(dropPercent);
        if (chance(latePercent))
            // Up to well past every wait: the read timeout, the wait for an owed reply.
            fate.late = std::chrono::milliseconds(rng() % 15000);
        fate.duplicated = chance(duplicatePercent);
        // A logger answering in order that sends a reply once more, up to 3 s after it.
        if (chance(againPercent))
            fate.sentAgainAfter = std::chrono::milliseconds(rng() % 3001);
        // One change to a reply's bytes at most: a reply of another kind cut to the length
        // of a reply without a sum would be a well-formed frame of that kind.
        if (chance(cutPercent)) {
            fate.cutTo = qsizetype(rng() % 400);
        } else if (chance(zerosPercent)) {
            fate.zeros = true;
        } else if (chance(otherPercent)) {
            // Of another kind and another length: a reply of the same length and shape is
            // that kind's, as far as any reader can tell. A logger without additional
            // settings sends its settings reply in their place: it has no other.
            const QByteArray others[] = {QByteArray::fromHex("55a0"), QByteArray::fromHex("55aa"),
                                         QByteArray::fromHex("55ab00"), logger.formedReply(0x06),
                                         logger.loggerModel().additionalSettings ? logger.formedReply(0x0C)
                                                                                 : logger.formedReply(0x06)};
            fate.replacedBy = others[rng() % 5];
        }
        if (chance(junkPercent)) {
            const int count = 1 + int(rng() % 8);
            // Never the marker: a reply without a sum corrupted into a well-formed frame of
            // its kind is that kind's frame to any reader.
            for (int i = 0; i < count; ++i)
                fate.junkBefore.append(char(0x56 + rng() % 200));
        }
        return fate;
    }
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

// What the requests of an operation cost at the logger's own pace when nothing else is
// waited for: each its pause, or the time until the logger's reply was on the line when that
// was longer (a slow logger, or one still answering what was asked before), and how many
// requests went out.
struct Plain
{
    std::chrono::microseconds time{0};
    int requests = 0;
};

Plain plainSince(const VirtualSerialLine &line, std::chrono::steady_clock::time_point began)
{
    Plain plain;
    for (const VirtualSerialLine::Answer &answer : line.answers()) {
        if (answer.asked < began)
            continue;
        const std::chrono::microseconds pause = quint8(answer.frame[2]) == 0x02 ? 600ms : 500ms;
        plain.time += std::max<std::chrono::microseconds>(
                          pause, std::chrono::duration_cast<std::chrono::microseconds>(answer.until - answer.asked))
                      + 3ms;
        ++plain.requests;
    }
    return plain;
}

// One run: a logger of a model drawn from the seed, its form and schedule, a sequence of
// operations, each checked as it ends. Empty when every invariant held, else what broke.
QString runSeed(unsigned seed, bool drawLine = true)
{
    Schedule schedule(seed, drawLine);
    std::mt19937 &rng = schedule.rng;
    const QList<SerialLoggerSimulator::Model> &models = SerialLoggerSimulator::models();
    const SerialLoggerSimulator::Model model = models[qsizetype(rng() % unsigned(models.size()))];
    SerialLoggerSimulator logger(QLatin1StringView(model.className));
    logger.setReplyForm(schedule.form);
    QList<SerialLoggerSimulator::RawSample> samples;
    const int held = int(rng() % 700);
    for (int i = 0; i < held; ++i)
        samples.append({qint16(int(rng() % 600) - 200), qint16(100 + int(rng() % 800))});
    // A steady room: runs of equal samples, each a whole group or more long (a probe's
    // no-value among them).
    if (schedule.steady) {
        const qsizetype perGroup = model.countPerGroup;
        for (qsizetype at = 0; at < samples.size();) {
            const qsizetype run = perGroup * (1 + qsizetype(schedule.lineRng() % 3));
            const SerialLoggerSimulator::RawSample sample = schedule.lineRng() % 4 == 0
                                                                ? SerialLoggerSimulator::RawSample{8888, 8888}
                                                                : samples[at];
            for (qsizetype i = at; i < std::min(samples.size(), at + run); ++i)
                samples[i] = sample;
            at += run;
        }
    }
    logger.setSamples(samples);
    // Half the loggers with additional settings shorten their interval to 1 min after a
    // sample beyond a limit: their sample times need those settings.
    if (model.additionalSettings && rng() % 2 == 0)
        logger.setAdditionalBytes(7, QByteArray(1, char(19)));
    const QDateTime start(QDate(2024, 6, 1), QTime(8, 0));
    const bool trace = qEnvironmentVariableIsSet("CORVANE_SOAK_TRACE");

    VirtualClock clock;
    VirtualClockSleeper sleeper(clock);
    auto line = std::make_unique<VirtualSerialLine>(logger, clock);
    VirtualSerialLine &wire = *line;
    wire.pacing = schedule.pacing + schedule.later;
    wire.pieces = schedule.pieces;
    wire.pieceRng.seed(seed);
    wire.trace = trace;
    wire.fate = [&](const QByteArray &, const QByteArray &) { return schedule.next(logger); };
    if (schedule.chatterFor.count() > 0)
        wire.chatter(Clock::time_point{} + schedule.chatterFrom, schedule.chatterFor);
    const std::shared_ptr<ComDevice> device = ComDevice::initWithHandle(model.typeByte, std::move(line));
    if (!device)
        return QStringLiteral("no model for type %1").arg(model.typeByte);
    device->setSleeper(sleeper);
    const bool humidity = device->hasHumidity();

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
    // The settings the program holds are the logger's: read since the last write, or
    // written whole.
    bool settingsCurrent = false;
    // The additional settings came with the settings the program holds.
    bool additionalRead = false;
    // A settings write went out unacknowledged since the settings were last read: the next
    // write is refused (saying so) until they are read again.
    bool writeInDoubt = false;
    bool writeExcused = false;
    QList<Operation> operations = {Operation::ReadSettings, Operation::ReadStatistics};
    const int more = 2 + int(rng() % 5);
    for (int i = 0; i < more; ++i)
        operations.append(Operation(rng() % 6));

    for (qsizetype step = 0; step < operations.size(); ++step) {
        const Operation operation = operations[step];
        if (trace)
            printf("operation %lld: %d\n", qint64(step), int(operation));
        const QString where = QStringLiteral("operation %1 (%2) of %3, %4 replies%5%6%7%8")
                                  .arg(step)
                                  .arg(int(operation))
                                  .arg(model.className, SerialLoggerSimulator::formName(schedule.form),
                                       schedule.pieces.bytes > 0 ? QStringLiteral(" in pieces of %1 bytes every %2+%3 ms")
                                                                       .arg(schedule.pieces.bytes)
                                                                       .arg(schedule.pieces.every.count())
                                                                       .arg(schedule.pieces.jitter.count())
                                                                 : QString(),
                                       schedule.pacing + schedule.later > 0ms
                                           ? QStringLiteral(", %1 ms slow").arg((schedule.pacing + schedule.later).count())
                                           : QString(),
                                       schedule.steady ? QStringLiteral(", steady samples") : QString(),
                                       schedule.faultless ? QStringLiteral(", no fault") : QString());
        cancelAt.reset();
        cancelledAt.reset();
        if (rng() % 5 == 0)
            cancelAt = clock.now + std::chrono::milliseconds(rng() % 20000);
        const Clock::time_point began = clock.now;
        const QDateTime clockBefore = logger.loggerClock();
        // A logger still sending what was asked before takes up this operation after it.
        const Clock::time_point busyAtStart = std::max(began, wire.busyUntil());
        const qsizetype settingsWritesBefore = logger.framesWithCode(0x05).size();
        const qsizetype stopsBefore = logger.framesWithCode(0x08).size();
        bool ok = false;
        QString failure;
        // How many requests the operation makes without faults, for a logger that drew none.
        int requests = 0;
        bool paced = true;
        switch (operation) {
        case Operation::ReadSettings: {
            ok = device->readSetting();
            requests = model.additionalSettings ? 2 : 1;
            if (ok)
                additionalRead = device->settingsNotice().isEmpty();
            settingsKnown = settingsKnown || ok;
            writeInDoubt = writeInDoubt && !ok;
            settingsCurrent = ok || settingsCurrent;
            const DeviceConfig expected = SerialLoggerFields::loggerSettings(logger, humidity);
            if (ok) {
                const QStringList wrong = SerialLoggerFields::differences(SerialLoggerFields::settingsFields(*device->config, humidity, false),
                                                                          SerialLoggerFields::settingsFields(expected, humidity, false));
                if (!wrong.isEmpty())
                    failure = QStringLiteral("settings read whole but not the logger's: ") + wrong.join(u"; ");
                // The clock is the logger's as it ran: during the read, or (a reply sent again,
                // or late) while a reply may still come, never ahead of it.
                else if (!device->config->deviceTime || (schedule.faultless && *device->config->deviceTime < clockBefore)
                         || !SerialLoggerFields::clockRecent(*device->config, logger,
                                                             std::chrono::duration_cast<std::chrono::seconds>(clock.now - began) + 30s))
                    failure = QStringLiteral("settings read whole with the clock at %1, the logger's ran from %2 to %3")
                                  .arg(device->config->deviceTime ? device->config->deviceTime->toString(Qt::ISODate) : QStringLiteral("none"),
                                       clockBefore.toString(Qt::ISODate), logger.loggerClock().toString(Qt::ISODate));
            }
            if (ok && failure.isEmpty() && model.additionalSettings) {
                const QStringList wrong = SerialLoggerFields::differences(
                    SerialLoggerFields::additionalFields(*device->config), SerialLoggerFields::additionalFields(expected));
                if (device->settingsNotice().isEmpty() && !wrong.isEmpty())
                    failure = QStringLiteral("additional settings taken but not the logger's: ") + wrong.join(u"; ");
                else if (!device->settingsNotice().isEmpty() && schedule.faultless && !cancelledAt)
                    failure = QStringLiteral("the additional settings were not read: ") + device->settingsNotice();
            }
            break;
        }
        case Operation::ReadStatistics:
            ok = device->readStatistics();
            requests = 1;
            if (ok && (device->statistics->RecordCount != std::optional<qint64>(held)
                       || device->statistics->StartRecordTime != std::optional<QDateTime>(start)))
                failure = QStringLiteral("statistics read whole but not the logger's (%1 records for %2)")
                              .arg(device->statistics->RecordCount.value_or(-1))
                              .arg(held);
            countKnown = countKnown || ok;
            break;
        case Operation::ReadRecords: {
            // Sample times that follow the additional settings need them read first.
            const bool readsAdditional = model.additionalSettings && !additionalRead
                                         && device->config->Interval.value_or(0) > 60;
            ok = device->readData();
            const qint64 perGroup = device->getCountPerGroup();
            requests = int((held + perGroup - 1) / perGroup) + (readsAdditional ? 1 : 0);
            const bool whole = device->readExtent == Device::ReadExtent::Whole;
            const DeviceDataRecordList &records = device->RecordList;
            // The times the logger's settings give: its interval, 1 min after a sample beyond a
            // limit where it shortens it.
            const DeviceConfig settings = SerialLoggerFields::loggerSettings(logger, humidity);
            const qint64 interval = settings.Interval.value_or(0);
            const bool shortens = settings.IntervalShortened == 19 && interval > 60;
            QList<QDateTime> times;
            QDateTime at = start;
            for (const DeviceDataRecord &record : records) {
                times.append(at);
                const auto beyond = [](const std::optional<float> &value, const std::optional<double> &high,
                                       const std::optional<double> &low) {
                    return value && ((high && *value > float(*high)) || (low && *value < float(*low)));
                };
                const bool alarm = beyond(record.Temperature, settings.TempAlarmHigh1, settings.TempAlarmLow1)
                                   || (humidity && beyond(record.Humidity, settings.HumiAlarmHigh, settings.HumiAlarmLow));
                at = at.addSecs(shortens && alarm ? 60 : interval);
            }
            if (whole && !ok)
                failure = QStringLiteral("a failed read says it is whole");
            else if (whole && records.size() != held)
                failure = QStringLiteral("whole with %1 of %2 records").arg(records.size()).arg(held);
            else if (!whole && device->readError().isEmpty())
                failure = QStringLiteral("a read cut short does not say why");
            for (qsizetype i = 0; failure.isEmpty() && i < records.size(); ++i) {
                if (i >= samples.size() || records[i].Temperature != tenths(samples[i].temperature)
                    || (humidity && !device->isDoubleTemp() && records[i].Humidity != tenths(samples[i].humidity)))
                    failure = QStringLiteral("record %1 of %2 is not the logger's (%3)")
                                  .arg(i)
                                  .arg(records.size())
                                  .arg(whole ? QStringLiteral("whole") : device->readError());
                else if (settingsCurrent && records[i].date != std::optional<QDateTime>(times[i]))
                    failure = QStringLiteral("record %1 of %2 is dated %3, not %4")
                                  .arg(i)
                                  .arg(records.size())
                                  .arg(records[i].date ? records[i].date->toString(Qt::ISODate) : QStringLiteral("none"),
                                       times[i].toString(Qt::ISODate));
            }
            if (ok && !countKnown && failure.isEmpty() && held > 0)
                failure = QStringLiteral("a read without the record count succeeded");
            if (failure.isEmpty() && schedule.faultless && !cancelledAt && countKnown && !whole)
                failure = QStringLiteral("no fault, yet the read is not whole: ") + device->readError();
            break;
        }
        case Operation::WriteSettings: {
            // The window writes only settings it has read: the frame's length follows them.
            if (!settingsKnown)
                continue;
            paced = false;
            const DeviceConfig before = SerialLoggerFields::loggerSettings(logger, humidity);
            const DeviceConfig shown = *device->config;
            // The user sets the interval, now and then a limit and an additional field.
            DeviceConfig expected = before;
            const int minutes = 1 + int(rng() % 59);
            device->config->Interval = minutes * 60;
            expected.Interval = minutes * 60;
            if (rng() % 2 == 0) {
                const double limit = double(int(rng() % 400) - 100) / 10.0;
                device->config->TempAlarmHigh1 = limit;
                expected.TempAlarmHigh1 = limit;
            }
            const bool additionalSet = model.additionalSettings && rng() % 2 == 0;
            const qint64 warning = 1 + qint64(rng() % 10);
            if (additionalSet)
                device->config->WarningInterval = warning;
            ok = device->writeSetting();
            settingsCurrent = ok;
            additionalRead = additionalRead || ok;
            // A write that went out unacknowledged (cancelled) leaves the logger's settings
            // unknown until they are read again.
            writeExcused = writeInDoubt;
            writeInDoubt = !ok && (writeInDoubt || logger.framesWithCode(0x05).size() > settingsWritesBefore);
            // The fields the window could not show go back as the logger holds them, and the
            // user is told; otherwise the user's choice is written.
            if (additionalSet && device->settingsNotice().isEmpty())
                expected.WarningInterval = warning;
            const DeviceConfig after = SerialLoggerFields::loggerSettings(logger, humidity);
            const QStringList fieldsAfter = SerialLoggerFields::settingsFields(after, humidity, false)
                                            + SerialLoggerFields::additionalFields(after);
            const QStringList fieldsExpected = SerialLoggerFields::settingsFields(expected, humidity, false)
                                               + SerialLoggerFields::additionalFields(expected);
            const QStringList fieldsBefore = SerialLoggerFields::settingsFields(before, humidity, false)
                                             + SerialLoggerFields::additionalFields(before);
            if (ok) {
                const QStringList wrong = SerialLoggerFields::differences(fieldsAfter, fieldsExpected);
                if (!wrong.isEmpty())
                    failure = QStringLiteral("settings written, but the logger holds: ") + wrong.join(u"; ");
            } else {
                // A write that failed may have gone out or not, but never with other fields.
                for (qsizetype i = 0; failure.isEmpty() && i < fieldsAfter.size(); ++i) {
                    if (fieldsAfter[i] != fieldsBefore[i] && fieldsAfter[i] != fieldsExpected[i])
                        failure = QStringLiteral("a failed write left %1 (was %2)").arg(fieldsAfter[i], fieldsBefore[i]);
                }
                // As the window does: a refused write leaves the settings shown.
                *device->config = shown;
            }
            break;
        }
        case Operation::Stop:
            paced = false;
            ok = device->stopLogging();
            if (ok && !logger.isStopped())
                failure = QStringLiteral("stop acknowledged but the logger records");
            break;
        case Operation::SetClock:
            paced = false;
            ok = device->syncDeviceClock();
            if (ok && !logger.clock())
                failure = QStringLiteral("clock acknowledged but never set");
            break;
        }
        const Clock::time_point ended = clock.now;
        if (failure.isEmpty() && !ok && operation != Operation::ReadRecords && device->lastError().isEmpty())
            failure = QStringLiteral("failed without a message");
        // A logger that drew no fault is read and written whole; only a cancel, or a count
        // the cancel left unknown, excuses a failure.
        if (failure.isEmpty() && schedule.faultless && !cancelledAt && !ok
            && !(operation == Operation::ReadRecords && !countKnown)
            && !(operation == Operation::WriteSettings && writeExcused))
            failure = QStringLiteral("no fault, yet it failed: ") + device->lastError();
        if (failure.isEmpty() && schedule.faultless && !cancelledAt && paced && ok) {
            const Plain plain = plainSince(wire, began);
            const auto allowed = (plain.time * 6) / 5 + (busyAtStart - began) + 50ms;
            if (ended - began > allowed)
                failure = QStringLiteral("no fault, yet it took %1 ms, a plain one %2 ms")
                              .arg(std::chrono::duration_cast<std::chrono::milliseconds>(ended - began).count())
                              .arg(std::chrono::duration_cast<std::chrono::milliseconds>(plain.time).count());
            else if (plain.requests > requests)
                failure = QStringLiteral("no fault, yet it made %1 requests, a plain one %2").arg(plain.requests).arg(requests);
        }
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

// A search for the next misbehaving logger: every seed draws a logger, the form of its
// replies (the layout alone, with a sum or a zero behind it, padded to the format's area,
// without the humidity bytes), its pace (0 to 1 s), and, in three seeds of four, a schedule
// of faults (replies late up to well past every wait, several owed at once, sent twice,
// sent again up to 3 s later by a logger answering in order, dropped, cut short, joined to
// the next, of another kind, junk and zero bytes, a line that never goes quiet), with a
// cancel at any point and a sequence of operations, played on one virtual clock. A logger
// that drew no fault is read and written whole and exact (records, their times, settings
// and additional settings) at the pace of a plain read; one that drew faults is read exact
// or fails with a message, never whole with another's records; after a write the logger
// holds what the user set and every other field as it was; nothing is written twice or
// half; a cancel ends it. CORVANE_SOAK_SEEDS and CORVANE_SOAK_FIRST_SEED choose the seeds
// (scripts run thousands); each failing seed is printed so that it can be replayed below.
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
    int faultless = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        faultless += Schedule(seed).faultless ? 1 : 0;
        const QString what = runSeed(seed);
        if (what.isEmpty())
            continue;
        ++failing;
        printf("FAILING SEED %u: %s\n", seed, qPrintable(what));
        fflush(stdout);
    }
    printf("serial fault schedule: %u seeds from %u (%d without faults), %d failing\n", count, first, faultless,
           failing);
    QCOMPARE(failing, 0);
}

void TestSerialFaultSchedule::replayedSeeds_data()
{
    QTest::addColumn<unsigned>("seed");
    // Whether the seed draws the bridge's pieces, late loggers and steady samples: the seeds
    // found before the schedule drew them replay as they were found.
    QTest::addColumn<bool>("drawLine");
    // 29875: a talking line's byte inside a settings reply sent twice; 29422, 35981: a stale
    // group sent again with bytes in front of it, this request's reply coming late behind it;
    // 45309: a group's late reply and its copy taken for the next group's, 7 s after it;
    // 39464: a talking line's bytes behind a spoilt last group ending in a matching sum;
    // 2729: a statistics reply on a talking line, which has no sum to part its bytes by;
    // 54984: a late group and that group sent again, agreeing, taken for the last group;
    // 53908, 98111: a settings reply given up and its copy, or a copy alone behind an
    // unanswered stop, taken for the settings; 64862, 80355, 93693: a talking line's byte
    // inside a reply without a sum, or its bytes behind an acknowledgement making up the
    // additional settings; 91311: the front of a reply a cancel left unheard taken for
    // stray bytes, holding the next read for the owed wait; 134568: a reply a cancel left
    // unread and this request's right behind it, taken for a talking line.
    // 161123, 230122: a reply of another kind whose last byte is its sum taken for a record
    // group; 184448, 126837: a stop's acknowledgement sent again in front of a zeroed
    // statistics reply, taken for a negative record count; 201220: a read ending short
    // with records that were not the logger's; 149241: a slow logger's replies after a
    // Cancel taken one behind, the read twice as slow.
    for (const unsigned seed : {1u, 2729u, 29422u, 29875u, 35981u, 39464u, 45309u, 53908u, 54984u, 64862u, 80355u,
                                91311u, 93693u, 98111u, 134568u, 126837u, 149241u, 161123u, 184448u, 201220u, 230122u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false;
    // With the bridge's pieces, late loggers and steady samples drawn: 1323, a group's copy
    // 2.3 s into the next group's wait, its reply 14 s late, taken for that group; 2871,
    // replies given up as lost, each the same group, agreeing for the next group's; 7383,
    // 10242: a group's copy a pace and a half after the next request, taken as that group's
    // equal samples; 9755: a settings reply behind a cancelled acknowledgement, come after
    // the read timeout counted from the request; 12213: a group's copy 60 ms before the
    // logger's pace, taken for the next group's equal samples; 7212: a full group's copy
    // taken for a shorter last group. After a Cancel, at a plain read's pace: 3991, 7110, a
    // group reply still arriving in a bridge's pieces, its rest holding a 0x55, taken for
    // bytes nobody asked for; 3693, 6680, 7956, the reply a Cancel left owed, equal to the
    // group before it (steady samples), taken for that group's copy and waited for in vain;
    // 19526, likewise a cancelled write's acknowledgement, equal to the write's before it.
    // 23930: a group's copy at the logger's pace taken as the next group's equal samples, every
    // reply behind it one behind; 28413: a settings reply whose last piece came as a Cancel's
    // hearing ended, its area full, taken for one still arriving.
    // 14136: a logger 10 s behind with a queue of group 0's replies, two of which agreed and
    // were taken for group 1; 37441: a group's copy that came before the logger answered,
    // agreeing with the late reply for the last group; 38886: a failed read keeping 200
    // records taken from replies to earlier requests. 6107: a statistics reply a cancelled
    // read left to come, taken for a checkpoint's; 31688: a checkpoint passed on the reply of
    // one not heard before it, the others' replies then taken for forgotten; 78069: a group's
    // copy at the logger's pace taken for the next group's equal samples, the reply behind
    // it taken as a last group that may hold more; 130755: a group's copy whose bytes took 4 s
    // through a slow bridge, its start well within a copy's while, taken for no copy;
    // 263553: after a Cancel, a group's copy at the pace of the group left owed counted off as
    // that one (equal samples), the owed reply then taken for the next read's group 0.
    // 195371: a talking line that began inside an additional settings reply (its byte in the
    // reply's last field) and fell silent before the bound, its bytes behind the reply taken
    // for the logger's own. 380943: a settings reply sent again, its clock from before a
    // clock write the user cancelled, taken for the next settings read's while the write's
    // acknowledgement was still to come in front of it. 98164, 128521, 488202: a group of
    // varying samples sent again just as the logger would have answered the next request,
    // whose reply it lost, taken on a clean line as that group's equal samples. 410148: a late
    // reply of another kind sent twice (55 AB 00, whose bytes add nothing to a sum), ended in
    // front of the group asked again and taken with it as one longer last group. 463387: a
    // late statistics reply counted off, then its copy taken as the reply to the checkpoint
    // that followed it. 508139: a group reply refused for a talking line's bytes inside it,
    // neither owed nor remembered, its copy 0.7 s into the next read's first request taken
    // for group 0. 114314: after a settings write (the statistics reply no longer at hand),
    // the additional settings sent in a group's place, their zero count read as statistics
    // the logger could give, passing a checkpoint while the frame was still arriving.
    // 648228, 1006784: a group whole in hand when the read was cancelled, never remembered,
    // its copy then taken for the next read's group 0; 955476: after a Cancel during a
    // checkpoint, a group's late reply, come before the checkpoint's still owed, taken out of
    // turn for the next read's group 0.
    // With no fault drawn, slower than a plain read: 40788, the pace measured from an
    // acknowledgement counted off at the end of a pause's slice, up to a slice low, so that an
    // equal group at the true pace looked late; 30341, an acknowledgement a cancelled write left
    // owed, come at the logger's pace in the next request's pause, taken for a copy; 215902, a
    // full group of steady samples whose front equals the last group read before, taken for
    // that one sent again; 243672, a group a Cancel left arriving in the read's first
    // exchange, before the read knew the pace, taken for a copy of the same group read before;
    // 150193, 238139, a Cancel while a group arrived in pieces, its last piece come as the
    // Cancel's hearing ended, taken for one still arriving: the next operation waited for the
    // line to settle. 53861: a group's copy, come at once after the next request, taken for
    // that group's equal samples while the pace was known only from a reply counted off in a
    // slice (a measure of the pace that was no check of an early reply at all). 97713: a read
    // cancelled in its first pause after an owed acknowledgement came in it, its own group then
    // taken for bytes nobody asked for, and the settings after it asked three times. 318365:
    // a padded settings reply a Cancel left owed, counted off in front of a group once its
    // layout had come, the pace counted from there rather than from its padding's end: 300 ms
    // long, so that the next group at the true pace looked early and was asked again.
    // 651124, 744129: a short last group of steady samples behind a bridge's 62-byte pieces,
    // handed on as it ended while each whole group waited for its first piece to fill, seen a
    // slice early and taken for a sign of replies one behind: the read listened a pace for more.
    // A read cancelled keeping a group's copy taken at the logger's pace for the next group's
    // equal samples: 334168, cancelled before any reply came behind it; 434760, the next group's
    // tries unanswered, then the held-back group come late and taken for it.
    // 900088: a Cancel while a group arrived in a bridge's pieces past the time its front was
    // due, the rest then come at the logger's pace taken as late: the next read held the line
    // suspect and asked every group twice.
    // A read ending early keeping groups taken in doubt: 572508, cancelled keeping the reply a
    // cancelled read left to come (taken unconfirmed while a reply was owed) and the late
    // group behind it; 695341, failing keeping a group whose two agreeing replies both
    // answered the last read's unanswered requests, the first come early.
    // 595011, 806718: an additional settings reply come whole in one piece, a Cancel landing
    // on it, judged early against a settings reply's pace measured through a bridge's pieces
    // and taken for no answer: the next read waited out a reply that had come.
    // 1179414: a statistics reply a Cancel left owed, its trailing sum 55 taken for the next
    // frame's marker and counted as a copy, so that the settings read asked until three
    // replies agreed; their trailing sums ran with the clock, and four differed.
    // 1073272, 1209578: steady samples from a logger answering 546 ms after a request, its pace
    // measured exactly from a settings reply; each group, seen only at the end of the pause's
    // 60 ms last slice, was judged late by that slice alone and every equal group asked again.
    // 1245296: a Cancel that found a group's first piece before the read had looked at it, the
    // group owed as begun at the pause's end rather than when it came; coming at the logger's
    // pace it looked early, equal to the groups before it, and was counted as a copy: the next
    // read held the line suspect and asked every group twice.
    // 1854582: steady runs of samples, a group's copy at the logger's pace taken for the next
    // group's equal samples; the replies one behind it agreed with what was taken but one, and
    // the last group's request, answered by a whole group, was asked again and its own reply
    // taken: that whole group, the frame nobody asked for, was never counted as one, and the
    // group taken one behind stayed (Whole with another group's records).
    // 2101992: a settings reply cut to 41 bytes and sent again, each piece whole as the
    // additional settings and byte for byte the settings' front: two agreed, and were taken for
    // the additional settings.
    // 1799484, 2226913, 2280226: a reply without a sum whose bytes add up to the marker, left unread by
    // a Cancel and counted off; the next reply's marker, come alone in that reply's time, was
    // taken for its trailing sum, and that reply refused until the read gave up.
    // 3135001, 3558907, 3705194, 4982772: settings replies given up as lost, come many seconds
    // late one behind another (some sent again) after a stop or a clock write that went astray,
    // agreeing with each other in all the logger stores: taken whole, with the old state or
    // clock. 3395473, 4267066, 4412771: a checkpoint of a kind whose replies were all still to
    // come, passed on an earlier request's reply: the replies behind it were taken one behind.
    // 4613764 (no fault): a settings reply a Cancel left unread, counted off before its last
    // piece came, its trailing sum a marker at that piece's end taken for a frame nobody asked
    // for: the statistics read after it asked three times. 4927741: a user-information
    // acknowledgement sent twice in place of a one-record group, whole as that group with a
    // matching sum, taken on a clean line.
    for (const unsigned seed : {1323u, 2871u, 3693u, 3991u, 6107u, 6680u, 7110u, 7212u, 7383u, 7956u, 9755u, 10242u,
                                12213u, 14136u, 19526u, 23930u, 28413u, 30341u, 31688u, 37441u, 38886u, 40788u, 53861u,
                                78069u, 97713u, 130755u, 150193u, 195371u, 215902u, 238139u, 243672u, 263553u, 318365u,
                                334168u, 380943u, 434760u, 98164u, 128521u, 410148u, 488202u, 463387u, 508139u,
                                114314u, 651124u, 744129u, 900088u, 648228u, 955476u, 1006784u, 572508u, 695341u, 595011u, 806718u,
                                1179414u, 1073272u, 1209578u, 1245296u, 1854582u, 2101992u,
                                1799484u, 2226913u, 2280226u, 3135001u, 3395473u, 3558907u, 3705194u,
                                4267066u, 4412771u, 4613764u, 4982772u, 4927741u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1, line drawn").arg(seed))) << seed << true;
}

void TestSerialFaultSchedule::replayedSeeds()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, drawLine);
    const QString what = runSeed(seed, drawLine);
    QVERIFY2(what.isEmpty(), qPrintable(what));
}

CORVANE_TEST_GUILESS_MAIN(TestSerialFaultSchedule)
#include "tst_serialfaultschedule.moc"
