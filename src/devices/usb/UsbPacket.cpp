/*
 * Builds the request frames for a HID logger and judges the reports that come back. The builders
 * clear the bytes they use, fill in header, count and data, and compute the checksum last because
 * it covers everything before it. On the way back, RequestEcho::of takes from the sent request
 * what its reply must repeat, and checkReply holds a report against that echo and the caller's
 * limits. The functions share no state: a caller that passes a buffer owns it and must make it
 * large enough for the whole frame.
 */
#include "devices/usb/UsbPacket.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>

namespace UsbPacket {

namespace {

// Leaves bytes 2 and 6 alone, so the caller must have cleared them. One data byte gives a length
// of 13; an address keeps its low 16 bits, so 0x12345 goes out as 0x2345.
void writeHeader(std::span<std::uint8_t> frame, int dataLength, std::uint8_t command, std::uint8_t subCommand,
                 std::uint32_t address)
{
    frame[0] = StartByte;
    frame[1] = SecondByte;
    frame[3] = std::uint8_t((dataLength + FrameOverhead) & 0xFF);
    frame[4] = command;
    frame[5] = subCommand;
    frame[7] = std::uint8_t((address >> 8) & 0xFF);
    frame[8] = std::uint8_t(address & 0xFF);
}

// Must run after every other byte is set. With one data byte it sums bytes 0 to 11 and writes the
// result to byte 12.
void sealFrame(std::span<std::uint8_t> frame, int dataLength)
{
    const auto end = std::size_t(HeaderSize + dataLength);
    frame[end] = checksum(frame.first(end));
}

QByteArray toBytes(std::span<const std::uint8_t> frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
}

} // namespace

std::uint8_t checksum(std::span<const std::uint8_t> bytes)
{
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    // Masking once at the end equals wrapping at each step: 0x33 + 0xCC + 0x02 is 0x101, which
    // gives 0x01.
    return std::uint8_t(sum & 0xFF);
}

void initializePacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                      std::uint32_t address, std::uint32_t count, std::span<const std::uint8_t> data)
{
    const int n = int(data.size());
    std::fill_n(frame.begin(), FrameOverhead + n, std::uint8_t(0));
    writeHeader(frame, n, command, subCommand, address);
    // The count is independent of data.size(), so a read can ask for bytes while carrying none. A
    // count of 300 goes out as 0x01, 0x2C.
    frame[9] = std::uint8_t((count >> 8) & 0xFF);
    frame[10] = std::uint8_t(count & 0xFF);
    std::copy(data.begin(), data.end(), frame.begin() + HeaderSize);
    sealFrame(frame, n);
}

void initializeReadDataPacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                              std::uint32_t address, std::uint32_t count)
{
    std::fill_n(frame.begin(), FrameOverhead, std::uint8_t(0));
    writeHeader(frame, 0, command, subCommand, address);
    frame[10] = std::uint8_t(count & 0xFF);
    sealFrame(frame, 0);
}

void initializeHDQ8AReadDataPacket(std::span<std::uint8_t> frame, std::uint8_t command, std::uint8_t subCommand,
                                   std::uint32_t address, std::uint32_t count)
{
    // The call below clears only the first 12 bytes; without this wider fill, old buffer contents
    // would go out in the rest of the report.
    std::fill_n(frame.begin(), ReportSize, std::uint8_t(0));
    initializeReadDataPacket(frame, command, subCommand, address, count);
}

void initializeWriteFileProPertiesPacket(std::span<std::uint8_t> frame, QByteArrayView image)
{
    std::fill_n(frame.begin(), FirmwarePropertiesSize, std::uint8_t(0));
    frame[0] = StartByte;
    frame[1] = SecondByte;
    frame[3] = FirmwarePropertiesSize;
    frame[4] = Command::Firmware;
    frame[5] = SubCommand::FirmwareProperties;
    frame[10] = 8; // eight data bytes follow
    const auto size = std::uint32_t(image.size());
    frame[11] = std::uint8_t(size >> 24);
    frame[12] = std::uint8_t(size >> 16);
    frame[13] = std::uint8_t(size >> 8);
    frame[14] = std::uint8_t(size);
    // Reverses the word: image bytes 78 56 34 12 at offsets 8 to 11 go out as 12 34 56 78 in frame
    // bytes 15 to 18.
    for (int i = 0; i < 4; ++i)
        frame[15 + i] = std::uint8_t(image[11 - i]);
    frame[19] = checksum(frame.first(19));
}

