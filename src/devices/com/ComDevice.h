#pragma once

#include "devices/Device.h"
#include "devices/transport/SerialBridgeLookup.h"
#include "devices/transport/Sleeper.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

class ComDevice;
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
    // One exchange: the frame goes out whole, the pause passes, then at most `room` bytes of
    // the reply are read. Nothing when the frame did not go out whole; empty when nothing
    // arrived. With `cancel`, a set flag ends the wait for the reply early (empty).
    std::optional<QByteArray> exchange(QByteArrayView frame, std::chrono::milliseconds pause, int room,
                                       const std::atomic<bool> *cancel = nullptr);
    // Before a request, with the exchange lock held: waits out a reply still owed to a request
    // whose wait was given up (at most the read timeout for it to begin, then a record group's
    // pause for it to end; a set `cancel` ends it, leaving it owed), then discards whatever
    // arrived. False when the port failed (lastTransportStatus() says why) or the wait was
    // cancelled.
    bool clearForRequest(LoggerTransport &port, const std::atomic<bool> *cancel);
    // Reads group `group` until it arrives whole with a matching sum or the read's retries
    // (counted in `retries`) are used up. Nothing on failure, with `why`; nothing too when
    // the read was cancelled meanwhile.
    std::optional<QByteArray> readRecordGroup(int group, qsizetype expectedRecords, const SerialRecordRules &rules,
                                              int &retries, QString &why);
    // Whether `reply` (of exchange) acknowledges a write with `status`; otherwise `step`
    // fails naming why: the frame did not go out, nothing came back, or another answer.
    bool acknowledged(const std::optional<QByteArray> &reply, quint8 status, const QString &step);
    SerialRecordRules recordRules() const;
    quint8 oldStationByte() const;

    Sleeper *m_sleeper = &Sleeper::system();
};
