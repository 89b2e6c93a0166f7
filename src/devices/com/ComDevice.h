#pragma once

#include "devices/Device.h"
#include "devices/transport/SerialBridgeLookup.h"
#include "devices/transport/Sleeper.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

class ComDevice;
class HolderNote;
struct SerialRecordRules;

// Where the port scan looks for loggers and how it opens them; the defaults are the real ones.
struct ComScanSettings
{
    QString directory = QStringLiteral("/dev");
    // Which USB device a node hangs off; nullptr: the system's device database.
    const SerialBridgeLookup *bridges = nullptr;
    // nullptr: Sleeper::system(). The device found keeps pausing through it, so it must
    // outlive the device.
    Sleeper *sleeper = nullptr;
    std::chrono::milliseconds readTimeout{2000};
    // A new closed transport for a node; empty: the terminal-interface one.
    std::function<std::unique_ptr<LoggerTransport>()> makeTransport;
};

// What the port scan found: the logger, opened, with its settings and statistics read; or
// nothing, with one line per port that could not be used naming the node and the reason.
struct ComScanResult
{
    std::shared_ptr<ComDevice> device;
    QStringList problems;
    // The ports another program holds: a logger may sit behind them.
    QStringList heldElsewhere;
};

// The serial transport of loggers behind a USB-to-serial bridge. Every exchange is one
// request, a fixed pause that gives the logger time to answer, and one read of its reply.
class ComDevice : public Device
{
public:
    // The pauses the loggers need before their reply is read.
    static constexpr std::chrono::milliseconds kReplyPause{500};
    static constexpr std::chrono::milliseconds kRecordGroupPause{600};
    // Before the port directory is listed a second time.
    static constexpr std::chrono::milliseconds kRelistPause{1000};
    // How often a record read awaiting a reply looks whether it was cancelled.
    static constexpr std::chrono::milliseconds kCancelPoll = Sleeper::kCancelPoll;

    QString className() const override { return QStringLiteral("ComDevice"); }

    // Records per record group of the serial record read.
    virtual int getCountPerGroup() const;

    // The node the port was opened on ("/dev/ttyUSB0"); empty without a port.
    QString fileName() const;
    // Leaves a note naming this logger (model and serial number) on its node for as long as
    // this object lives, for another copy of the program that finds the node held.
    void noteHolder();
    // The pauses go through the sleeper (the system's by default).
    void setSleeper(Sleeper &sleeper) { m_sleeper = &sleeper; }
    Sleeper &sleeper() const { return *m_sleeper; }

    // ---- finding and identifying a logger ----------------------------------------------
    // The candidate nodes; when there is none, lists the directory once more after a pause
    // (a node may still be appearing).
    static QStringList deviceNameList(const ComScanSettings &settings = {});
    // The first candidate port with a logger of a known type, as the model object with its
    // settings and statistics read. A port whose logger reports an unknown type, or whose
    // settings cannot be read whole, is closed and the next one tried.
    static ComScanResult initWithCom(const ComScanSettings &settings = {});
    // The model object of a logger of `typeByte` on an open port (nullptr for an unknown type).
    static std::shared_ptr<ComDevice> initWithHandle(int typeByte, std::unique_ptr<LoggerTransport> port);

    // True when the logger acknowledges the handshake.
    bool handShark();
    // The model type the logger reports (0 to 255), or -1 without a valid reply.
    int getDeviceType();

    // ---- operations --------------------------------------------------------------------
    // Every operation answers false on failure with lastError() naming the node and why
    // (a silent logger with the time waited, a bad checksum, an unplugged port, the
    // system's reason).
    // The settings reply is taken only whole, with a recording interval; see ComFrames.
    bool readSetting() override;
    // The additional settings and the logger's statistics of the models that have them;
    // without a valid reply the values of the settings reply stay.
    void readAddition();
    // Marks the limits, delays and zone types these loggers do not have as not in use.
    void setUnuseProperty();
    bool readStatistics() override;
    // Reads the record groups into RecordList; readExtent and readError() say how far it got
    // and why it stopped short. A cancel is noticed within about kCancelPoll, in the pause
    // before a reply as while it is awaited, also while a group is being tried again. The
    // failure text counts the retries the read made. False when a group could not be
    // read (or the record count is unknown): the records read before it stay.
    bool readData() override;
    bool writeUserinfo();
    bool syncDeviceClock() override;
    bool writeSetting() override;
    bool stopLogging() override;
    // Closes the port; always true.
    bool close() override;

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ComDevice>(); }

private:
    // One exchange: the frame goes out whole, the pause passes, then the reply is read: at
    // most `room` bytes, and, when `completeAt` is given, on until that many have come or the
    // line is quiet. Nothing when the frame did not go out whole; empty when nothing (usable)
    // arrived, with lastTransportStatus() saying why. With `cancel`, a set flag ends the wait
    // for the reply early (empty).
    //
    // Replies carry nothing that ties them to their request (a group reply holds only
    // samples, every read reply starts alike), so after a wait that was given up (a cancel, a
    // timeout, an unusable reply) the reply is owed on the stream: the next exchange first
    // drains the line until it is quiet, and then takes its reply only once the line has
    // stayed quiet for the pause after it. A logger answers in turn and within the pause it
    // is given: a late reply that comes after the request went out is followed by this one's,
    // and the two together are no reply of this request.
    std::optional<QByteArray> exchange(QByteArrayView frame, std::chrono::milliseconds pause, int room,
                                       const std::atomic<bool> *cancel = nullptr, qsizetype completeAt = 0);
    // Before a request, with the exchange lock held: discards what arrived; while a reply is
    // owed, until the line has been quiet for kCancelPoll. False when the port failed
    // (lastTransportStatus() says why) or `cancel` was set.
    bool clearForRequest(LoggerTransport &port, const std::atomic<bool> *cancel);
    // Reads on until the line has been quiet for `quiet`, or until `reply` holds `completeAt`
    // bytes when that is given. Keeps at most `room` + 1 bytes in `reply` (one more than a
    // reply may hold says that more came) and discards the rest. False when the port failed
    // or `cancel` was set.
    bool readUntilQuiet(QByteArray &reply, int room, std::chrono::milliseconds quiet, qsizetype completeAt,
                        const std::atomic<bool> *cancel);
    // The reply in hand could not be used (cut short, a wrong sum or status): what is still
    // arriving of it must not run into the next request's reply.
    void giveUpReply();
    // Reads group `group` until it arrives at exactly a group's length with a matching sum
    // or the read's retries (counted in `retries`) are used up; every retry is told to the
    // delegate. Nothing on failure, with `why`; nothing too when the read was cancelled
    // meanwhile.
    std::optional<QByteArray> readRecordGroup(int group, qsizetype expectedRecords, const SerialRecordRules &rules,
                                              int &retries, QString &why);
    // Whether `reply` (of exchange) acknowledges a write with `status`; otherwise `step`
    // fails naming why: the frame did not go out, nothing came back, or another answer.
    bool acknowledged(const std::optional<QByteArray> &reply, quint8 status, const QString &step);
    // Tells the delegate that a group is tried again (retry `retry` of the `allowed` the read
    // has for the kind: nothing came, or what came was unusable), or, with retry 0, that a
    // group arrived after retries.
    void noteRetry(bool silent, int retry, int allowed);
    SerialRecordRules recordRules() const;
    quint8 oldStationByte() const;

    // Shared only so that the class needs no complete type here.
    std::shared_ptr<HolderNote> m_holderNote;

    Sleeper *m_sleeper = &Sleeper::system();
    // The next request waits until the line is quiet (giveUpReply).
    bool m_unsettled = false;
};
