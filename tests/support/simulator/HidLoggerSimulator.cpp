/*
 * Plays the logger's end of the HID link in simulated time, so a test sees delays and timeouts
 * without real waiting. write() checks a frame, counts it, picks any planned or scheduled fault
 * and lets answer() act on the logger image and queue a timestamped report. The same call then
 * alters, delays, repeats or removes what was just queued, before read() can see it. read() takes
 * the front of that queue and moves the clock to the report's time, or to the deadline when
 * nothing is ready. Both need a successful open() first, and both fail once a pulled cable has
 * marked the logger unplugged.
 */
#include "support/simulator/HidLoggerSimulator.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr int ReportSize = 64;
// A reply spends 11 bytes on its header and one on its checksum, which leaves 64 - 12 = 52 for the
// payload.
constexpr int MaxPayload = 52;

// Reads a big-endian 16-bit field; bytes 0x01 0x90 give 400. The quint8 casts stop a signed char
// from spreading its sign bit into the result. The caller must make sure that at + 1 lies inside
// the array.
quint16 be16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

// The checksum is the sum of the first `length` bytes modulo 256. Callers pass the frame length
// less one, because the checksum's own byte is left out.
quint8 sumOf(const QByteArray &bytes, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += quint8(bytes[i]);
    return quint8(sum);
}

// A reply frame in a whole report: the request's command, sub-command and address echoed,
// the count, the payload and the checksum.
QByteArray makeReply(const QByteArray &request, quint16 count, const QByteArray &payload)
{
    // The report has its full 64 bytes from the start, so whatever follows the frame is zero and
    // byte 6 stays zero too.
    QByteArray report(ReportSize, '\0');
    // An empty payload gives length 12 with the checksum at index 11; a full one of 52 bytes gives
    // 64 with the checksum at index 63.
    const int length = 12 + int(payload.size());
    report[0] = char(0x33);
    report[1] = char(0xCC);
    report[2] = char(length >> 8);
    report[3] = char(length);
    report[4] = request[4];
    report[5] = request[5];
    // A short request carries no address to echo, so the reply gets zeros there instead of a read
    // past the request's end.
    report[7] = request.size() > 8 ? request[7] : '\0';
    report[8] = request.size() > 8 ? request[8] : '\0';
    // The count is passed apart from the payload because its unit varies: bytes for block reads,
    // records for record reads, and bytes taken for a settings write, whose reply has no payload.
    report[9] = char(count >> 8);
    report[10] = char(count);
    report.replace(11, payload.size(), payload);
    // This must come last, since the sum covers the header and payload written above.
    report[length - 1] = char(sumOf(report, length - 1));
    return report;
}

} // namespace

HidLoggerSimulator::HidLoggerSimulator(UsbLoggerImage image)
    : m_image(std::move(image))
{
}

// Occurrences are counted over the simulator's life and across all sub-commands of the command,
// not from this call. An entry is never removed; it simply stops matching once the count has
// passed it.
void HidLoggerSimulator::injectFault(Fault fault, quint8 command, int occurrence)
{
    m_faults.append({fault, command, occurrence});
}

void HidLoggerSimulator::delayReplyOf(quint8 command, int occurrence, SimulatedClock::Duration extra)
{
    m_delays.append({command, occurrence, extra});
}

void HidLoggerSimulator::repeatReplyOf(quint8 command, int occurrence, SimulatedClock::Duration after)
{
    m_repeats.append({command, occurrence, after});
}

// Counts well-formed frames only, and works even when frames are not being kept. A negative
// sub-command adds up the command's entries: key 0x1103 shifted right by 8 gives command 0x11.
int HidLoggerSimulator::framesOf(quint8 command, int subCommand) const
{
    if (subCommand >= 0)
        return m_countPerCommand.value(quint16(command << 8 | subCommand));
    int total = 0;
    for (auto it = m_countPerCommand.constBegin(); it != m_countPerCommand.constEnd(); ++it) {
        if ((it.key() >> 8) == command)
            total += it.value();
    }
    return total;
}

