#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The request and reply frames of the HID loggers. Every request is one output report whose
// report ID is the frame's first byte (0x33); every reply is one input report of 64 bytes
// that carries a frame of the same shape:
//
//   0     0x33          start byte, also the report ID
//   1     0xCC
//   2-3   length L      data bytes + 12, checksum included (builders write byte 3 only)
//   4     command
//   5     sub-command
//   6     0
//   7-8   address       byte offset into a block, or the index of a first record
//   9-10  count         bytes or records wanted, carried, or (in a reply) following
//   11..  data
//   L-1   checksum      sum of every byte before it, modulo 256
//
// Multi-byte fields are big-endian. The firmware frames arrange bytes 6 onward their own
// way (see the firmware builders). Nothing here does input or output.
namespace UsbPacket {

inline constexpr int ReportSize = 64;
inline constexpr int HeaderSize = 11;    // bytes before the data
inline constexpr int FrameOverhead = 12; // header and checksum
inline constexpr int MaxPayload = ReportSize - FrameOverhead;
inline constexpr std::uint8_t StartByte = 0x33;
inline constexpr std::uint8_t SecondByte = 0xCC;
// The record address field holds 16 bits: a frame cannot start beyond this record.
inline constexpr long long LastAddressableRecord = 0xFFFF;

namespace Command {
inline constexpr std::uint8_t ReadRecords = 0x01;
inline constexpr std::uint8_t ReadSettings = 0x03;
inline constexpr std::uint8_t WriteSettings = 0x04;
inline constexpr std::uint8_t ReadStatistics = 0x05;
inline constexpr std::uint8_t Control = 0xC0;
inline constexpr std::uint8_t Firmware = 0x11;
} // namespace Command

namespace SubCommand {
inline constexpr std::uint8_t None = 0x00;
inline constexpr std::uint8_t WithPreShadowRecords = 0x01; // 4-byte record reads
inline constexpr std::uint8_t CommitSettings = 0x02;       // Control
inline constexpr std::uint8_t StopRecording = 0x03;        // Control
inline constexpr std::uint8_t FirmwareProperties = 0x01;   // Firmware
inline constexpr std::uint8_t FirmwareData = 0x02;
inline constexpr std::uint8_t FirmwareEnd = 0x03;
} // namespace SubCommand

inline constexpr int FirmwarePropertiesSize = 20;
inline constexpr int FirmwareEndSize = 8;
inline constexpr int FirmwareChunkSize = 48;
inline constexpr int FirmwareFrameOverhead = 16;
// The properties frame carries image bytes 8 to 11.
inline constexpr int FirmwareMinimumImageSize = 12;

// Sum of the bytes, modulo 256.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

// The general frame: clears 12 + data bytes of `frame`, then writes the header with `count`
// in bytes 9-10, the data at 11 and the checksum after it. `frame` must hold them.
void initializePacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                      std::uint32_t address, std::uint32_t count, std::span<const std::uint8_t> data = {});
// As the general frame, with byte 9 always 0 and byte 10 the low byte of the count: the
// 8-byte record read.
void initializeReadDataPacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                              std::uint32_t address, std::uint32_t count);
// The 4-byte record read, which goes out as a whole report: clears 64 bytes, then builds as
// initializeReadDataPacket. `frame` must hold 64 bytes.
void initializeHDQ8AReadDataPacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                                   std::uint32_t address, std::uint32_t count);

// The 20-byte firmware properties frame: the image size, then the little-endian word at
// image offset 8 sent most significant byte first. The image must hold at least 12 bytes.
void initializeWriteFileProPertiesPacket(std::span<std::uint8_t> frame, QByteArrayView image);
// The data frame of chunk `chunk` carrying `data` (at most 48 bytes); `frame` must hold
// data.size() + 16 bytes.
void initializeFWFilePacket(std::span<std::uint8_t> frame, int chunk, std::span<const std::uint8_t> data);
// The fixed frames.
QByteArray commitSettingsFrame();
QByteArray stopRecordingFrame();
QByteArray firmwareEndFrame();

// Every request that is answered, by kind. A reply is taken only as a whole frame of the
// kind its request expects (ReplyForm); everything else is dropped by the reply wait.
enum class RequestKind {
    EightByteRecords,  // 0x01/0x00, six 8-byte records per reply
    CompactRecords,    // 0x01/0x00, twelve 4-byte records (mode 0xD009, the Pro models)
    PreShadowRecords,  // 0x01/0x01, twelve 4-byte records from the ones kept before the start
    Settings,          // 0x03, a piece of the 450-byte settings block
    Statistics,        // 0x05, a piece of the 600-byte statistics block
    SettingsPiece,     // 0x04, a written piece; the count says how much of it was taken
    Commit,            // 0xC0/0x02, stores the written settings and starts a new recording
    Stop,              // 0xC0/0x03
    FirmwareEnd,       // 0x11/0x03, the end of a firmware image
};

