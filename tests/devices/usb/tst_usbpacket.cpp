/*
 * Compares the request frames UsbPacket builds with handwritten bytes, and feeds its reply checks
 * well-formed, damaged and mismatched frames. The table-driven tests come in pairs: Qt Test runs a
 * function ending in _data first, then its partner once for each row. For requests, the builders
 * already run while the table is filled, so the test itself only compares. For replies, the rows
 * hold raw reports plus the expected verdict, and the test makes the call. No test leaves state
 * for another, so they can run alone or in a different order.
 */
#include "devices/usb/UsbPacket.h"
#include "support/SuiteMain.h"

#include <QTest>

#include <array>

// The frames the program sends, byte for byte as the loggers expect them, and the check that
// decides which replies it takes. Expected bytes are written out by hand from the frame
// table, checksums included.
class TestUsbPacket : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a table with its test by name alone, so renaming one without the other leaves
    // QFETCH with no columns to read.
    void requestFrames_data();
    void requestFrames();
    void fourByteRecordRequestFillsTheReport();
    void firmwareFrames();
    void replyCheck_data();
    void replyCheck();
    void plainReplyCheck();
    void replyEcho_data();
    void replyEcho();
};

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a mistyped byte in a
// table gives a shorter or shifted array, not an error.
QByteArray packetHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A buffer full of leftovers, so that a builder that forgets to clear shows.
std::array<std::uint8_t, 64> dirtyBuffer()
{
    std::array<std::uint8_t, 64> buffer;
    buffer.fill(0xA5);
    return buffer;
}

// The bytes are copied, so the result outlives the local buffers of the callers. The length is not
// checked here: it must lie between 0 and 64, as a negative one would make QByteArray look for a
// terminating zero instead.
QByteArray packetBytes(const std::array<std::uint8_t, 64> &buffer, int length)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), length);
}

} // namespace

void TestUsbPacket::requestFrames_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");

    // Builds a frame in a dirty buffer and keeps 12 bytes plus the payload: 11 header bytes, the
    // data, and one checksum byte. The data is a by-value parameter, so the span into it stays
    // valid during the call. With no data the span is empty and the frame is 12 bytes long.
    auto general = [](std::uint8_t cmd, std::uint8_t sub, std::uint32_t address, std::uint32_t count,
                      QByteArray data = {}) {
        auto buffer = dirtyBuffer();
        UsbPacket::initializePacket(buffer, cmd, sub, address, count,
                                    std::span(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size())));
        return packetBytes(buffer, 12 + int(data.size()));
    };
    // Only the 12 frame bytes are kept, so leftovers inside the header show here but those after
    // the checksum do not; fourByteRecordRequestFillsTheReport looks at the rest of the buffer.
    auto records = [](std::uint32_t address, std::uint32_t count) {
        auto buffer = dirtyBuffer();
        UsbPacket::initializeReadDataPacket(buffer, 0x01, 0x00, address, count);
        return packetBytes(buffer, 12);
    };

    // Counting from 0, bytes 2-3 hold the whole frame length, 4 the command, 5 the sub-command,
    // 7-8 the address with its high byte first, 10 the count, and the last byte the checksum. That
    // is the low byte of the sum of all bytes before it: 33 + CC + 0C + 03 + 32 is 0x140, which
    // leaves 40.
    QTest::newRow("settings at 0") << general(0x03, 0, 0, 50) << packetHex("33 CC 00 0C 03 00 00 00 00 00 32 40");
    QTest::newRow("settings at 100") << general(0x03, 0, 100, 50) << packetHex("33 CC 00 0C 03 00 00 00 64 00 32 A4");
    QTest::newRow("statistics at 0") << general(0x05, 0, 0, 48) << packetHex("33 CC 00 0C 05 00 00 00 00 00 30 40");
    QTest::newRow("third 8-byte record frame") << records(12, 6) << packetHex("33 CC 00 0C 01 00 00 00 0C 00 06 1E");
    // Only the low 16 bits of an address fit; a record read never carries a count above 255.
    QTest::newRow("address above 16 bits") << records(0x1000C, 0x106) << packetHex("33 CC 00 0C 01 00 00 00 0C 00 06 1E");
    // One payload byte makes the frame 13 bytes, 0x0D, and moves the checksum from byte 11 to byte
    // 12.
    QTest::newRow("stop, built") << general(0xC0, 0x03, 0, 1, packetHex("00")) << packetHex("33 CC 00 0D C0 03 00 00 00 00 01 00 D0");
    // The ready-made frame must equal the one built above from its parts. The whole array is
    // compared, so it has to be exactly 13 bytes with no padding.
    QTest::newRow("stop") << UsbPacket::stopRecordingFrame() << packetHex("33 CC 00 0D C0 03 00 00 00 00 01 00 D0");
    QTest::newRow("commit, built") << general(0xC0, 0x02, 0, 1, packetHex("02")) << packetHex("33 CC 00 0D C0 02 00 00 00 00 01 02 D1");
    QTest::newRow("commit") << UsbPacket::commitSettingsFrame() << packetHex("33 CC 00 0D C0 02 00 00 00 00 01 02 D1");
    // This frame is only 8 bytes long: it has no address, count or payload, and its checksum sits
    // at byte 7.
    QTest::newRow("firmware end") << UsbPacket::firmwareEndFrame() << packetHex("33 CC 00 08 11 03 00 1B");
}

