/*
 * Plays the bytes between a program and a simulated logger on a virtual clock. write() cuts what
 * it gets into frames and hands each whole one to answer(), which takes the simulator's reply,
 * applies its fate and lets send() queue the bytes with their arrival times. read() moves the
 * clock to the next arrival, or to its deadline, and takes what is due by then. Writing itself
 * takes no virtual time, so a reply becomes readable as later reads and sleeps move the clock.
 */
#include "support/serial/VirtualSerialLine.h"

#include <cstdio>

namespace {

long long msAt(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

} // namespace

void VirtualClock::advanceTo(std::chrono::steady_clock::time_point to)
{
    // Time never runs back: a moment already past leaves the clock alone, but onAdvance is still
    // called, so a cancel condition is looked at on a zero-length wait too.
    if (to > now)
        now = to;
    if (onAdvance)
        onAdvance();
}

VirtualSerialLine::VirtualSerialLine(SerialLoggerSimulator &logger, VirtualClock &clock)
    : m_logger(logger)
    , m_clock(clock)
{
    // The logger's clock ticks with the line's.
    logger.setClockSource([&clock] { return clock.now; });
}

TransportStatus VirtualSerialLine::open(const QString &)
{
    m_open = true;
    return TransportStatus::ok();
}

void VirtualSerialLine::chatter(Clock::time_point from, std::chrono::milliseconds length)
{
    m_chatterFrom = from;
    m_chatterFor = length;
    m_chatterDone = {};
}

TransportStatus VirtualSerialLine::write(QByteArrayView bytes, qsizetype *written)
{
    if (written)
        *written = bytes.size();
    if (!m_open)
        return TransportStatus::closed(QStringLiteral("closed"));
    // Looks at this write alone, before it joins m_pending, so part of a frame or two frames at
    // once are noted even though the loop below still answers whatever is whole.
    if (m_logger.frameLengthOf(bytes.toByteArray()) != bytes.size())
        halfFrames.append(bytes.toByteArray());
    if (echo) {
        Clock::time_point at = m_clock.now;
        for (const char byte : bytes)
            m_out.push_back({at += kByteTime, std::uint8_t(byte)});
    }
    m_pending.append(bytes);
    while (!m_pending.isEmpty()) {
        // A byte that starts no frame is dropped alone and the next one tried; an incomplete frame
        // waits in m_pending for the next write.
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

void VirtualSerialLine::send(const QByteArray &bytes, Clock::time_point at, qsizetype pauseAt,
                             std::chrono::milliseconds pauseFor)
{
    // The bytes leave the logger one after another at the line's rate; a bridge holds them
    // and hands each piece on at once, when it is full (or the reply's last byte is in) and
    // its timer has run out since the piece before.
    Clock::time_point wire = at;
    std::optional<Clock::time_point> lastHanded;
    QList<Timed> piece;
    const auto handOn = [&] {
        if (piece.isEmpty())
            return;
        if (pieces.bytes > 0) {
            // With pieces of 32 bytes every 16 ms and no jitter, an 80-byte reply from 0 is handed
            // on at 2.784 ms (32 * 87 µs), 18.784 ms and 34.784 ms, though its last byte left the
            // logger at 6.96 ms.
            Clock::time_point when = wire;
            if (lastHanded) {
                const auto jitter = pieces.jitter.count() > 0
                                        ? std::chrono::milliseconds(pieceRng() % unsigned(pieces.jitter.count() + 1))
                                        : std::chrono::milliseconds(0);
                when = std::max(when, *lastHanded + pieces.every + jitter);
            }
            for (Timed &timed : piece)
                timed.at = when;
            lastHanded = when;
        }
        for (const Timed &timed : std::as_const(piece))
            m_out.push_back(timed);
        piece.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i == pauseAt) {
            handOn();
            wire += pauseFor;
        }
        wire += kByteTime;
        piece.append({wire, std::uint8_t(bytes[i])});
        if (pieces.bytes <= 0 || piece.size() >= pieces.bytes)
            handOn();
    }
    handOn();
    // The last piece can be handed on well after the last byte left the logger; taking the later
    // moment makes the next reply wait for both.
    m_busyUntil = std::max(wire, lastHanded.value_or(wire));
    ++m_repliesSent;
}

void VirtualSerialLine::answer(const QByteArray &frame)
{
    // The simulator takes the frame before a fate is drawn, so a write changes its memory even
    // when the reply is then dropped. A frame without a reply draws no fate.
    QByteArray reply = m_logger.replyTo(frame);
    const ReplyFate drawn = fate && !reply.isEmpty() ? fate(frame, reply) : ReplyFate();
    if (drawn.dropped || reply.isEmpty()) {
        m_answers.append({frame, m_clock.now, m_clock.now});
        if (trace)
            std::printf("%8lld ms: frame %s -> nothing\n", msAt(m_clock.now), frame.left(5).toHex().constData());
        return;
    }
    if (drawn.replacedBy)
        reply = *drawn.replacedBy;
    if (drawn.zeros)
        reply.fill('\0');
    // The order matters: the cut counts the reply's own bytes, the junk goes in front afterwards,
    // and doubling repeats the junk as well.
    if (drawn.cutTo >= 0 && drawn.cutTo < reply.size())
        reply.truncate(drawn.cutTo);
    reply.prepend(drawn.junkBefore);
    if (drawn.duplicated)
        reply += reply;
    // The logger takes up a request once it has sent what it was sending.
    const Clock::time_point at = std::max(m_clock.now, m_busyUntil) + pacing + drawn.late;
    send(reply, at, drawn.pauseAt, drawn.pauseFor);
    const Clock::time_point answered = m_busyUntil;
    m_busyUntil += drawn.holdAfter;
    if (drawn.sentAgainAfter) {
        send(reply, m_busyUntil + *drawn.sentAgainAfter);
        if (trace)
            std::printf("           (sent again from %lld ms)\n", msAt(m_busyUntil - kByteTime * reply.size()));
    }
    m_answers.append({frame, m_clock.now, answered});
    if (trace)
        std::printf("%8lld ms: frame %s -> %lld bytes from %lld ms%s%s%s%s%s%s%s\n", msAt(m_clock.now),
                    frame.left(5).toHex().constData(), qint64(reply.size()), msAt(at), drawn.late.count() ? " late" : "",
                    drawn.cutTo >= 0 ? " cut" : "", drawn.duplicated ? " twice" : "",
                    drawn.sentAgainAfter ? " sent again" : "", drawn.zeros ? " zeros" : "",
                    drawn.replacedBy ? " other" : "", drawn.junkBefore.isEmpty() ? "" : " junk");
}

TransportStatus VirtualSerialLine::read(std::span<std::uint8_t> buffer, qsizetype &received,
                                        std::chrono::milliseconds timeout)
{
    received = 0;
    if (!m_open)
        return TransportStatus::closed(QStringLiteral("closed"));
    const Clock::time_point until = m_clock.now + timeout;
    const std::optional<Clock::time_point> next = nextByte();
    // A byte due exactly at the deadline is still received. On a timeout the clock has moved on by
    // the full wait.
    if (!next || *next > until) {
        m_clock.advanceTo(until);
        return TransportStatus::timeout(QStringLiteral("no reply"));
    }
    m_clock.advanceTo(*next);
    // Without bridge pieces a reply's bytes fall due 87 µs apart, so a read that had to wait
    // usually returns one byte; the bytes of a bridge piece share one moment and come out
    // together, as far as the buffer has room.
    while (received < qsizetype(buffer.size())) {
        const std::optional<std::uint8_t> byte = takeByte();
        if (!byte)
            break;
        buffer[size_t(received++)] = *byte;
    }
    if (trace && received > 0)
        std::printf("%8lld ms:   read %lld bytes %s\n", msAt(m_clock.now), qint64(received),
                    QByteArray(reinterpret_cast<const char *>(buffer.data()), std::min<qsizetype>(received, 6)).toHex().constData());
    return TransportStatus::ok();
}

TransportStatus VirtualSerialLine::drain()
{
    while (takeByte()) {
    }
    return TransportStatus::ok();
}

std::optional<VirtualSerialLine::Clock::time_point> VirtualSerialLine::chatterAfter(Clock::time_point from) const
{
    const Clock::time_point end = m_chatterFrom + m_chatterFor;
    if (m_chatterFor.count() == 0 || from >= end)
        return std::nullopt;
    if (from <= m_chatterFrom)
        return m_chatterFrom;
    const auto since = from - m_chatterFrom;
    // Rounds up to a whole step: 1 ns after the start gives step 1 (20 ms), while exactly 40 ms
    // gives step 2, the moment itself.
    const auto steps = (since + kChatterPace - std::chrono::nanoseconds(1)) / kChatterPace;
    const Clock::time_point at = m_chatterFrom + steps * kChatterPace;
    return at < end ? std::optional<Clock::time_point>(at) : std::nullopt;
}

std::optional<VirtualSerialLine::Clock::time_point> VirtualSerialLine::nextByte() const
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

std::optional<std::uint8_t> VirtualSerialLine::takeByte()
{
    const auto chatter = chatterAfter(m_chatterDone);
    const bool lineFirst = !m_out.empty() && (!chatter || m_out.front().at <= *chatter);
    if (lineFirst && m_out.front().at <= m_clock.now) {
        const std::uint8_t byte = m_out.front().byte;
        m_out.pop_front();
        return byte;
    }
    if (chatter && *chatter <= m_clock.now) {
        // One nanosecond past this junk byte makes chatterAfter() go on to the next step; without
        // it the same byte would be taken again and again.
        m_chatterDone = *chatter + std::chrono::nanoseconds(1);
        return std::uint8_t(0xEE);
    }
    return std::nullopt;
}