// Searches the kept frames, so it finds nothing from a time when keeping was off. Unlike
// framesOf(), it can also return frames that were rejected as malformed; the size test guards the
// two header bytes it reads.
QList<HidLoggerSimulator::Frame> HidLoggerSimulator::framesOfCommand(quint8 command, int subCommand) const
{
    QList<Frame> selected;
    for (const Frame &frame : m_frames) {
        if (frame.bytes.size() > 5 && quint8(frame.bytes[4]) == command
            && (subCommand < 0 || quint8(frame.bytes[5]) == subCommand))
            selected.append(frame);
    }
    return selected;
}

TransportStatus HidLoggerSimulator::open(const QString &path)
{
    // The path is stored before the attempt, so path() and later messages name it even if opening
    // fails. Queued reports, counters and the clock are left as they were.
    m_path = path;
    if (m_openError)
        return TransportStatus::ioError(QStringLiteral("cannot open %1").arg(path), m_openError);
    m_open = true;
    return TransportStatus::ok();
}

TransportStatus HidLoggerSimulator::gone() const
{
    return TransportStatus::closed(QStringLiteral("%1 was unplugged").arg(m_path));
}

// Advances the command's count as well as looking up a fault, so it must run exactly once per
// accepted frame. The first frame is occurrence 0, and if several faults are planned for one
// occurrence, the earliest added wins.
std::optional<HidLoggerSimulator::Fault> HidLoggerSimulator::faultFor(quint8 command)
{
    const int occurrence = m_seenPerCommand[command]++;
    for (const PlannedFault &planned : std::as_const(m_faults)) {
        if (planned.command == command && planned.occurrence == occurrence)
            return planned.fault;
    }
    return std::nullopt;
}

TransportStatus HidLoggerSimulator::write(QByteArrayView bytes, qsizetype *written)
{
    if (written)
        *written = 0;
    if (!m_open)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    if (m_unplugged)
        return gone();
    // A refused write is not counted as a frame and does not use up an occurrence, so planned
    // faults still hit the frame they were meant for when the program tries again.
    if (m_failingWrites > 0) {
        --m_failingWrites;
        return TransportStatus::ioError(QStringLiteral("%1 refused the report").arg(m_path), EIO);
    }
    const QByteArray request = bytes.toByteArray();
    ++m_frameCount;
    if (m_keepFrames)
        m_frames.append({request, m_clock.now()});
    // From here the write counts as delivered: a malformed frame also returns ok, and the program
    // notices it only through the missing reply.
    if (written)
        *written = request.size();

    // The logger ignores what is not a whole frame with a good checksum.
    const int length = request.size() >= 4 ? be16(request, 2) : 0;
    // The order of these tests matters: the sizes are settled before the checksum is read at
    // length - 1. Bytes after the frame's stated length are allowed and ignored.
    if (request.size() < 8 || quint8(request[0]) != 0x33 || quint8(request[1]) != 0xCC || length < 8
        || length > ReportSize || length > request.size() || sumOf(request, length - 1) != quint8(request[length - 1])) {
        ++m_malformed;
        return TransportStatus::ok();
    }
    const quint8 command = quint8(request[4]);
    ++m_countPerCommand[quint16(command << 8 | quint8(request[5]))];
    // The observer runs before the faults are looked up, so a fault it injects can still apply to
    // this very frame.
    if (m_frameObserver)
        m_frameObserver(request);
    // Read before faultFor() advances the count, so delays and repeats below number the frame just
    // as faults do.
    const int occurrence = m_seenPerCommand.value(command);
    std::optional<Fault> fault = faultFor(command);
    // A fault planned by the test takes precedence, and then no random number is drawn for this
    // firmware end.
    if (!fault && m_schedule && command == 0x11 && quint8(request[5]) == 0x03)
        fault = scheduledEndFault(request);
    // The request is dropped before answer() runs, so it changes nothing in the image. The write
    // itself succeeds; the next read or write reports the unplugging.
    if (fault == Fault::CablePulled) {
        m_unplugged = true;
        return TransportStatus::ok();
    }
    // Marks where this request's reports begin. Older reports may still be waiting and must not be
    // altered, and a size still equal to this means the request got no reply.
    const std::size_t before = m_reports.size();
    answer(request);
    const bool endOfImage = command == 0x11 && quint8(request[5]) == 0x03;
    // An end it answers, or one it takes without a word, installs an image that came whole.
    const bool takesImage = fault == Fault::TakesSilently || (fault != Fault::NoAnswer && m_reports.size() > before);
    // Without an announced size, or with a byte count that differs from it, the previous firmware
    // stays installed. This is decided before silent faults remove the reply, because takesImage
    // relies on that reply having been queued.
    if (endOfImage && takesImage && m_firmwareSize && quint32(m_firmware.size()) == *m_firmwareSize)
        m_installedFirmware = m_firmware;
    if (fault == Fault::NoAnswer || fault == Fault::TakesSilently) {
        // It stays silent.
        while (m_reports.size() > before)
            m_reports.pop_back();
    } else if (fault && m_reports.size() > before) {
        alterLastReport(*fault);
    }
    // Delays move the last report only, so after a StaleReport fault it is the second copy that
    // comes later.
    for (const PlannedDelay &delay : std::as_const(m_delays)) {
        if (delay.command == command && delay.occurrence == occurrence && m_reports.size() > before)
            m_reports.back().readyAt += delay.extra;
    }
    // Runs after the delays, so the repeat is timed from the delayed reply: one ready at 300 ms
    // and repeated 200 ms after it comes again at 500 ms.
    for (const PlannedDelay &repeat : std::as_const(m_repeats)) {
        if (repeat.command == command && repeat.occurrence == occurrence && m_reports.size() > before)
            m_reports.push_back({m_reports.back().bytes, m_reports.back().readyAt + repeat.extra});
    }
    if (m_schedule && m_reports.size() > before)
        applySchedule(before, request);
    // A logger answers in turn: no report is ready before the one ahead of it.
    for (std::size_t i = std::max<std::size_t>(before, 1); i < m_reports.size(); ++i)
        m_reports[i].readyAt = std::max(m_reports[i].readyAt, m_reports[i - 1].readyAt);
    return TransportStatus::ok();
}