void TestUsbPacket::requestFrames()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void TestUsbPacket::fourByteRecordRequestFillsTheReport()
{
    auto buffer = dirtyBuffer();
    // 24000 is 0x5DC0, so both address bytes are nonzero and a swapped order would show.
    UsbPacket::initializeHDQ8AReadDataPacket(buffer, 0x01, 0x01, 24000, 12);
    const QByteArray frame = packetBytes(buffer, 64);
    QCOMPARE(frame.left(12).toHex(' '), packetHex("33 CC 00 0C 01 01 00 5D C0 00 0C 36").toHex(' '));
    // The 52 bytes after the checksum must be zero. The buffer started out filled with 0xA5, so
    // they are zero only if the builder cleared them.
    QCOMPARE(frame.mid(12), QByteArray(52, '\0'));
}

void TestUsbPacket::firmwareFrames()
{
    // Each byte is its offset plus one, so a chunk taken from the wrong place shows. Bytes 8 to 11
    // are then replaced by 11 22 33 44, which read as a little-endian word give 0x44332211.
    QByteArray image(100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i + 1);
    image[8] = char(0x11);
    image[9] = char(0x22);
    image[10] = char(0x33);
    image[11] = char(0x44);

    // The array is exactly as long as the frame: 11 header bytes, 8 of payload and the checksum
    // make 20, or 0x14.
    std::array<std::uint8_t, 20> properties;
    properties.fill(0xA5);
    UsbPacket::initializeWriteFileProPertiesPacket(properties, image);
    // The size, then the little-endian word at offset 8 with its most significant byte first.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(properties.data()), 20).toHex(' '),
             packetHex("33 CC 00 14 11 01 00 00 00 00 08 00 00 00 64 44 33 22 11 3B").toHex(' '));

    // The last of three chunks: 4 bytes in a 20-byte frame.
    auto buffer = dirtyBuffer();
    // Offset 96 is chunk 2 times 48 bytes, and the image holds 0x61 to 0x64 there. The payload
    // count is 8, not 4, because the chunk number 00 02 and the data length 00 04 go before the
    // data.
    UsbPacket::initializeFWFilePacket(buffer, 2, std::span(reinterpret_cast<const std::uint8_t *>(image.constData()) + 96, 4));
    QCOMPARE(packetBytes(buffer, 20).toHex(' '),
             packetHex("33 CC 00 14 11 02 00 00 00 00 08 00 02 00 04 61 62 63 64 BE").toHex(' '));
}

