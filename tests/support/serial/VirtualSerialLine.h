#pragma once

#include "devices/transport/LoggerTransport.h"
#include "devices/transport/Sleeper.h"
#include "support/serial/SerialLoggerSimulator.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <random>

// A serial logger on a clock of the test's own: the program's pauses and waits and the
// logger's line pass on it, so that seconds of a misbehaving logger take microseconds and no
// outcome depends on how fast the machine is.
struct VirtualClock
{
    std::chrono::steady_clock::time_point now{};
    // Looked at whenever time passes (a cancel due at a moment).
    std::function<void()> onAdvance;

    void advanceTo(std::chrono::steady_clock::time_point to);
};

class VirtualClockSleeper final : public Sleeper
{
public:
    explicit VirtualClockSleeper(VirtualClock &clock)
        : m_clock(clock)
    {
    }
    void sleep(std::chrono::microseconds duration) override { m_clock.advanceTo(m_clock.now + duration); }
    std::optional<std::chrono::microseconds> now() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now.time_since_epoch());
    }
    std::chrono::steady_clock::time_point steadyNow() const override { return m_clock.now; }
    // The computer's clock reads `time` at the virtual clock's moment `at` and runs on with
    // it; until set, a fixed winter day far from any test's own, at the clock's start.
    void setLocalTime(const QDateTime &time, std::chrono::steady_clock::time_point at)
    {
        m_localBase = time;
        m_localBaseAt = at;
    }
    QDateTime localNow() const override
    {
        return m_localBase.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now - m_localBaseAt).count());
    }

private:
    VirtualClock &m_clock;
    QDateTime m_localBase{QDate(2030, 1, 14), QTime(10, 0)};
    std::chrono::steady_clock::time_point m_localBaseAt{};
};

// What becomes of one reply of the logger on its way.
struct ReplyFate
{
    bool dropped = false;                                   // never sent
    std::chrono::milliseconds late{0};                      // sent this much later
    bool duplicated = false;                                // sent twice, back to back
    std::optional<std::chrono::milliseconds> sentAgainAfter; // sent again this long after it
    qsizetype cutTo = -1;                                   // only this many bytes sent
    bool zeros = false;                                     // every byte 0x00
    std::optional<QByteArray> replacedBy;                   // another reply sent in its place
    QByteArray junkBefore;                                  // bytes that are no reply, before it
    std::chrono::milliseconds holdAfter{0};                 // the logger rests this long after it
    qsizetype pauseAt = -1;                                 // after this many bytes the logger
    std::chrono::milliseconds pauseFor{0};                  // stops sending this long
};

// How a USB-serial bridge passes a reply on: in pieces of `bytes` (0: the reply as it goes
// over the line, byte after byte), each `every` after the one before it at the least (a
// latency timer; never faster than the line), with up to `jitter` more drawn per piece (the
// system's scheduling).
struct BridgePieces
{
    qsizetype bytes = 0;
    std::chrono::milliseconds every{0};
    std::chrono::milliseconds jitter{0};
};

// The serial line on the virtual clock: what the program writes goes to the logger's own
// answering code (SerialLoggerSimulator::replyTo, without its pseudo-terminal), and its
// replies come back byte by byte at 115200 baud, in the order the logger took up the
// requests, each as `fate` has it. The logger answers a request once it has sent what it
// was sending, `pacing` later (so a reply sent again holds back the one asked meanwhile).
class VirtualSerialLine final : public LoggerTransport
{
public:
    using Clock = std::chrono::steady_clock;

    VirtualSerialLine(SerialLoggerSimulator &logger, VirtualClock &clock);

    // Decides the fate of each reply, given the frame it answers and the reply; none: sent
    // as it is.
    std::function<ReplyFate(const QByteArray &frame, const QByteArray &reply)> fate;
    std::chrono::milliseconds pacing{0};
    BridgePieces pieces;
    // A line that hands every frame written back at once, ahead of the reply.
    bool echo = false;
    // Draws the pieces' jitter.
    std::mt19937 pieceRng{1};
    // A stretch of the line that never goes quiet: a junk byte every 20 ms.
    void chatter(Clock::time_point from, std::chrono::milliseconds length);
    // Prints every frame and what became of its reply.
    bool trace = false;
    // Frames written in pieces (every write must be one whole frame).
    QList<QByteArray> halfFrames;
    // Replies (and copies) sent so far; bytes still on their way.
    int repliesSent() const { return m_repliesSent; }
    qsizetype bytesPending() const { return qsizetype(m_out.size()); }
    // Until when the logger is sending what it was asked so far.
    Clock::time_point busyUntil() const { return m_busyUntil; }
    // Every whole frame the logger took, when, and until when its reply (and any copy of it)
    // was on the line; a frame left unanswered ends when it came.
    struct Answer
    {
        QByteArray frame;
        Clock::time_point asked;
        Clock::time_point until;
    };
    const QList<Answer> &answers() const { return m_answers; }

    TransportStatus open(const QString &) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString path() const override { return QStringLiteral("/dev/ttyUSB-virtual"); }
    TransportStatus write(QByteArrayView bytes, qsizetype *written) override;
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received, std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;

private:
    static constexpr std::chrono::microseconds kByteTime{87};
    static constexpr std::chrono::milliseconds kChatterPace{20};

    void answer(const QByteArray &frame);
    // Puts `bytes` on the line from `at`, in the bridge's pieces; a pause of the logger's
    // after `pauseAt` bytes.
    void send(const QByteArray &bytes, Clock::time_point at, qsizetype pauseAt = -1,
              std::chrono::milliseconds pauseFor = std::chrono::milliseconds(0));
    std::optional<Clock::time_point> chatterAfter(Clock::time_point from) const;
    std::optional<Clock::time_point> nextByte() const;
    // One byte that has arrived by now.
    std::optional<std::uint8_t> takeByte();

    struct Timed
    {
        Clock::time_point at;
        std::uint8_t byte;
    };
    SerialLoggerSimulator &m_logger;
    VirtualClock &m_clock;
    QByteArray m_pending;
    std::deque<Timed> m_out;
    Clock::time_point m_busyUntil{};
    Clock::time_point m_chatterFrom{};
    std::chrono::milliseconds m_chatterFor{0};
    Clock::time_point m_chatterDone{};
    int m_repliesSent = 0;
    QList<Answer> m_answers;
    bool m_open = true;
};