void initializeFWFilePacket(std::span<std::uint8_t> frame, int chunk, std::span<const std::uint8_t> data)
{
    const int n = int(data.size());
    const int length = n + FirmwareFrameOverhead;
    std::fill_n(frame.begin(), length, std::uint8_t(0));
    frame[0] = StartByte;
    frame[1] = SecondByte;
    // A full chunk of 48 bytes gives 64, exactly one report, with the checksum in its last byte,
    // 63.
    frame[3] = std::uint8_t(length);
    frame[4] = Command::Firmware;
    frame[5] = SubCommand::FirmwareData;
    // Bytes 9-10 count what follows: the chunk number, the chunk length and the data.
    frame[9] = std::uint8_t((n + 4) >> 8);
    frame[10] = std::uint8_t(n + 4);
    frame[11] = std::uint8_t(chunk >> 8);
    frame[12] = std::uint8_t(chunk);
    frame[13] = std::uint8_t(n >> 8);
    frame[14] = std::uint8_t(n);
    std::copy(data.begin(), data.end(), frame.begin() + 15);
    frame[std::size_t(15 + n)] = checksum(frame.first(std::size_t(15 + n)));
}

QByteArray commitSettingsFrame()
{
    // Twelve bytes of overhead plus the single data byte.
    std::uint8_t frame[13];
    const std::uint8_t data[] = {SubCommand::CommitSettings};
    initializePacket(frame, Command::Control, SubCommand::CommitSettings, 0, 1, data);
    return toBytes(frame);
}

QByteArray stopRecordingFrame()
{
    std::uint8_t frame[13];
    const std::uint8_t data[] = {0x00};
    initializePacket(frame, Command::Control, SubCommand::StopRecording, 0, 1, data);
    return toBytes(frame);
}

QByteArray firmwareEndFrame()
{
    std::uint8_t frame[FirmwareEndSize] = {StartByte, SecondByte, 0, FirmwareEndSize, Command::Firmware,
                                           SubCommand::FirmwareEnd, 0, 0};
    // This short frame has its checksum in byte 7, where the general frame has its address. The
    // sum is 0x11B, so the byte is 0x1B.
    frame[7] = checksum(std::span(frame).first(7));
    return toBytes(frame);
}

const ReplyForm &replyFormOf(RequestKind kind)
{
    for (const ReplyForm &form : ReplyForms) {
        if (form.kind == kind)
            return form;
    }
    // A kind without a row of its own ends up here and is treated as the first row, so a new
    // RequestKind needs its entry in ReplyForms.
    return ReplyForms[0];
}

RequestEcho RequestEcho::of(RequestKind kind, std::span<const std::uint8_t> request)
{
    const ReplyForm &form = replyFormOf(kind);
    RequestEcho echo;
    echo.command = form.command;
    echo.subCommand = form.subCommand;
    // The address stays empty when the kind does not echo one or the request is too short to hold
    // it; isCarriedBy then compares only command and sub-command.
    if (form.echoesAddress && request.size() > 8)
        echo.address = std::uint16_t(request[7] << 8 | request[8]);
    return echo;
}

bool RequestEcho::isCarriedBy(std::span<const std::uint8_t> frame) const
{
    // The size test comes first because the address check reads up to byte 8.
    if (frame.size() <= 8 || frame[4] != command || frame[5] != subCommand)
        return false;
    return !address || std::uint16_t(frame[7] << 8 | frame[8]) == *address;
}

// Bit 16 marks that an address is present, which keeps address 0 distinct from no address. Command
// 0x03, sub-command 0 and address 0x38 give 0x300010038.
std::uint64_t RequestEcho::key() const
{
    return std::uint64_t(command) << 32 | std::uint64_t(subCommand) << 24 | (address ? 1ULL << 16 | *address : 0);
}