void HidLoggerSimulator::answer(const QByteArray &request)
{
    const quint8 command = quint8(request[4]);
    const quint8 sub = quint8(request[5]);
    switch (command) {
    case 0x03:
        m_reports.push_back({blockReply(request, m_image.settings), m_clock.now() + m_replyDelay});
        return;
    case 0x05:
        m_reports.push_back({blockReply(request, m_image.statistics), m_clock.now() + m_replyDelay});
        return;
    case 0x01:
        m_reports.push_back({recordReply(request), m_clock.now() + m_replyDelay});
        return;
    case 0x04:
        m_reports.push_back({settingsWriteReply(request), m_clock.now() + m_replyDelay});
        return;
    case 0xC0:
        if (sub == 0x02) {
            // Only staged pieces change the settings and clear the recording; a commit with
            // nothing staged is still counted and answered.
            if (!m_staged.isEmpty()) {
                m_image.settings = m_staged;
                m_image.clearRecording();
            }
            m_staged.clear();
            ++m_commits;
        } else if (sub == 0x03) {
            m_stopped = true;
        }
        m_reports.push_back({makeReply(request, 0, {}), m_clock.now() + m_replyDelay});
        return;
    case 0x11:
        takeFirmwareFrame(request);
        return;
    default:
        return;
    }
}

// Address and count are in bytes. For a block of 100 bytes, a request for 52 at address 96 returns
// 4; an address past the end makes the remainder negative, which the clamp turns into an empty
// reply with count 0.
QByteArray HidLoggerSimulator::blockReply(const QByteArray &request, const QByteArray &block) const
{
    const int address = be16(request, 7);
    const int wanted = be16(request, 9);
    const int n = std::clamp(std::min<int>({wanted, MaxPayload, int(block.size()) - address}), 0, MaxPayload);
    return makeReply(request, quint16(n), block.mid(address, n));
}

QByteArray HidLoggerSimulator::recordReply(const QByteArray &request) const
{
    // The logger knows nothing of addresses beyond 16 bits: what it is sent is all it gets.
    const qsizetype address = be16(request, 7);
    const int wanted = be16(request, 9);
    // Sub-command 0x01 reads the form that includes the pre-shadow samples, which changes both the
    // number of records and what an address refers to.
    const bool withPreShadow = quint8(request[5]) == 0x01;
    const int size = m_image.recordSize();
    const qsizetype available = m_image.recordCount(withPreShadow) - address;
    // Address and count are in records here, and only whole records are sent: with 8-byte records
    // at most 52 / 8 = 6 fit, filling 48 bytes. An address past the last record gives count 0.
    const int n = int(std::clamp<qsizetype>(std::min<qsizetype>({qsizetype(wanted), MaxPayload / size, available}), 0,
                                            MaxPayload / size));
    QByteArray payload;
    payload.reserve(n * size);
    for (int i = 0; i < n; ++i)
        payload.append(m_image.record(address + i, withPreShadow));
    return makeReply(request, quint16(n), payload);
}