void TestUsbPacket::replyCheck_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("received");
    // Payload bytes per counted unit: 1 for plain bytes, 4 for 4-byte records, and 0 when the
    // count stands for no payload in the reply.
    QTest::addColumn<int>("unitSize");
    // The largest count the caller can take, in units and not in bytes. It still applies when the
    // unit size is 0, as the last row shows.
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("problem");
    // A refused reply is expected to give -1, which keeps it apart from a good reply with count 0.
    QTest::addColumn<int>("count");

    const auto padded = [](const QByteArray &frame) { return frame + QByteArray(64 - frame.size(), '\0'); };
    const QByteArray fourBytes = padded(packetHex("33 CC 00 10 03 00 00 00 00 00 04 01 02 03 04 20"));
    const QByteArray empty = padded(packetHex("33 CC 00 0C 03 00 00 00 00 00 00 0E"));
    using P = UsbPacket::ReplyProblem;

    QTest::newRow("block piece") << fourBytes << 64 << 1 << 50 << int(P::None) << 4;
    QTest::newRow("nothing more") << empty << 64 << 1 << 50 << int(P::None) << 0;
    QTest::newRow("bad sum") << padded(packetHex("33 CC 00 10 03 00 00 00 00 00 04 01 02 03 04 21")) << 64 << 1 << 50
                             << int(P::BadChecksum) << -1;
    QTest::newRow("length 0") << padded(packetHex("33 CC 00 00 03 00 00 00 00 00 00 0E")) << 64 << 1 << 50
                              << int(P::LengthOutOfRange) << -1;
    // The checksum of this frame holds, so only its length can get it refused: 12 bytes is the
    // shortest reply taken.
    QTest::newRow("length 11") << padded(packetHex("33 CC 00 0B 03 00 00 00 00 00 0D")) << 64 << 1 << 50
                               << int(P::LengthOutOfRange) << -1;
    QTest::newRow("length 65") << padded(packetHex("33 CC 00 41 03")) << 64 << 1 << 50 << int(P::LengthOutOfRange) << -1;
    // The length field reads 01 0C, which is 268, and the checksum holds. Looking at the low byte
    // alone would give a believable 12.
    QTest::newRow("length 256") << padded(packetHex("33 CC 01 0C 03 00 00 00 00 00 00 0F")) << 64 << 1 << 50
                                << int(P::LengthOutOfRange) << -1;
    // The frame says 16 bytes but only 15 count as received, so its checksum byte has not arrived.
    QTest::newRow("short report") << fourBytes << 15 << 1 << 50 << int(P::ShorterThanFrame) << -1;
    // Count 5 in a frame that carries 4 payload bytes: the checksum holds, the count lies.
    QTest::newRow("count beyond frame") << padded(packetHex("33 CC 00 10 03 00 00 00 00 00 05 01 02 03 04 21")) << 64 << 1
                                        << 50 << int(P::PayloadBeyondFrame) << -1;
    // The same bytes pass in the first row with room for 50; here a count of 4 meets room for 3.
    QTest::newRow("count beyond room") << fourBytes << 64 << 1 << 3 << int(P::PayloadBeyondRoom) << -1;
    QTest::newRow("one 4-byte record") << padded(packetHex("33 CC 00 10 01 00 00 00 00 00 01 01 02 03 04 1B")) << 64 << 4
                                       << 12 << int(P::None) << 1;
    // Four records of 4 bytes announced, one carried.
    QTest::newRow("records beyond frame") << fourBytes << 64 << 4 << 12 << int(P::PayloadBeyondFrame) << -1;
    // The format leaves the rest of the report open: a whole frame stands on its own, whatever
    // follows it.
    QByteArray markerInPadding = fourBytes;
    markerInPadding[30] = char(0x33);
    markerInPadding[31] = char(0xCC);
    QTest::newRow("padding holding a start marker") << markerInPadding << 64 << 1 << 50 << int(P::None) << 4;
    QTest::newRow("padding of 0xFF") << fourBytes.left(16) + QByteArray(48, char(0xFF)) << 64 << 1 << 50 << int(P::None) << 4;
    QTest::newRow("another frame after it") << fourBytes.left(16) + padded(packetHex("33 CC 00 0C 03 00 00 00 00 00 00 0E")).left(48)
                                            << 64 << 1 << 50 << int(P::None) << 4;
    // A reply to a written piece that echoes the request's header: its count is no payload.
    QTest::newRow("write echo") << padded(packetHex("33 CC 00 0C 04 00 00 00 32 00 32 73")) << 64 << 0 << 50 << int(P::None) << 50;
    QTest::newRow("write, more than sent") << padded(packetHex("33 CC 00 0C 04 00 00 00 32 00 33 74")) << 64 << 0 << 50
                                           << int(P::PayloadBeyondRoom) << -1;
}

