#pragma once

#include "devices/Device.h"
#include "devices/transport/Sleeper.h"
#include "devices/usb/SegmentChooser.h"
#include "devices/usb/UsbPacket.h"

#include <QUrl>

#include <atomic>
#include <functional>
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
    bool writeSetting() override;
    // False when the stop frame could not be written.
    bool stopLogging() override;

    enum class FirmwareOutcome { Done, Failed, Cancelled };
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
    // The firmware end frame and its reply; true when the reply arrived.
    bool sendFWOver();

    // ---- what the operations use --------------------------------------------------------
    void setSleeper(Sleeper &sleeper) { m_sleeper = &sleeper; }
    Sleeper &sleeper() const { return *m_sleeper; }
    // Asked when a long recording is read in segments; the program's default when unset.
    void setSegmentChooser(SegmentChooser chooser) { m_segmentChooser = std::move(chooser); }
    // Posts "notification_read_data_finish" for this device.
    void finish_read_data();

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<UsbDevice>(); }

    // One request and its reply: drains stale input, writes `request`, waits
    // `pauseBeforeReply`, then awaits the reply (awaitReply) and checks it. The reply's count,
    // or -1 with lastError set. With `cancel`, the pause and the wait for the reply look at
    // the flag every Sleeper::kCancelPoll and end when it is set: -1 with exchangeCancelled().
    int exchange(QByteArrayView request, const UsbPacket::ReplyExpectation &expectation,
                 std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                 std::chrono::microseconds pauseBeforeReply = {}, const std::atomic<bool> *cancel = nullptr);
    // The last exchange that answered -1 was cut short by its cancel flag rather than failed.
    bool exchangeCancelled() const { return m_exchangeCancelled; }
    bool isDisconnected() const;
    // Before a request, with the exchange lock held: discards the reports that arrived since
    // the last reply was taken. False with lastError set when the stream failed.
    bool clearForRequest(LoggerTransport &stream, const QString &step);
    // After the request went out: the reply that carries the request's echo (in
    // `expectation`), checked. Reports that carry another request's echo are replies given up
    // earlier, however late they come: they are dropped and the wait begins again (at most
    // kDroppableReports of them). A logger answers in turn, so while a reply is owed on the
    // stream the wait lasts one read timeout more, for the owed reply to come first. The
    // count, or -1 with lastError set (exchangeCancelled() when `cancel` ended it); a wait
    // that came to nothing leaves the reply owed.
    int awaitReply(LoggerTransport &stream, const UsbPacket::ReplyExpectation &expectation,
                   std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                   const std::atomic<bool> *cancel);
    // The same for the replies whose content nothing uses (the commit, the stop, the firmware
    // end): true once a report carrying `echo` arrived; false, with lastTransportStatus()
    // saying why, and the reply owed, when none did.
    bool awaitAcknowledgement(LoggerTransport &stream, const UsbPacket::RequestEcho &echo);
    // Reports of other requests one wait may drop before it gives up.
    static constexpr int kDroppableReports = 8;
    // Why a disconnected logger cannot be used: unplugged, or never opened.
    QString disconnectedReason() const;

private:
    bool readBlock(std::uint8_t command, QByteArray &block, int requests, const std::function<int(int)> &countOf,
                   const QString &what, bool pause);
    bool readEightByteRecords();
    // Gives the records of a 4-byte read their dates, by the kind's rule.
    void assignDates(int kind, const QDateTime &baseDate, qint64 startSeconds, qint64 interval);
    void completeSegmentedRead(int kind, const QString &auditDetail);
    // The next report within the wait, whose read timeouts `waitsLeft` counts down; -1 when
    // none came (lastTransportStatus() says why, a cut-short wait as a timeout).
    int nextReport(std::span<std::uint8_t, UsbPacket::ReportSize> report, const std::atomic<bool> *cancel,
                   int &waitsLeft);
    // After a wait that came to nothing: the reply is owed, and the status names the whole
    // wait when it ran through `waits` read timeouts.
    void noteReplyGivenUp(LoggerTransport &stream, int waits);
    // A wait of `dropped` reports that all answered other requests.
    void noteOnlyOtherReplies(LoggerTransport &stream, int dropped);
    int failCancelled(const QString &step);

    Sleeper *m_sleeper = &Sleeper::system();
    SegmentChooser m_segmentChooser;
    bool m_exchangeCancelled = false;
};