QByteArray HidLoggerSimulator::settingsWriteReply(const QByteArray &request)
{
    // A negative limit means none. With a limit of 2 the first two pieces are taken and the third
    // gets count 0; the piece count is not reset by a commit.
    if (m_settingsPiecesTaken >= 0 && m_settingsPieces >= m_settingsPiecesTaken)
        return makeReply(request, 0, {});
    const int address = be16(request, 7);
    // The frame's length less its 12 bytes of overhead caps the declared count, so the copy cannot
    // reach into the checksum or beyond.
    const int count = std::min<int>(be16(request, 9), be16(request, 2) - 12);
    // Staging starts from a copy of the current settings, so bytes that no piece overwrites keep
    // their values on commit.
    if (m_staged.isEmpty())
        m_staged = m_image.settings;
    // The bounds test keeps the staged block at its original size, as replacing past its end would
    // lengthen it.
    if (address >= 0 && count > 0 && address + count <= m_staged.size())
        m_staged.replace(address, count, request.mid(11, count));
    ++m_settingsPieces;
    // The piece is taken; the answer echoes the request's header without its data.
    return makeReply(request, quint16(count), {});
}

void HidLoggerSimulator::takeFirmwareFrame(const QByteArray &request)
{
    const quint8 sub = quint8(request[5]);
    if (sub == 0x01 && request.size() >= 20) {
        // Each 32-bit value arrives as two big-endian halves: 0x0001 and 0x0400 make 0x00010400,
        // or 66560. A new announcement also discards what an earlier transfer had collected.
        m_firmwareSize = quint32(be16(request, 11)) << 16 | be16(request, 13);
        m_firmwareWord = quint32(be16(request, 15)) << 16 | be16(request, 17);
        m_firmware.clear();
    } else if (sub == 0x02) {
        const int chunk = be16(request, 11);
        const int n = be16(request, 13);
        // Chunks must come in order and say consistently what they carry.
        if (be16(request, 9) != n + 4 || be16(request, 2) != n + 16 || chunk * 48 != m_firmware.size()) {
            ++m_malformed;
            return;
        }
        m_firmware.append(request.mid(15, n));
    } else if (sub == 0x03) {
        // Whether the image is complete is not judged here; write() compares the sizes and
        // installs it once this reply is queued.
        ++m_firmwareEnds;
        m_reports.push_back({makeReply(request, 0, {}), m_clock.now() + m_replyDelay});
    }
}

// Reseeding and restarting the reply number make a run repeatable: the same seed, rates and
// requests lead to the same draws.
void HidLoggerSimulator::setSchedule(const Schedule &schedule)
{
    m_schedule = schedule;
    m_scheduledReplies = 0;
    m_random.seed(schedule.seed);
    m_scheduleLog.clear();
}

std::optional<HidLoggerSimulator::Fault> HidLoggerSimulator::scheduledEndFault(const QByteArray &request)
{
    // One draw decides between three outcomes. With silentEnd 0.25 and refusedEnd 0.25, a draw of
    // 0.1 is taken silently, 0.4 is refused and 0.5 or more is answered normally.
    const double fate = draw();
    if (fate >= m_schedule->silentEnd + m_schedule->refusedEnd)
        return std::nullopt;
    const bool silent = fate < m_schedule->silentEnd;
    m_scheduleLog.append(QStringLiteral("%1/%2:%3").arg(quint8(request[4]), 2, 16, QLatin1Char('0'))
                             .arg(quint8(request[5]))
                             .arg(silent ? QStringLiteral("restarted") : QStringLiteral("refused")));
    // Both leave the program without a reply; they differ in that write() installs a complete
    // image for TakesSilently but not for NoAnswer.
    return silent ? Fault::TakesSilently : Fault::NoAnswer;
}