// What the reply to a kind of request carries. A logger echoes its request's command in
// byte 4, its sub-command in byte 5 and its address in bytes 7-8: nothing else ties a reply
// to its request, and a reply that comes after its wait was given up looks like any other.
// The firmware end frame has no address field: its reply cannot be told from the reply to
// an earlier firmware end.
struct ReplyForm
{
    RequestKind kind;
    std::uint8_t command;
    std::uint8_t subCommand;
    bool echoesAddress;
    // Payload bytes per counted unit; 0 when the count carries no payload (the replies to
    // written frames, whose count says how much the logger took).
    int unitSize;
    // Whether sending the request changes what later reads answer: a reply to a read that
    // was given up before it no longer holds the logger's data.
    bool changesLogger;
};

// The one table every HID exchange uses.
inline constexpr ReplyForm ReplyForms[] = {
    {RequestKind::EightByteRecords, Command::ReadRecords, SubCommand::None, true, 8, false},
    {RequestKind::CompactRecords, Command::ReadRecords, SubCommand::None, true, 4, false},
    {RequestKind::PreShadowRecords, Command::ReadRecords, SubCommand::WithPreShadowRecords, true, 4, false},
    {RequestKind::Settings, Command::ReadSettings, SubCommand::None, true, 1, false},
    {RequestKind::Statistics, Command::ReadStatistics, SubCommand::None, true, 1, false},
    {RequestKind::SettingsPiece, Command::WriteSettings, SubCommand::None, true, 0, true},
    {RequestKind::Commit, Command::Control, SubCommand::CommitSettings, true, 0, true},
    {RequestKind::Stop, Command::Control, SubCommand::StopRecording, true, 0, true},
    {RequestKind::FirmwareEnd, Command::Firmware, SubCommand::FirmwareEnd, false, 0, true},
};
const ReplyForm &replyFormOf(RequestKind kind);

// What ties a reply to one request sent: its kind's command and sub-command and, where the
// kind echoes it, the request's address.
struct RequestEcho
{
    std::uint8_t command = 0;
    std::uint8_t subCommand = 0;
    std::optional<std::uint16_t> address;

    // The echo a reply to `request` (a whole frame as sent, of `kind`) carries.
    static RequestEcho of(RequestKind kind, std::span<const std::uint8_t> request);
    // Whether `frame` (a whole frame, checked) carries it.
    bool isCarriedBy(std::span<const std::uint8_t> frame) const;
    // One number per echo, to note on the stream which replies are still owed.
    std::uint64_t key() const;
    bool operator==(const RequestEcho &) const = default;
};

// What a report that arrived holds, for a message: its length and, when it begins as a
// frame does, its command, sub-command and address.
QString describeReport(std::span<const std::uint8_t> report);

// The plain reply check: the count field when the length field lies within the report
// (12 to 64) and the checksum holds, else -1. `reply` is a whole 64-byte report.
int parsingPacket(std::span<const std::uint8_t, ReportSize> reply);

// Why a reply was refused.
enum class ReplyProblem {
    None,
    NoStartMarker,      // the report does not begin with 0x33 0xCC
    LengthOutOfRange,   // length field below 12 or above 64
    ShorterThanFrame,   // fewer bytes arrived than the length field claims
    BadChecksum,
    PayloadBeyondFrame, // the count asks for more payload than the frame carries
    PayloadBeyondRoom,  // a count above what was asked for or carried
    AnswersAnotherRequest, // a whole frame whose command, sub-command or address is not the request's
};

struct ReplyCheck
{
    ReplyProblem problem = ReplyProblem::None;
    int count = -1; // the count field when accepted
    bool isOk() const { return problem == ReplyProblem::None; }
    QString describe() const;
};

// What a reply's count stands for in the exchange at hand.
struct ReplyExpectation
{
    ReplyExpectation(int unitSize = 1, int room = MaxPayload)
        : unitSize(unitSize)
        , room(room)
    {
    }

    // Payload bytes per counted unit: 1 for block reads, 8 or 4 for records, 0 when the
    // count carries no payload (the replies to written frames, whose count says how much of
    // the piece the logger took, 0 when it wants no more).
    int unitSize = 1;
    // The highest count the exchange allows: what the caller can take in, or what the
    // request carried.
    int room = MaxPayload;
    // The request's command, sub-command and address, when the reply must carry them.
    std::optional<RequestEcho> echo;
};

// The full check every exchange applies: `report` holds the bytes that arrived (the rest
// of a 64-byte buffer does not count). A reply is accepted only as one whole frame: it
// begins with the start marker, its length field lies between 12 and 64 and within what
// arrived, its checksum holds, it carries the request's echo (when one is expected), and its
// payload fits both the frame and the caller's room. What follows the frame in its report
// is padding, whatever it holds.
ReplyCheck checkReply(std::span<const std::uint8_t> report, const ReplyExpectation &expectation);

} // namespace UsbPacket