// A reply is the request's only when it carries the request's command and address: a reply
// given up earlier is otherwise a well-formed frame like any other.
void TestUsbPacket::replyEcho_data()
{
    // The kind goes along with the request because the layout depends on it. In the firmware end
    // frame byte 7 is the checksum, 1B, while in the other requests it is the high byte of the
    // address.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answers");
    using K = UsbPacket::RequestKind;
    const auto padded = [](const QByteArray &frame) { return frame + QByteArray(64 - frame.size(), '\0'); };
    // Settings at offset 100, records from 12, a written piece at 50, the commit, the end.
    const int settingsKind = int(K::Settings);
    const int recordsKind = int(K::EightByteRecords);
    const QByteArray settings = packetHex("33 CC 00 0C 03 00 00 00 64 00 32 A4");
    const QByteArray records = packetHex("33 CC 00 0C 01 00 00 00 0C 00 06 1E");
    const QByteArray written = padded(packetHex("33 CC 00 0C 04 00 00 00 32 00 32 73"));
    // The request asks for 50 bytes and the reply carries 0, yet it is the answer: the count takes
    // no part in the match.
    QTest::newRow("settings, its offset") << settingsKind << settings
                                          << padded(packetHex("33 CC 00 0C 03 00 00 00 64 00 00 72")) << true;
    QTest::newRow("settings, another offset") << settingsKind << settings
                                              << padded(packetHex("33 CC 00 0C 03 00 00 00 32 00 00 40")) << false;
    // The offset is 100 on both sides, so only the command, 05 against 03, gives the reply away.
    QTest::newRow("settings, a statistics reply") << settingsKind << settings
                                                  << padded(packetHex("33 CC 00 0C 05 00 00 00 64 00 00 74")) << false;
    QTest::newRow("records, their address") << recordsKind << records
                                            << padded(packetHex("33 CC 00 0C 01 00 00 00 0C 00 00 18")) << true;
    QTest::newRow("records, address 300") << recordsKind << records
                                          << padded(packetHex("33 CC 00 0C 01 00 00 01 2C 00 00 39")) << false;
    // The address is compared whole, not only its low byte.
    QTest::newRow("records, address 268") << recordsKind << records
                                          << padded(packetHex("33 CC 00 0C 01 00 00 01 0C 00 00 19")) << false;
    // The same bytes serve as request and reply, since a device may send the header back
    // unchanged.
    QTest::newRow("written piece, its echo") << int(K::SettingsPiece) << written << written << true;
    QTest::newRow("written piece, a settings read at 50")
        << int(K::SettingsPiece) << written << padded(packetHex("33 CC 00 0C 03 00 00 00 32 00 00 40")) << false;
    QTest::newRow("commit") << int(K::Commit) << UsbPacket::commitSettingsFrame()
                            << padded(packetHex("33 CC 00 0C C0 02 00 00 00 00 00 CD")) << true;
    QTest::newRow("commit, a record reply at 0") << int(K::Commit) << UsbPacket::commitSettingsFrame()
                                                 << padded(packetHex("33 CC 00 0C 01 00 00 00 00 00 00 0C")) << false;
    // The commit and the stop share command 0xC0 and address 0.
    QTest::newRow("commit, a stop reply") << int(K::Commit) << UsbPacket::commitSettingsFrame()
                                          << padded(packetHex("33 CC 00 0C C0 03 00 00 00 00 00 CE")) << false;
    // Command 0x01 at address 0 both ways: only the sub-command tells the records kept before
    // the start from the recording's.
    QTest::newRow("records, a pre-shadow reply") << int(K::CompactRecords) << packetHex("33 CC 00 0C 01 00 00 00 00 00 0C 18")
                                                 << padded(packetHex("33 CC 00 0C 01 01 00 00 00 00 00 0D")) << false;
    QTest::newRow("pre-shadow, a plain reply") << int(K::PreShadowRecords) << packetHex("33 CC 00 0C 01 01 00 00 00 00 0C 19")
                                               << padded(packetHex("33 CC 00 0C 01 00 00 00 00 00 00 0C")) << false;
    // The end frame has no address field: its reply is known by command and sub-command.
    QTest::newRow("firmware end") << int(K::FirmwareEnd) << UsbPacket::firmwareEndFrame()
                                  << padded(packetHex("33 CC 00 0C 11 03 00 00 00 00 00 1F")) << true;
    QTest::newRow("firmware end, a stop reply") << int(K::FirmwareEnd) << UsbPacket::firmwareEndFrame()
                                                << padded(packetHex("33 CC 00 0C C0 03 00 00 00 00 00 CE")) << false;
}