QString describeReport(std::span<const std::uint8_t> report)
{
    // Nine bytes are needed to reach the end of the address. Length field and checksum are not
    // tested, so a damaged report can still be described.
    if (report.size() < 9 || report[0] != StartByte || report[1] != SecondByte)
        return localizedFormat(QStringLiteral("%@字节"), {qint64(report.size())});
    const auto hex = [](std::uint8_t byte) { return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')); };
    return localizedFormat(QStringLiteral("%1$@字节，命令%2$@，子命令%3$@，地址%4$@"),
                           {qint64(report.size()), hex(report[4]), hex(report[5]), int(report[7] << 8 | report[8])});
}

int parsingPacket(std::span<const std::uint8_t, ReportSize> reply)
{
    // A unit size of 0 and the largest 16-bit room let every count through, and no echo is set, so
    // only the frame itself is judged.
    const ReplyCheck check = checkReply(reply, ReplyExpectation{0, 0xFFFF});
    return check.isOk() ? check.count : -1;
}

// The order of the tests matters: each one secures the bytes that the next ones read, and the
// count is looked at only once the frame is known to be whole.
ReplyCheck checkReply(std::span<const std::uint8_t> report, const ReplyExpectation &expectation)
{
    const auto refuse = [](ReplyProblem problem) { return ReplyCheck{problem, -1}; };
    if (report.size() < 4)
        return refuse(ReplyProblem::ShorterThanFrame);
    if (report[0] != StartByte || report[1] != SecondByte)
        return refuse(ReplyProblem::NoStartMarker);
    const int length = report[2] * 256 + report[3];
    if (length < FrameOverhead || length > ReportSize)
        return refuse(ReplyProblem::LengthOutOfRange);
    // From here on at least 12 bytes are present, so the checksum, echo and count can be read
    // without further size tests.
    if (std::size_t(length) > report.size())
        return refuse(ReplyProblem::ShorterThanFrame);
    if (checksum(report.first(std::size_t(length - 1))) != report[std::size_t(length - 1)])
        return refuse(ReplyProblem::BadChecksum);
    // The rest of the report is padding, which the format leaves open: whatever a logger
    // leaves there (zeros, 0xFF, its buffer's old bytes, the start of its next reply) is
    // not the reply's, and a frame whose checksum holds stands on its own.
    if (expectation.echo && !expectation.echo->isCarriedBy(report))
        return refuse(ReplyProblem::AnswersAnotherRequest);

    const int count = report[9] * 256 + report[10];
    // For 8-byte records in a 64-byte frame, 6 units need 48 of the 52 payload bytes and pass,
    // while 7 need 56 and are refused. A unit size of 0 leaves only the room as a limit.
    if (count * expectation.unitSize > length - FrameOverhead)
        return refuse(ReplyProblem::PayloadBeyondFrame);
    if (count > expectation.room)
        return refuse(ReplyProblem::PayloadBeyondRoom);
    return ReplyCheck{ReplyProblem::None, count};
}

QString ReplyCheck::describe() const
{
    switch (problem) {
    case ReplyProblem::None:
        return localizedString(QStringLiteral("应答已被接受"));
    case ReplyProblem::NoStartMarker:
        return localizedString(QStringLiteral("应答不以帧的起始标记开头"));
    case ReplyProblem::LengthOutOfRange:
        return localizedString(QStringLiteral("应答的长度字段不在12到64字节之间"));
    case ReplyProblem::ShorterThanFrame:
        return localizedString(QStringLiteral("应答比其长度字段所示的帧短"));
    case ReplyProblem::BadChecksum:
        return localizedString(QStringLiteral("应答的校验和不正确"));
    case ReplyProblem::PayloadBeyondFrame:
        return localizedString(QStringLiteral("应答声明的数据多于其帧所携带的数据"));
    case ReplyProblem::PayloadBeyondRoom:
        return localizedString(QStringLiteral("应答的数量超出了请求所要求或携带的数量"));
    case ReplyProblem::AnswersAnotherRequest:
        return localizedString(QStringLiteral("应答的命令、子命令或地址不是该请求的"));
    }
    // Reached only by a value outside the enum; leaving out a default label lets compilers warn
    // when a new problem has no text.
    return {};
}

} // namespace UsbPacket
