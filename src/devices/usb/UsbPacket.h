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

// What ties a reply to its request: a logger echoes the request's command in byte 4 of its
// reply and the request's address in bytes 7-8. Nothing else does: a reply that comes after
// its wait was given up looks like any other, and only the echo tells it from the answer to
// the request sent since. The firmware end frame has no address field; its reply is known by
// the command alone. The sub-command is not compared: it is not known to be echoed.
struct RequestEcho
{
    std::uint8_t command = 0;
    std::optional<std::uint16_t> address;

    // The echo a reply to `request` (a whole frame as sent) carries.
    static RequestEcho of(std::span<const std::uint8_t> request);
    // Whether `report` (the bytes that arrived) carries it. Looks at nothing else: the
    // frame's length and checksum are the reply check's.
    bool isCarriedBy(std::span<const std::uint8_t> report) const;
};

// The plain reply check: the count field when the length field lies within the report
// (12 to 64) and the checksum holds, else -1. `reply` is a whole 64-byte report.
int parsingPacket(std::span<const std::uint8_t, ReportSize> reply);

// Why a reply was refused.
enum class ReplyProblem {
    None,
    LengthOutOfRange,   // length field below 12 or above 64
    ShorterThanFrame,   // fewer bytes arrived than the length field claims
    BadChecksum,
    PayloadBeyondFrame, // the count asks for more payload than the frame carries
    PayloadBeyondRoom,  // a count above what was asked for or carried
    AnswersAnotherRequest, // a whole frame whose command or address is not the request's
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
    // The request's command and address, when the reply must carry them.
    std::optional<RequestEcho> echo;
};

// The full check every exchange applies: `report` holds the bytes that arrived (the rest
// of a 64-byte buffer does not count). A reply is accepted only when its length field lies
// between 12 and 64 and within what arrived, its checksum holds, it carries the request's
// echo (when one is expected), and its payload fits both the frame and the caller's room.
ReplyCheck checkReply(std::span<const std::uint8_t> report, const ReplyExpectation &expectation);

} // namespace UsbPacket
