#pragma once

#include "devices/transport/LoggerTransport.h"
#include "support/simulator/SimulatedTime.h"
#include "support/simulator/UsbLoggerImage.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <random>

// The logger's side of the HID protocol, behind the transport interface hidapi sits behind.
// It answers the requests the program sends (settings and statistics reads, record reads in
// both forms, settings writes and their commit, stop, firmware transfer) from a
// UsbLoggerImage, checks every request it receives, counts frames and when they came, and
// can be told to misbehave.
class HidLoggerSimulator : public LoggerTransport
{
public:
    enum class Fault {
        BadChecksum,   // the reply's checksum is off by one
        LengthZero,    // the reply's length field is 0
        LengthOver64,  // the reply's length field is 65
        OversizeCount, // the reply's count asks for more payload than its frame carries
        NoAnswer,      // the logger acts on the request but stays silent; a firmware end it
                       // does not take (the image it had stays)
        TakesSilently, // the logger acts on the request, a firmware end included (it takes the
                       // image it received whole, as one restarting into it), and stays silent
        StaleReport,   // the logger answers twice: the second report is still waiting
        CablePulled,   // the logger is unplugged after taking the request
        CountZero,     // the reply is well formed but its count is 0 and it carries nothing
    };

    struct Frame
    {
        QByteArray bytes;
        SimulatedClock::Duration at;
    };

    explicit HidLoggerSimulator(UsbLoggerImage image);

    UsbLoggerImage &image() { return m_image; }
    const UsbLoggerImage &image() const { return m_image; }
    SimulatedClock &clock() { return m_clock; }

    // ---- behaviour ----------------------------------------------------------------------
    // Time between a request and its report.
    void setReplyDelay(SimulatedClock::Duration delay) { m_replyDelay = delay; }
    // Misbehaves on the `occurrence`-th frame (from 0) of `command`.
    void injectFault(Fault fault, quint8 command, int occurrence);
    // Answers the `occurrence`-th frame (from 0) of `command` `extra` later than the others:
    // a reply that comes after the program stopped waiting for it.
    void delayReplyOf(quint8 command, int occurrence, SimulatedClock::Duration extra);
    // Sends the reply to the `occurrence`-th frame (from 0) of `command` once more, `after`
    // later: a logger that answers in turn, so the replies to later requests come after it.
    void repeatReplyOf(quint8 command, int occurrence, SimulatedClock::Duration after);
    // The next `count` writes fail with an I/O error (a logger busy writing its flash).
    void failNextWrites(int count) { m_failingWrites = count; }
    // Refuses to open with this errno.
    void failOpenWith(int error) { m_openError = error; }
    // Answers written settings pieces from this one on with a count of 0: "no more".
    void stopTakingSettingsAfter(int pieces) { m_settingsPiecesTaken = pieces; }
    // Keeps a copy of every frame (costs time; off in benchmarks).
    void setKeepFrames(bool keep) { m_keepFrames = keep; }

    // A misbehaviour drawn from a seed for every reply from now on: each rate is the chance
    // that a reply is treated so. The logger acts on every request whatever becomes of its
    // reply, and answers in turn (a late reply holds back the ones after it).
    struct Schedule
    {
        std::uint32_t seed = 1;
        double late = 0;      // later by up to maxLate
        double dropped = 0;   // never sent
        double duplicated = 0;
        double cutShort = 0;  // fewer bytes than its frame
        double joined = 0;    // the start of a further frame follows it in the report
        double otherKind = 0; // a whole reply of another command, sub-command or address comes first
        double junk = 0;      // random bytes come first
        double zeros = 0;     // a report of zero bytes comes first
        double again = 0;     // sent once more up to maxAgain later, the replies after it held back
        // A firmware end the logger takes and restarts into without a word, and one it
        // neither takes nor answers (the image it had stays).
        double silentEnd = 0;
        double refusedEnd = 0;
        double lateEnd = 0; // a firmware end answered up to maxLate later (a logger busy with its flash)
        // What fills the report after the frame, which the format leaves open: zeros, 0xFF,
        // or random bytes (what a logger's buffer held).
        enum class Padding { Zeros, Ones, Random } padding = Padding::Zeros;
        SimulatedClock::Duration maxLate{0};
        SimulatedClock::Duration maxPace{0}; // each reply takes between 0 and this
        SimulatedClock::Duration maxAgain{std::chrono::seconds(3)};
        // The reply with this number (counted from 0 over the schedule) comes lateOnceBy late.
        int lateOnceAt = -1;
        SimulatedClock::Duration lateOnceBy{0};
    };
    void setSchedule(const Schedule &schedule);
    // What the schedule did, for a failing seed's report.
    QString scheduleLog() const { return m_scheduleLog.join(QLatin1Char(' ')); }

