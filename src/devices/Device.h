#pragma once

#include "devices/DeviceDelegate.h"
#include "devices/DeviceDict.h"
#include "devices/records/DeviceDataRecord.h"
#include "devices/transport/LoggerTransport.h"
#include "foundation/archive/ArchiveValue.h"
#include "foundation/dates/RecordingClock.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DeviceConfig;
class DeviceStatistics;
class UserLogModel;
class DeviceLabelModel;
struct ModelDescriptor;

// One recording of a logger and, for a connected logger, the logger itself. Model classes
// (usb/, com/, comToUsb/) answer the capability queries for their model; a plain Device
// stands for a stored data set that was rebuilt field by field and gives the base answers.
class Device : public std::enable_shared_from_this<Device>
{
public:
    Device();
    virtual ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // The class name that archives record; model classes answer their own.
    virtual QString className() const;
    // The catalogue row of a model class, nullptr for Device and the transports.
    virtual const ModelDescriptor *descriptor() const { return nullptr; }

    // A new independent recording of the same class: records are copied, audit entries
    // and signatures are shared, the delegate is not taken over.
    std::shared_ptr<Device> copy() const;
    std::shared_ptr<Device> mutableCopy() const { return copy(); }

    // The binary keyed archive (ACVN file, stored data set) with the root keys "config",
    // "statistics", "RecordList", "version", "TagRecordList", "label", "log", and "mode" and
    // "comProtolVer" of the parameter set, which its own archive leaves out; a recording on
    // one clock adds "corvaneClockOffset", the clock its times were read on (recordingClock),
    // and one in local time "corvaneLocalTime".
    static QByteArray archivedData(const Device &device);
    // An object of the archived class (or of its nearest known ancestor) filled from the
    // archive; nullptr, with the reason, when the archive is malformed or holds no Device.
    // Its times are on the kept clock, or instants in local time per record. An archive that
    // says neither (other programs', earlier builds') is read by KeylessClock.
    // A value of the wrong kind under a key is left out (and logged).
    static std::shared_ptr<Device> unarchive(const QByteArray &data, QString *error = nullptr);
    // The clock an archive names ("corvaneClockOffset", at an offset a zone has), read
    // without its records; nothing for an archive in local time, one that names no clock
    // (whose clock the keyless rule gives as its first record's local offset) or one that
    // does not read.
    static std::optional<RecordingClock> archivedClock(const QByteArray &data);
    // The same as object trees: the archive as KeyedUnarchiver reads it, and back.
    ArchiveObjectPtr encode() const;
    static std::shared_ptr<Device> decode(const ArchiveObject &archive);

    // ---- capability queries -------------------------------------------------------------
    virtual bool hasTemperature() const { return true; }
    virtual bool hasHumidity() const;
    virtual bool isSupportCSV() const { return false; }
    virtual bool isSupportPassowrd() const;
    virtual bool isSupportFirmwareUpgrade() const;
    virtual bool QuickReset() const;
    virtual bool isSupportAdditional() const;
    virtual int probeType() const;
    virtual bool isDisposable() const;
    virtual bool isSupportOnlyChinesepdf() const;
    virtual bool isSupportMultiBoot() const;
    virtual bool isSupportRecordMode() const;
    virtual bool isSupportLoopWhenFull() const;
    virtual bool isProbeTypeSet() const;
    virtual bool isAutoDisconnect() const;
    virtual bool isSupportShadowData() const;
    virtual bool isAllowSetCofnig() const;
    virtual bool isSuportDoubleTemp() const;
    virtual bool isRemoveShowTime() const;
    virtual bool isRemoveRecordMode() const;
    // The second channel of this recording carries a temperature.
    virtual bool isDoubleTemp() const;
    // The options of the DeviceDict table `key` that this model offers, in their order.
    virtual QList<DeviceDictEntry> filterDict(const QString &key, const QList<DeviceDictEntry> &options) const;
    virtual bool versionSensor() const;
    virtual bool versionSensor33() const;
    virtual int tempMax() const;
    virtual int tempMin() const;
    // The value written into a limit that is not in use.
    virtual int alarmNoMax() const;
    virtual int alarmNoMin() const;
    virtual bool keyToneEnable() const;
    virtual bool alarmVoiceEnable() const;
    virtual std::optional<QString> deviceName() const;
    virtual int deviceCapaticy() const;
    virtual bool isSupportShowTime() const;
    virtual bool isLedFlashing() const;
    // The format action for a serial logger.
    virtual bool enableFormat() const;