void HidLoggerSimulator::applySchedule(std::size_t first, const QByteArray &request)
{
    const Schedule &plan = *m_schedule;
    // Draws a duration from 0 to `most` inclusive; a negative maximum is raised to 0 because the
    // distribution needs an ordered range.
    const auto upTo = [&](SimulatedClock::Duration most) {
        return SimulatedClock::Duration(
            std::uniform_int_distribution<long long>(0, std::max<long long>(most.count(), 0))(m_random));
    };
    const QString what = QStringLiteral("%1/%2@%3").arg(quint8(request[4]), 2, 16, QLatin1Char('0'))
                             .arg(quint8(request[5]))
                             .arg(request.size() > 8 ? be16(request, 7) : 0);
    // The new reports are taken off the queue and put back one by one, so that extra reports can
    // be slipped in before or after each. The order of the draws below is part of what a seed
    // means: moving one changes the outcome of existing seeds.
    std::deque<Report> produced(m_reports.begin() + qsizetype(first), m_reports.end());
    m_reports.erase(m_reports.begin() + qsizetype(first), m_reports.end());
    for (Report report : produced) {
        report.readyAt += upTo(plan.maxPace);
        if (plan.padding != Schedule::Padding::Zeros) {
            // Filling starts after the frame's stated length, so the checksum still holds.
            for (int i = be16(report.bytes, 2); i < report.bytes.size(); ++i)
                report.bytes[i] = plan.padding == Schedule::Padding::Ones ? char(0xFF) : char(m_random() & 0xFF);
        }
        // Extra reports placed ahead use this time, taken before any lateness is added, so they
        // can arrive while the real reply is still pending.
        const SimulatedClock::Duration at = report.readyAt;
        const auto note = [&](const char *fault) { m_scheduleLog.append(QStringLiteral("%1:%2").arg(what, QLatin1String(fault))); };
        if (draw() < plan.junk) {
            QByteArray junk(int(std::uniform_int_distribution<int>(1, ReportSize)(m_random)), '\0');
            for (char &c : junk)
                c = char(m_random() & 0xFF);
            m_reports.push_back({junk, at});
            note("junk");
        }
        if (draw() < plan.zeros) {
            m_reports.push_back({QByteArray(ReportSize, '\0'), at});
            note("zeros");
        }
        if (draw() < plan.otherKind) {
            QByteArray other = request;
            // One header field is changed and makeReply() computes a fresh checksum, so the frame
            // is well formed and can be told apart only by comparing it with the request.
            switch (m_random() % 3) {
            case 0:
                other[5] = char(quint8(other[5]) ^ 0x01); // another sub-command
                break;
            case 1:
                other[4] = char(quint8(other[4]) == 0x03 ? 0x05 : 0x03); // another command
                break;
            default:
                if (other.size() > 8) // another address
                    other[8] = char(quint8(other[8]) + 1 + m_random() % 200);
                else
                    other[5] = char(0x02);
                break;
            }
            m_reports.push_back({makeReply(other, 0, {}), at});
            note("other");
        }
        if (draw() < plan.late) {
            report.readyAt += upTo(plan.maxLate);
            note("late");
        }
        // The draw comes last in the condition, so it is made only for firmware ends and leaves
        // the random sequence of other requests alone.
        if (quint8(request[4]) == 0x11 && quint8(request[5]) == 0x03 && draw() < plan.lateEnd) {
            report.readyAt += upTo(plan.maxLate);
            note("late");
        }
        // Replies are numbered here, before dropping, so a dropped one uses up a number while
        // inserted junk does not. The default of -1 matches none.
        if (m_scheduledReplies++ == plan.lateOnceAt) {
            report.readyAt += plan.lateOnceBy;
            note("late");
        }
        if (draw() < plan.dropped) {
            note("dropped");
            // Only the real reply is lost; junk, zeros or another reply queued ahead of it are
            // still delivered.
            continue;
        }
        const int length = be16(report.bytes, 2);
        // Cutting leaves 1 to length - 1 bytes, so a 12-byte frame keeps at most 11 and at least
        // loses its checksum.
        if (draw() < plan.cutShort && length > 1) {
            report.bytes.truncate(std::uniform_int_distribution<int>(1, length - 1)(m_random));
            note("cut");
        } else if (draw() < plan.joined && length + 2 <= report.bytes.size()) {
            const QByteArray next = makeReply(request, 0, {});
            report.bytes.replace(length, report.bytes.size() - length, next.left(report.bytes.size() - length));
            note("joined");
        }
        m_reports.push_back(report);
        if (draw() < plan.duplicated) {
            m_reports.push_back(report);
            note("duplicated");
        }
        // Copies the report as it now stands, so a cut or joined one is sent again in that same
        // form.
        if (draw() < plan.again) {
            m_reports.push_back({report.bytes, report.readyAt + upTo(plan.maxAgain)});
            note("again");
        }
    }
}

