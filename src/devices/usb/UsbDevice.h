#pragma once

#include "devices/Device.h"
#include "devices/transport/Sleeper.h"
#include "devices/usb/SegmentChooser.h"
#include "devices/usb/UsbPacket.h"

#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>
#include <span>

// The HID transport of USB loggers: every operation is a sequence of request and reply
// frames (UsbPacket) over the device's transport. Pauses go through a sleeper so that the
// loggers get their time while tests run at full speed.
//
// Failures: an operation answers false (or -1, or FirmwareOutcome::Failed) and lastError()
// says which step failed and why, naming the node.
class UsbDevice : public Device
{
public:
    QString className() const override { return QStringLiteral("UsbDevice"); }

    // The USB identifiers a class stands for; each model answers its own.
    static int getVid() { return 0; }
    static int getPid() { return 0; }
    // The transport kind: 1 for HID.
    int getDeviceType() const { return 1; }

    // ---- opening ------------------------------------------------------------------------
    // Opens the /dev/hidrawN node, reads the settings block (a failure closes the logger
    // again) and then the statistics block, whose failure does not stop the opening: the
    // settings can still be shown and written, and a record read fails naming the cause,
    // since without the statistics the number of records is unknown.
    bool openLogger(const QString &path);
    // The same over a given transport (the simulator in tests).
    bool openLogger(std::unique_ptr<LoggerTransport> transport, const QString &path);

    // ---- reading ------------------------------------------------------------------------
    bool readSetting() override;
    bool readStatistics() override;
    // Reads every record into RecordList by the model's record form; readExtent and
    // readError() say how far it got and why it stopped short. False when an exchange
    // failed: the records read before it stay.
    bool readData() override;
    // The 4-byte record read: kind 1 (loggers of mode 0xD009) or 2 (the Pro models); with
    // `segmentedRead`, long recordings are offered in segments of 12000 records.
    bool readSpecialData(int kind, bool segmentedRead);
    // Size of group `groupIndex` when `total` records are cut into groups of `groupSize`.
    static qint64 getGroupSizeWithTotalRecords(qint64 total, qint64 groupSize, qint64 groupIndex);

    // ---- writing ------------------------------------------------------------------------
    // Both end when cancelReadData is set: no request goes out after it, and the wait for a
    // reply ends within Sleeper::kCancelPoll, its reply noted as owed (changingRequestsSent
    // tells whether the logger may have acted on what went out).
    bool writeSetting() override;
    // False when the stop frame could not be written, or the user cancelled the wait.
    bool stopLogging() override;

    enum class FirmwareOutcome { Done, Failed, Cancelled };
    // How the last reply wait ended.
    enum class WaitEnd {
        Taken,       // the reply arrived
        Unconfirmed, // one reply arrived for this request and an earlier one of the same
                     // echo still owed: it was counted off against the earlier one, and
                     // this request is not noted as owed again
        GivenUp,     // none came within the wait; the reply is owed
        Cancelled,   // the cancel flag ended the wait; the reply is owed when the request
                     // went out (a flag set before it left sends nothing)
        Failed,      // the stream failed
    };
    // (ok, progress): after every chunk (true, fraction of chunks sent); at the end (true,
    // 1.0) once the logger acknowledged the image, or (false, 1.0) when the transfer failed
    // or was cancelled.
    using FirmwareProgress = std::function<void(bool ok, double progress)>;
    // Streams the image file to the logger on the calling (background) thread. Set
    // cancelFwDown to stop it between chunks.
    FirmwareOutcome FWDownLoader(const QUrl &imageFile, const FirmwareProgress &progress);
    // Set from the user interface to stop a running firmware transfer.
    std::atomic<bool> cancelFwDown{false};

    // An output report with up to three retries, 0.5 s, 0.8 s and 2 s apart: 0 when it went
    // out, -1 when it did not. A set `cancel` ends the waits between retries at once.
    int sendData(const unsigned char *bytes, int length, const std::atomic<bool> *cancel = nullptr);
    // The firmware end frame and its reply: Taken when the reply arrived, Unconfirmed when
    // the one reply that came may be the one to an earlier transfer's end; otherwise
    // lastError says why. `cancel` ends the wait.
    WaitEnd sendFWOver(const std::atomic<bool> *cancel = nullptr);

