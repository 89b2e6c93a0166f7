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
// Every serial exchange takes its reply through this one table: a reply is a whole frame of
// the kind its request expects (the marker 0x55, the kind's exact length, its status byte
// or its sum), with nothing before or after it. Replies carry no length, command or group,
// so the length is what tells a reply from a stale one joined to it; what is no whole frame
// of the kind is dropped, never read on into.
enum class ReplyKind : quint8 {
    Handshake,    // 55 A5
    Settings,     // the settings block, 159 bytes (also answers the type)
    Additional,   // the additional settings, 31 bytes
    Statistics,   // the record count and the start, 10 bytes
    RecordGroup,  // 55, the group's records, their sum
    UserInfoAck,  // 55 AB
    ClockAck,     // 55 A3
    SettingsAck,  // 55 A0
    StopAck,      // 55 AA
};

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

    // The shape of `kind`; a record group's lengths are the group's (GroupLength).
    static ReplyShape of(ReplyKind kind);
    static ReplyShape ofGroup(const GroupLength &length);
    bool fitsLength(qsizetype length) const;
    // Exactly one whole reply of this shape.
    bool isWhole(QByteArrayView bytes) const;
    // Why `bytes` is no whole reply of this shape (nothing when it is one).
    std::optional<QString> problem(QByteArrayView bytes) const;
};

// The reply `request` (a ComRequest or a ComWritePacket) expects; nothing for a frame of
// no known request.
std::optional<ReplyKind> replyKindOf(QByteArrayView request);

// Replies without a sum are trusted only whole: a reply cut short would otherwise be read
// on into the filler behind it (a settings reply cut to its first byte gives an interval
// of -3661 s). Their lengths up to the last field read:
constexpr qsizetype kSettingsReplySize = 159;   // to the humidity calibration, bytes 157-158
constexpr qsizetype kAdditionalReplySize = 31;  // to the daily extremes switch, byte 30
constexpr qsizetype kStatisticsReplySize = 10;  // to the start of the recording, bytes 3-9
// An acknowledgement: the marker and the status; some loggers send one byte more.
constexpr qsizetype kAckLeast = 2;
constexpr qsizetype kAckMost = 3;

// Why a reply to a read request cannot be used, or nothing when it can: it must be a read
// reply of at least `size` bytes.
std::optional<QString> readReplyProblem(QByteArrayView reply, qsizetype size);
// The same for the settings reply, whose recording interval must also be one (hours,
// minutes 0-59 and seconds 0-59, above 0 s): every sample time is counted from it.
std::optional<QString> settingsReplyProblem(QByteArrayView reply);

} // namespace ComFrames
