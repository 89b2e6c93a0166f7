#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

class DeviceConfig;

// The frames of the serial loggers' protocol. A read request is the 5-byte `ComRequest`
// (CC 00 code argument sum); every write is a `ComWritePacket` (33 station operation 00,
// the payload, then the 8-bit sum of all bytes before it). Replies carry no length: a read
// reply starts with 0x55, a write reply has its status in byte 1, and a record group ends
// with the sum of the bytes before it.
namespace ComFrames {

enum Request : quint8 {
    StatisticsRequest = 0x01,
    RecordGroupRequest = 0x02,
    SettingsRequest = 0x06, // also answers the model type
    HandshakeRequest = 0x0A,
    AdditionalSettingsRequest = 0x0C,
};

enum WriteOperation : quint8 {
    SettingsWrite = 0x05,
    ClockWrite = 0x07,
    StopWrite = 0x08,
    UserInfoWrite = 0x09,
};

constexpr quint8 kReadReplyMarker = 0x55;
// Byte 1 of an accepted reply.
constexpr quint8 kHandshakeAccepted = 0xA5;
constexpr quint8 kSettingsWritten = 0xA0;
constexpr quint8 kClockWritten = 0xA3;
constexpr quint8 kStopped = 0xAA;
constexpr quint8 kUserInfoWritten = 0xAB;

// Bytes of the trip description in the user-information frame.
constexpr qsizetype kTripDescriptionBytes = 100;

// The 8-bit sum of the bytes.
quint8 sum8(QByteArrayView bytes);
// Stores the sum of bytes 0 .. length-1 at `length` (the buffer grows when it must).
void checkSum(QByteArray &buffer, qsizetype length);

// CC 00 code argument sum.
QByteArray comRequest(quint8 code, quint8 argument = 0);
// The request of record group `group` (its low 8 bits).
QByteArray recordGroupRequest(int group);

// 33 station operation 00, the payload, the sum.
QByteArray comWritePacket(quint8 station, quint8 operation, QByteArrayView payload);
// The trip description as UTF-8 in 100 bytes, cut at a character boundary, zero-padded.
QByteArray userInfoWrite(quint8 station, const std::optional<QString> &tripDescription);
// The date's local wall-clock reading: year (big-endian), month, day, hour, minute, second.
QByteArray clockWrite(quint8 station, const QDateTime &now);
QByteArray stopWrite(quint8 station);
// The settings frame of the parameter set, with its sum.
QByteArray settingsWrite(const DeviceConfig &config, bool isSupportAdditional);

// A read reply: at least one byte, the first 0x55.
bool isReadReply(QByteArrayView reply);
// A write (or handshake) reply: at least two bytes, byte 1 the given status.
bool hasStatus(QByteArrayView reply, quint8 status);
// A record group: its last byte is the sum of the bytes before it.
bool groupSumMatches(QByteArrayView reply);
// A record group whose records (between byte 0 and the sum, `recordSize` bytes each) are
// all byte for byte alike: what a steady room or a probe reporting its no-value gives.
bool groupRecordsAlike(QByteArrayView reply, int recordSize);

// The lengths a record group's reply may have: byte 0, its records of `recordSize` bytes,
// the sum. A group that must give `expected` records of the `perGroup` a full group holds
// is exactly that long; a last group (expected below perGroup) may hold more, up to a full
// group (a logger still recording, or one that fills its last group). Anything else is not
// one group's reply: two replies read as one can end in a matching sum.
struct GroupLength
{
    qsizetype least = 0;
    qsizetype most = 0;
    int recordSize = 1;