    // ---- what the operations use --------------------------------------------------------
    void setSleeper(Sleeper &sleeper) { m_sleeper = &sleeper; }
    Sleeper &sleeper() const { return *m_sleeper; }
    // Asked when a long recording is read in segments; the program's default when unset.
    void setSegmentChooser(SegmentChooser chooser) { m_segmentChooser = std::move(chooser); }
    // Posts "notification_read_data_finish" for this device.
    void finish_read_data();

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<UsbDevice>(); }

    // One request of `kind` and its reply: clears what arrived before (clearForRequest),
    // writes `request`, waits `pauseBeforeReply`, then awaits the reply (awaitReply). The
    // reply's count (at most `room`), or -1 with lastError set. With `cancel`, the pause and
    // the wait for the reply look at the flag every Sleeper::kCancelPoll and end when it is
    // set: -1 with exchangeCancelled().
    int exchange(UsbPacket::RequestKind kind, QByteArrayView request, int room,
                 std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                 std::chrono::microseconds pauseBeforeReply = {}, const std::atomic<bool> *cancel = nullptr);
    // The last exchange that answered -1 was cut short by its cancel flag rather than failed.
    bool exchangeCancelled() const { return m_waitEnd == WaitEnd::Cancelled; }
    bool isDisconnected() const;
    // Before a request, with the exchange lock held: takes the reports that arrived since the
    // last reply was taken (they answer requests given up; each ends the note of the reply it
    // answers) and forgets owed replies older than kOwedHorizon. Bounded in time: a logger
    // that keeps sending for a whole read timeout fails it. False with lastError set.
    bool clearForRequest(LoggerTransport &stream, const QString &step);
    // Writes a request that changes the logger (a settings piece, the commit, the stop, the
    // firmware): replies still owed to reads no longer hold what it holds.
    int writeChanging(const unsigned char *bytes, int length);

    // After the request of `kind` went out: the reply that is one whole frame of the kind
    // (UsbPacket::ReplyForms) carrying the request's echo, its count within `room`. Every
    // other report (malformed, cut short, of another kind or request) is dropped and
    // counted, and the wait goes on: it is bounded in time, by the read timeout and one
    // read timeout more per reply owed ahead of this one (at most kOwedWaitsMax), on the
    // sleeper's clock, never by what arrives. The logger answers in turn: this request's
    // own reply ends every note of a reply owed from before it. The wait is named in the
    // read's progress (readDataNote) while it lasts beyond its first poll. The count, or -1
    // with lastError set (waitEnd() says how it ended); a logger that answered, only not
    // with a usable reply, is failed naming the last report that came and why it was refused.
    int awaitReply(LoggerTransport &stream, UsbPacket::RequestKind kind, const UsbPacket::RequestEcho &echo, int room,
                   std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                   const std::atomic<bool> *cancel);
    WaitEnd waitEnd() const { return m_waitEnd; }
    // Asks a settings piece (another one each time) and awaits its reply, with the exchange
    // lock held: the logger answers in turn, so every reply it still owes or sends again
    // comes before this one's, and the notes of replies owed end with it. Before a request
    // whose reply could not be told from an earlier one's. False when no reply came
    // (lastError says why); its reply, should it come later, is watched for.
    bool askInTurn(LoggerTransport &stream, const std::atomic<bool> *cancel);
    // An owed reply older than this is taken as lost.
    static constexpr std::chrono::seconds kOwedHorizon{30};
    static constexpr int kOwedWaitsMax = 2;
    // Why a disconnected logger cannot be used: unplugged, or never opened.
    QString disconnectedReason() const;

private:
    bool readBlock(std::uint8_t command, QByteArray &block, int requests, const std::function<int(int)> &countOf,
                   const QString &what, bool pause);
    bool readEightByteRecords();
    // Gives the records of a 4-byte read their dates, by the kind's rule.
    void assignDates(int kind, const QDateTime &baseDate, qint64 startSeconds, qint64 interval);
    void completeSegmentedRead(int kind, const QString &auditDetail);
    // Notes that the reply to `echo` was given up.
    void noteOwed(LoggerTransport &stream, const UsbPacket::RequestEcho &echo);
    // A report that arrived outside its wait: when it is a whole frame answering an owed
    // request, that note ends.
    void settleOwed(LoggerTransport &stream, std::span<const std::uint8_t> report);
    std::optional<std::chrono::microseconds> clockNow() const { return sleeper().now(); }

    Sleeper *m_sleeper = &Sleeper::system();
    SegmentChooser m_segmentChooser;
    WaitEnd m_waitEnd = WaitEnd::Taken;
    // A firmware end went out on this device since the logger last answered in turn: its
    // reply, late or sent again, may still come, noted or not.
    bool m_endMayComeAgain = false;
    // For the end being awaited: such a reply may come, so no end reply confirms it, until
    // the reply asked in turn before the transfer (m_inTurnAwaited) comes after all.
    bool m_strayEndPossible = false;
    std::optional<UsbPacket::RequestEcho> m_inTurnAwaited;
    unsigned m_inTurnAsks = 0;
};