void TestUsbPacket::replyEcho()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answers);
    const auto bytes = [](const QByteArray &b) {
        return std::span(reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()));
    };
    // Unit size 0 and room for 0xFFFF keep the count from causing a refusal, so the echo alone
    // decides the outcome.
    UsbPacket::ReplyExpectation expectation{0, 0xFFFF};
    expectation.echo = UsbPacket::RequestEcho::of(UsbPacket::RequestKind(kind), bytes(request));
    // The echo is tried on its own first, because QCOMPARE leaves the function on failure: a stop
    // here points to the match, a stop further down to checkReply.
    QCOMPARE(expectation.echo->isCarriedBy(bytes(reply)), answers);
    const UsbPacket::ReplyCheck check = UsbPacket::checkReply(bytes(reply), expectation);
    QCOMPARE(check.problem, answers ? UsbPacket::ReplyProblem::None : UsbPacket::ReplyProblem::AnswersAnotherRequest);
    // Without an echo to carry, the frame passes the check as before.
    QVERIFY(UsbPacket::checkReply(bytes(reply), {0, 0xFFFF}).isOk());
}

void TestUsbPacket::replyCheck()
{
    QFETCH(QByteArray, report);
    QFETCH(int, received);
    QFETCH(int, unitSize);
    QFETCH(int, room);
    QFETCH(int, problem);
    QFETCH(int, count);
    // The span ends after the received bytes, not after the report, which is how a short transfer
    // is imitated. The received number must not exceed the size of the report.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(report.constData()), std::size_t(received));
    // No echo is set here, so command and address are not matched against a request.
    const UsbPacket::ReplyCheck check = UsbPacket::checkReply(bytes, {unitSize, room});
    QCOMPARE(int(check.problem), problem);
    QCOMPARE(check.count, count);
}

void TestUsbPacket::plainReplyCheck()
{
    std::array<std::uint8_t, 64> reply{};
    const QByteArray good = packetHex("33 CC 00 0C 05 00 00 00 30 00 00 40");
    // The 12 frame bytes go to the front of a zeroed 64-byte report, which leaves the padding at
    // zero.
    std::copy(good.begin(), good.end(), reply.begin());
    QCOMPARE(UsbPacket::parsingPacket(reply), 0);
    // The sum gives 40, so this one changed byte turns the accepted frame into a refused one and
    // the result from 0 to -1.
    reply[11] = 0x41;
    QCOMPARE(UsbPacket::parsingPacket(reply), -1);
}

// The moc output is included below the class because Q_OBJECT is used in a .cpp file; the
// definitions of its meta-object come from there.
CORVANE_TEST_GUILESS_MAIN(TestUsbPacket)
#include "tst_usbpacket.moc"