    // ---- what the logger saw ------------------------------------------------------------
    const QList<Frame> &frames() const { return m_frames; }
    // Frames of a command (and sub-command, when given).
    int framesOf(quint8 command, int subCommand = -1) const;
    QList<Frame> framesOfCommand(quint8 command, int subCommand = -1) const;
    int frameCount() const { return m_frameCount; }
    int reportsSent() const { return m_reportsSent; }
    // When the last report went to the program, on the logger's clock (nothing before the
    // first): where a read on another thread ended, for whoever takes it over after.
    std::optional<SimulatedClock::Duration> lastReportAt() const { return m_lastReportAt; }
    int malformedFrames() const { return m_malformed; }
    int reads() const { return m_reads; }
    int commits() const { return m_commits; }
    bool stopped() const { return m_stopped; }
    bool unplugged() const { return m_unplugged; }
    // The firmware image as far as it arrived, its announced size and word, and whether the
    // end frame came.
    const QByteArray &firmwareReceived() const { return m_firmware; }
    std::optional<quint32> firmwareAnnouncedSize() const { return m_firmwareSize; }
    std::optional<quint32> firmwareAnnouncedWord() const { return m_firmwareWord; }
    int firmwareEndFrames() const { return m_firmwareEnds; }
    // The firmware the logger runs: it takes a new image when it acknowledges the end frame
    // after receiving the whole announced image; a cut-off or unacknowledged transfer leaves
    // the one it had.
    const QByteArray &installedFirmware() const { return m_installedFirmware; }
    void setInstalledFirmware(const QByteArray &image) { m_installedFirmware = image; }
    // Called with every whole frame the logger takes, on the writing thread, before it acts
    // on it: lets a test act at a given point of a transfer (a cancel, a failing port).
    void setFrameObserver(std::function<void(const QByteArray &frame)> observer) { m_frameObserver = std::move(observer); }
    // Called as every read begins, on the reading thread: lets a test act while the program
    // waits for a report (a cancel at a given moment of the logger's clock).
    void setReadObserver(std::function<void()> observer) { m_readObserver = std::move(observer); }

    // ---- LoggerTransport ----------------------------------------------------------------
    TransportStatus open(const QString &path) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open && !m_unplugged; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) override;
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;
    QString path() const override { return m_path; }

private:
    struct Report
    {
        QByteArray bytes;
        SimulatedClock::Duration readyAt;
    };
    struct PlannedFault
    {
        Fault fault;
        quint8 command;
        int occurrence;
    };

    std::optional<Fault> faultFor(quint8 command);
    void answer(const QByteArray &request);
    QByteArray blockReply(const QByteArray &request, const QByteArray &block) const;
    QByteArray recordReply(const QByteArray &request) const;
    QByteArray settingsWriteReply(const QByteArray &request);
    void takeFirmwareFrame(const QByteArray &request);
    // Misbehaves with the report just produced.
    void alterLastReport(Fault fault);
    // Applies the schedule to the reports produced from `first` on.
    void applySchedule(std::size_t first, const QByteArray &request);
    // What the schedule makes of a firmware end: answered, taken silently or refused.
    std::optional<Fault> scheduledEndFault(const QByteArray &request);
    double draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }
    TransportStatus gone() const;

    UsbLoggerImage m_image;
    SimulatedClock m_clock;
    QString m_path;
    bool m_open = false;
    bool m_unplugged = false;
    int m_openError = 0;
    int m_failingWrites = 0;
    SimulatedClock::Duration m_replyDelay{0};
    std::deque<Report> m_reports;
    QList<PlannedFault> m_faults;
    struct PlannedDelay
    {
        quint8 command;
        int occurrence;
        SimulatedClock::Duration extra;
    };
    QList<PlannedDelay> m_delays;
    QList<PlannedDelay> m_repeats;
    QHash<quint8, int> m_seenPerCommand;

    bool m_keepFrames = true;
    QList<Frame> m_frames;
    QHash<quint16, int> m_countPerCommand; // command << 8 | sub-command
    int m_frameCount = 0;
    int m_reportsSent = 0;
    std::optional<SimulatedClock::Duration> m_lastReportAt;
    int m_malformed = 0;
    int m_reads = 0;

    QByteArray m_staged; // settings pieces written, applied on commit
    int m_settingsPiecesTaken = -1;
    int m_settingsPieces = 0;
    int m_commits = 0;
    bool m_stopped = false;

    QByteArray m_firmware;
    std::optional<quint32> m_firmwareSize;
    std::optional<quint32> m_firmwareWord;
    int m_firmwareEnds = 0;
    QByteArray m_installedFirmware;
    std::function<void(const QByteArray &)> m_frameObserver;
    std::function<void()> m_readObserver;
    std::optional<Schedule> m_schedule;
    int m_scheduledReplies = 0;
    std::mt19937 m_random;
    QStringList m_scheduleLog;
};