// Needs a report from the current request at the back of the queue, which write() checks before
// calling.
void HidLoggerSimulator::alterLastReport(Fault fault)
{
    Report &last = m_reports.back();
    QByteArray &report = last.bytes;
    const int length = be16(report, 2);
    switch (fault) {
    case Fault::BadChecksum:
        report[length - 1] = char(quint8(report[length - 1]) + 1);
        break;
    case Fault::LengthZero:
        // The checksum is left as it was in both length faults, since the stated length no longer
        // says where it lies.
        report[2] = report[3] = '\0';
        break;
    case Fault::LengthOver64:
        report[2] = '\0';
        report[3] = char(ReportSize + 1);
        break;
    case Fault::OversizeCount:
        report[9] = '\0';
        report[10] = char(0xFF);
        // The checksum is made right again so that only the count of 255 is wrong, and a reader
        // that checks just the sum would accept the frame.
        report[length - 1] = char(sumOf(report, length - 1));
        break;
    case Fault::StaleReport:
        m_reports.push_back(last);
        break;
    case Fault::CountZero:
        // Rebuilds the reply as an empty frame of length 12, with old payload bytes cleared and
        // the checksum at index 11. The explicit size of 2 is needed because the literal starts
        // with a zero byte, which would otherwise end it.
        report.replace(2, 2, QByteArray("\x00\x0C", 2));
        report[9] = report[10] = '\0';
        report.replace(11, ReportSize - 11, QByteArray(ReportSize - 11, '\0'));
        report[11] = char(sumOf(report, 11));
        break;
    case Fault::NoAnswer:
    case Fault::TakesSilently:
    case Fault::CablePulled:
        break;
    }
}

TransportStatus HidLoggerSimulator::read(std::span<std::uint8_t> buffer, qsizetype &received,
                                         std::chrono::milliseconds timeout)
{
    ++m_reads;
    received = 0;
    // Called before the state checks, so a close() made by the observer already takes effect in
    // this read.
    if (m_readObserver)
        m_readObserver();
    if (!m_open)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    if (m_unplugged)
        return gone();
    const auto deadline = m_clock.now() + std::chrono::duration_cast<SimulatedClock::Duration>(timeout);
    // A report that comes too late stays queued. One ready at 120 ms, read at 0 with a 100 ms
    // timeout, times out with the clock at 100; a second such read receives it at 120.
    if (m_reports.empty() || m_reports.front().readyAt > deadline) {
        m_clock.advanceTo(deadline);
        return TransportStatus::timeout(QStringLiteral("%1 did not answer within %2 ms").arg(m_path).arg(timeout.count()));
    }
    const Report report = std::move(m_reports.front());
    m_reports.pop_front();
    m_clock.advanceTo(report.readyAt);
    // A smaller buffer gets only the start of the report; the rest is lost, because the report has
    // already left the queue.
    const qsizetype n = std::min<qsizetype>(report.bytes.size(), qsizetype(buffer.size()));
    std::copy_n(reinterpret_cast<const std::uint8_t *>(report.bytes.constData()), n, buffer.begin());
    received = n;
    ++m_reportsSent;
    m_lastReportAt = m_clock.now();
    return TransportStatus::ok();
}

TransportStatus HidLoggerSimulator::drain()
{
    if (!m_open)
        return TransportStatus::closed(QStringLiteral("%1 is not open").arg(m_path));
    if (m_unplugged)
        return gone();
    // Drops only what is ready by now and does not move the clock, so a delayed reply survives a
    // drain and can still turn up in a later read.
    while (!m_reports.empty() && m_reports.front().readyAt <= m_clock.now())
        m_reports.pop_front();
    return TransportStatus::ok();
}