    static GroupLength of(qsizetype expected, qsizetype perGroup, int recordSize);
    bool fits(qsizetype length) const;
    // "402", or "98-402" for a last group.
    QString text() const;
};

// ---- the reply each request expects ---------------------------------------------------
// Every serial exchange takes its reply through this one table. Replies carry no length,
// command or group; what the format tests is the marker 0x55 in byte 0, the status byte of a
// write's reply and the sum of a record group, and it reads each reply into an area of a
// given size. So a reply is taken in every form that allows: from the bytes its layout reads
// for the model (a model without humidity needs none of the humidity bytes) up to the
// area's size, the bytes beyond the layout ignored (a trailing sum, a zero, padding); a
// record group is its whole records and their sum over every byte before it. Which reply is
// whose is the exchange's business (ComDevice): the bytes alone cannot tell a reply from a
// stale one joined to it.
enum class ReplyKind : quint8 {
    Handshake,    // 55 A5
    Type,         // the settings reply, of which the type query needs bytes 0-3
    Settings,     // the settings block (also answers the type)
    Additional,   // the additional settings
    Statistics,   // the record count and the start
    RecordGroup,  // 55, the group's records, their sum
    UserInfoAck,  // 55 AB
    ClockAck,     // 55 A3
    SettingsAck,  // 55 A0
    StopAck,      // 55 AA
};

// The bytes the layouts read: the settings block to the humidity calibration (bytes 157-158),
// without humidity to the temperature calibration (byte 152); the additional settings to the
// daily extremes switch (byte 30); the statistics to the start of the recording (bytes 3-9);
// an acknowledgement to its status (byte 1); the type query to the type (byte 3).
constexpr qsizetype kSettingsLayout = 159;
constexpr qsizetype kSettingsLayoutWithoutHumidity = 153;
constexpr qsizetype kAdditionalLayout = 31;
constexpr qsizetype kStatisticsLayout = 10;
constexpr qsizetype kAckLayout = 2;
constexpr qsizetype kTypeLayout = 4;
// The areas the format reads each reply into.
constexpr qsizetype kSettingsArea = 512;
constexpr qsizetype kAdditionalArea = 512;
constexpr qsizetype kStatisticsArea = 20;
constexpr qsizetype kShortAckArea = 10; // handshake, clock, stop
constexpr qsizetype kLongAckArea = 50;  // trip description, settings

struct ReplyShape
{
    ReplyKind kind = ReplyKind::Handshake;
    // The lengths the reply may have: least, least + step, ... most.
    qsizetype least = 0;
    qsizetype most = 0;
    qsizetype step = 1;
    // Byte 1 of an acknowledgement.
    std::optional<quint8> status;
    // The last byte is the sum of the bytes before it.
    bool summed = false;

    // The shape of `kind`; the settings layout depends on whether the model has humidity; a
    // record group's lengths are the group's (ofGroup).
    static ReplyShape of(ReplyKind kind, bool hasHumidity = true);
    static ReplyShape ofGroup(const GroupLength &length);
    bool fitsLength(qsizetype length) const;
    // One reply of this shape, in any of its forms.
    bool isWhole(QByteArrayView bytes) const;
    // Why `bytes` is no reply of this shape (nothing when it is one), naming the kind, what
    // arrived and what the format asks.
    std::optional<QString> problem(QByteArrayView bytes) const;
    // "the settings reply", for messages.
    QString kindText() const;
};

// The reply `request` (a ComRequest or a ComWritePacket) expects; nothing for a frame of
// no known request.
std::optional<ReplyKind> replyKindOf(QByteArrayView request);

// Why a settings reply that is whole cannot be used: its recording interval must be one
// (hours, minutes 0-59 and seconds 0-59, above 0 s), for every sample time is counted from it.
std::optional<QString> settingsIntervalProblem(QByteArrayView reply);
// The logger's running clock in a settings reply (bytes 31-37: year big-endian, month, day,
// hour, minute, second) as seconds on its own wall clock, which knows no zone and no summer
// time: two replies' clocks subtract to the seconds it ran between them. None where the
// bytes are no date.
std::optional<qint64> settingsClockSeconds(QByteArrayView reply);

} // namespace ComFrames