    // ---- transport (a plain Device has none: every operation fails) ---------------------
    virtual bool readSetting() { return false; }
    virtual bool writeSetting() { return false; }
    virtual bool readStatistics() { return false; }
    virtual bool stopLogging() { return false; }
    // Closes the transport; false when there was none.
    virtual bool close();
    virtual bool syncDeviceClock() { return false; }
    // Byte I/O of the protocol operations, through the transport: the count of bytes read
    // or written, -1 on any failure (lastTransportStatus() tells which). A read waits at most
    // readTimeout() for a reply.
    virtual int read(unsigned char *buffer, int length);
    virtual int write(const unsigned char *bytes, int length);
    // The same read, waiting at most `timeout` for the first byte.
    int readWithin(unsigned char *buffer, int length, std::chrono::milliseconds timeout);
    // A wait for a reply the user may cut short: read() in slices of Sleeper::kCancelPoll
    // that look at `cancel` between them, until something arrives, the read timeout has
    // passed in all, or the flag is set. A wait cut short answers -1 and
    // lastTransportStatus() a timeout saying so; a whole wait that came to nothing names
    // the whole timeout, not its last slice.
    int readUnlessCancelled(unsigned char *buffer, int length, const std::atomic<bool> &cancel);
    // Requests that change the logger (a settings piece or frame, the commit, the clock, the
    // trip description, the stop) this object wrote out whole. A wait given up after one went
    // out cannot say the logger is as it was: it may have acted on it, answered or not.
    int changingRequestsSent() const { return m_changingRequestsSent.load(); }
    // What the last failed operation ran into: the step, the node and the reason. Operations
    // that answer false (or -1) leave it here; a successful one may leave an older text.
    const QString &lastError() const { return m_lastError; }

    // The stream to the logger; a data set from the store or a file has none. Not copied.
    LoggerTransport *transport() const { return m_transport.get(); }
    void setTransport(std::unique_ptr<LoggerTransport> transport);
    // Hands the open stream over (to a reading copy, and back), leaving this object without.
    std::unique_ptr<LoggerTransport> takeTransport() { return std::move(m_transport); }
    const TransportStatus &lastTransportStatus() const { return m_lastTransportStatus; }
    // Held for one request and its reply, so that two threads working the same logger (a
    // record read and a stop from the window) never take each other's replies.
    std::unique_lock<std::mutex> lockExchange() const { return std::unique_lock<std::mutex>(m_exchangeMutex); }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    // Transports read the records and then call this base version, which completes the
    // read; answers false.
    virtual bool readData();

    // Statistics recomputed from RecordList; `useInterval` makes every alarm zone count the
    // logger's interval per sample.
    virtual void parseShadowDataAgain(bool useInterval);
    // Records in RecordList that are not pause markers.
    qint64 getActualRecords() const;
    // Every time of the recording: the records', the marked records' and the statistics'.
    // Not the parameter set's, which are the logger's settings.
    void forEachRecordingTime(const std::function<void(std::optional<QDateTime> &)> &visit);
    // A recording's times are either on one clock (RecordingClock: a logger's reading, a data
    // file whose texts run on one offset), each carrying it, or instants shown in the
    // computer's local time per record (an archive that names no clock and whose instants
    // do not show one, a data file written in local time across a change of offset). This
    // is the one clock, taken from the first time the recording has; nothing for a recording
    // in local time or without times. Archives keep it beside the instants (Device::archivedData).
    std::optional<RecordingClock> recordingClock() const;
    // Whether the recording has any time at all (on one clock or in local time).
    bool hasRecordingTime() const;
    // Reads every time of the recording on `clock`: for an archive that kept the clock its
    // instants were read on, or whose instants show it (KeylessClock).
    void readTimesOn(const RecordingClock &clock);

    // ---- the recording ------------------------------------------------------------------
    std::shared_ptr<DeviceConfig> config;
    std::shared_ptr<DeviceStatistics> statistics;
    DeviceDataRecordList RecordList;
    DeviceDataRecordList TagRecordList; // marked samples

    // ---- identity of a connected logger -------------------------------------------------
    qint32 pid = 0;
    qint32 vid = 0;
    qint32 location = 0;
    bool isDevice = false;
    bool isConnecting = false;
    std::optional<QString> identifier;

    // ---- stored data set ----------------------------------------------------------------
    qint64 failLoginSignCount = 0;
    std::optional<qint64> version; // read back from an archive
    std::optional<QString> logid;
    std::optional<QString> loginid;
    std::optional<QString> logName;
    std::optional<QList<std::shared_ptr<UserLogModel>>> userLog;
    std::optional<QList<std::shared_ptr<DeviceLabelModel>>> deviceLabel;
    // Opened from a data file the user imported: what it shows is the file's, whatever id
    // the file gives, so nothing here signs it. Not archived.
    bool fromDataFile = false;
    // The id of a reading stored here that the data file named as its own while holding
    // other data: the reading took an id of its own, and the import tells the user once.
    // Not archived.
    std::optional<QString> claimedLogid;
    // The data file was the reading stored here but showed its times on another clock or in
    // another zone: the stored reading is shown in its place, and the import tells the user
    // once. Not archived.
    bool fileOnAnotherClock = false;
    // What the signatures of a reading from a data file under an id of its own are bound to
    // (the digest of the file's reading and signature list its id is made from); empty for
    // a stored reading. Not archived.
    QByteArray signatureBinding;

    // ---- reading ------------------------------------------------------------------------
    std::atomic<bool> isReadShadowData{false};
    std::atomic<bool> canReadShadowData{false};
    // Set from the user interface, polled by the reading thread.
    std::atomic<bool> cancelReadData{false};
    // How far the last record read got. A read that stopped early keeps what it read in
    // RecordList and says so here, so that it is never taken for the whole recording:
    // - Whole: every record the statistics promised (readData answered true);
    // - Cancelled: the user stopped it; it completed as usual and answered true. A segment
    //   list dismissed before anything was read also counts as cancelled, answering false;
    // - AddressRangeEnd: the rest lies beyond what the protocol can address (true);
    // - Short: the logger answered no more records before the promised count (true);
    // - Failed: an exchange failed (a silent or unplugged logger, replies that never held)
    //   or the record count was unknown because the statistics could not be read. readData
    //   answered false, posted no completion and recomputed no statistics; the records
    //   read before the failure stay.
    // readError() says why for every extent but Whole. Both are written by the reading
    // thread: read them once readData has returned (or its completion has arrived).
    enum class ReadExtent { Whole, Cancelled, AddressRangeEnd, Short, Failed };
    ReadExtent readExtent = ReadExtent::Whole;
    bool isPartialRead() const { return readExtent != ReadExtent::Whole; }
    // Why the last record read is not the whole recording, naming the logger's node and how
    // many records were read of how many; empty after a whole read. Kept until the next read
    // starts, whatever other operations fail meanwhile. A diagnostic like lastError(), not
    // translated: the window words its own message and may show this beside it.
    const QString &readError() const { return m_readError; }
    // How far the last record read of `reader` got, and why: for a read made into a copy of
    // this object.
    void takeReadOutcome(const Device &reader)
    {
        readExtent = reader.readExtent;
        m_readError = reader.m_readError;
    }

    DeviceDelegate *delegate() const { return m_delegate.load(); }
    // Not owned: its owner keeps it alive while reads run.
    void setDelegate(DeviceDelegate *delegate) { m_delegate.store(delegate); }

    void setHasHumidity(bool hasHumidity) { m_hasHumidity = hasHumidity; }
    // Kept for data sets rebuilt field by field; model classes answer their fixed name.
    void setDeviceName(const std::optional<QString> &name) { m_deviceName = name; }

protected:
    // A new empty object of the receiver's own class.
    virtual std::shared_ptr<Device> makeEmpty() const;
    // Completion of every record read that did not fail: statistics first, then the audit
    // entry and one "notification_read_data_finish".
    void completeRead();

    void fail(const QString &step, const QString &reason);
    void clearError() { m_lastError.clear(); }
    // A request that changes the logger went out whole (changingRequestsSent).
    void noteChangingRequestSent() { ++m_changingRequestsSent; }
    // For transports that wait in slices: what the whole wait came to, in place of the
    // status of its last slice.
    void noteTransportStatus(const TransportStatus &status) { m_lastTransportStatus = status; }

    // A record read starts out whole, with no message.
    void beginRead();
    // The read ends before the whole recording, for `why` (which should name the node).
    void endReadEarly(ReadExtent extent, const QString &why);
    // "N of M records" for the messages of a read that ended early: the records read so
    // far, or `read` of them.
    QString recordsReadText(qint64 promised) const;
    static QString recordsReadText(qint64 read, qint64 promised);
    // The node of the transport for messages ("/dev/hidraw3"), or "the logger" (translated)
    // without one.
    QString nodeText() const;
    // The record count the statistics promised. Nothing when the statistics were never read
    // (the read is then marked failed, naming what the statistics read ran into): a logger
    // whose count is unknown must not pass for an empty one.
    std::optional<qint64> promisedRecordCount();
    // Notes how a statistics read ended: after a failure its lastError() is kept, for a
    // later record read to name why the record count is unknown.
    void noteStatisticsRead(bool ok);

private:
    // The model's answer (a ModelAnswer flag), or `base` without a model.
    bool catalogueAnswer(quint32 flag, bool base) const;
    bool hasQuirk(quint32 flag) const;
    // The sentinel S of unused limits: 400 for protocol generations 1 to 3, else 300.
    int protocolLimitSentinel() const;

    // Seconds within the limits, from the span of the records and the alarm-zone times.
    void updateNormalTimes();
    // Statistics for a reading that came without any: the span and count of its records,
    // then every figure and alarm zone recomputed from them.
    void statisticsFromRecords();

    std::atomic<DeviceDelegate *> m_delegate{nullptr};
    // Written on the working thread, read once its operation has returned. Not copied.
    std::atomic<int> m_changingRequestsSent{0};
    std::unique_ptr<LoggerTransport> m_transport;
    mutable std::mutex m_exchangeMutex;
    TransportStatus m_lastTransportStatus;
    QString m_lastError;
    QString m_readError;
    QString m_statisticsError;
    // A logger answers a request within a few hundred milliseconds; one that has not
    // answered after two seconds is not going to.
    std::chrono::milliseconds m_readTimeout{2000};
    bool m_hasHumidity = false;
    std::optional<QString> m_deviceName;
};

using DevicePtr = std::shared_ptr<Device>;
Q_DECLARE_METATYPE(DevicePtr)
