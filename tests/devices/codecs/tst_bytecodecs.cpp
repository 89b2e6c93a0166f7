/*
 * Checks the codecs that turn a logger's bytes into numbers, text and dates and back, and the text
 * form of durations. Much of it is tables: a row pairs bytes with the value they stand for, and
 * the test decodes or encodes that row. Readers answer with an optional that is empty when the
 * bytes run outside the buffer or make no valid date. Writers change the caller's buffer in place,
 * so several tests prefill it to tell a written byte from an untouched one. After the common
 * set-up the tests share no state and can run in any order.
 */
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/DurationText.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/TextBytes.h"
#include "foundation/dates/RecordingClock.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace NumberBytes;

namespace {
// fromHex skips characters that are not hex digits, so a typing slip in a row gives a shorter
// array and no error here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name plus _data adds. The two
// names, and the column names and types used by QFETCH, have to stay in step.
class TestByteCodecs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void tenthsReader_data();
    void tenthsReader();
    void scaledIntReader_data();
    void scaledIntReader();
    void thirtyTwoBitReaders();
    void readersGiveNothingOutsideTheBuffer();

    void scaledTwoByteWriter_data();
    void scaledTwoByteWriter();
    void tenthsWriter_data();
    void tenthsWriter();
    void fourByteWritersUseSinglePrecisionAndOwnTheirHalves();
    void bitWriter_data();
    void bitWriter();
    void writersLeaveBytesAloneWhenAbsentOrOutside();

    void textReader_data();
    void textReader();
    void textWriterCutsAtCharacterBoundary_data();
    void textWriterCutsAtCharacterBoundary();

    void usbDateReader_data();
    void usbDateReader();
    void serialDateReader_data();
    void serialDateReader();
    void usbDateWriter();
    void dateSkippedByDaylightSavingIsKept();

    void durations_data();
    void durations();
};

void TestByteCodecs::tenthsReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("signBit");
    QTest::addColumn<double>("value");
    // Sign-magnitude keeps the sign in the top bit and the size in the other fifteen, so 80 00 is
    // a negative zero, which compares equal to 0.0. In two's complement the same bytes are -32768
    // tenths.
    QTest::newRow("80 00 sign-magnitude") << hex("8000") << true << 0.0;
    QTest::newRow("80 00 two's complement") << hex("8000") << false << -3276.8;
    // With the sign bit taken off, 7F FF is 32767 tenths, hence -3276.7. The next row reads the
    // same bytes as -1 tenth.
    QTest::newRow("FF FF sign-magnitude") << hex("FFFF") << true << -3276.7;
    QTest::newRow("FF FF two's complement") << hex("FFFF") << false << -0.1;
    QTest::newRow("0F A0 sign-magnitude") << hex("0FA0") << true << 400.0;
    QTest::newRow("0F A0 two's complement") << hex("0FA0") << false << 400.0;
    QTest::newRow("00 FD is exactly 25.3") << hex("00FD") << true << 25.3;
    // 81 90 is the sign bit plus 0x0190, which is 400 tenths.
    QTest::newRow("81 90 is -40") << hex("8190") << true << -40.0;
}

void TestByteCodecs::tenthsReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, signBit);
    QFETCH(double, value);
    // Comparing optionals uses plain ==, not the tolerance QCOMPARE has for two doubles. The
    // reader must therefore return the double nearest to 25.3, and a value that went through
    // single precision would fail.
    QCOMPARE(fromTwoByteOfFloat(bytes, 0, signBit), std::optional<double>(value));
}

// The two bytes are a signed 16-bit number, high byte first, multiplied by the factor: FF FF is -1
// and gives -10, 7F FF is 32767 and gives 327670.
void TestByteCodecs::scaledIntReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<float>("factor");
    QTest::addColumn<qint64>("value");
    QTest::newRow("FF FF x10") << hex("FFFF") << 10.0f << qint64(-10);
    QTest::newRow("7F FF x10") << hex("7FFF") << 10.0f << qint64(327670);
    QTest::newRow("plain count") << hex("0102") << 1.0f << qint64(258);
}

void TestByteCodecs::scaledIntReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(float, factor);
    QFETCH(qint64, value);
    QCOMPARE(fromTwoByteOfInt(bytes, 0, factor), std::optional<qint64>(value));
}

void TestByteCodecs::thirtyTwoBitReaders()
{
    QCOMPARE(byteWithInt(hex("01020304"), 0), std::optional<qint64>(0x01020304));
    // The four bytes are signed as a whole, so FF FF FF FE is -2 and not 4294967294, although the
    // result type is 64 bits wide.
    QCOMPARE(byteWithInt(hex("FFFFFFFE"), 0), std::optional<qint64>(-2));
    // Lower half first in the buffer, upper half later.
    QCOMPARE(ToIntWithlowBuf(hex("0304AAAA0102"), 0, 4), std::optional<qint64>(0x01020304));
}

// Each failing call here starts at a bad index or needs more bytes than remain. The answer must be
// an empty optional, not a value built from the bytes that are there.
void TestByteCodecs::readersGiveNothingOutsideTheBuffer()
{
    const QByteArray three = hex("010203");
    // Index 2 is inside the buffer, but the second byte of the pair would be at 3.
    QVERIFY(!fromTwoByteOfFloat(three, 2, true));
    QVERIFY(!fromTwoByteOfInt(three, -1, 1.0f));
    QVERIFY(!byteWithInt(three, 0));
    // The lower half at 0 fits and the upper half at 2 lacks its last byte; one missing half makes
    // the whole value absent.
    QVERIFY(!ToIntWithlowBuf(three, 0, 2));
    QVERIFY(!bits(three, 3, 0, 1));
    QVERIFY(!signedByte(QByteArray(), 0));
    QVERIFY(!TextBytes::initWithBytes(three, 1, 3));
    QVERIFY(!DateBytes::initWithBytes(three, 0));
    // Six bytes only: the seconds are missing from the seven-byte serial date.
    QVERIFY(!DateBytes::initWithComBytes(hex("07EA0C090F1E"), 0));
    // The counter-check, on the last byte that exists: 03 is 0000 0011, and one bit taken from
    // position 1 is 1.
    QCOMPARE(bits(three, 2, 1, 1), std::optional<qint64>(1));
}

// The value is multiplied by the factor, cut toward zero, and its low 16 bits are stored high byte
// first. 86400 x 0.1 is 8640, or 0x21C0; 655360 x 0.1 is 65536, whose low 16 bits are 0000.
void TestByteCodecs::scaledTwoByteWriter_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a day in ten-second units") << qint64(86400) << 0.1f << hex("21C0");
    QTest::newRow("largest count") << qint64(655350) << 0.1f << hex("FFFF");
    QTest::newRow("wraps past 16 bits") << qint64(655360) << 0.1f << hex("0000");
    QTest::newRow("600 s") << qint64(600) << 0.1f << hex("003C");
    QTest::newRow("5 s truncates to 0") << qint64(5) << 0.1f << hex("0000");
    QTest::newRow("15 s truncates to 1") << qint64(15) << 0.1f << hex("0001");
    QTest::newRow("negative code") << qint64(-1) << 1.0f << hex("FFFF");
}

void TestByteCodecs::scaledTwoByteWriter()
{
    QFETCH(qint64, value);
    QFETCH(float, factor);
    QFETCH(QByteArray, bytes);
    // The 0x55 filling matters for the rows that expect 0000: a writer that did nothing would
    // leave 5555 and fail.
    QByteArray buf(2, '\x55');
    intToTwoByte(value, buf, 0, factor);
    QCOMPARE(buf.toHex(), bytes.toHex());
}

void TestByteCodecs::tenthsWriter_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("signBit");
    QTest::addColumn<QByteArray>("bytes");
    // 400 tenths are 0x0190; the sign bit makes that 8190, and two's complement makes -400 into
    // FE70.
    QTest::newRow("-40 sign-magnitude") << -40.0 << true << hex("8190");
    QTest::newRow("-40 two's complement") << -40.0 << false << hex("FE70");
    QTest::newRow("25.3") << 25.3 << true << hex("00FD");
    // 123.5 tenths are cut toward zero to 123 (0x7B) in both notations, so -12.35 is stored as
    // -12.3 and not as -12.4.
    QTest::newRow("-12.35 sign-magnitude") << -12.35 << true << hex("807B");
    QTest::newRow("-12.35 two's complement") << -12.35 << false << hex("FF85");
    // The size is cut to 0 but the sign is taken from the value itself, which leaves only the top
    // bit set. tenthsReader shows that 80 00 reads back as 0.0.
    QTest::newRow("-0.05 keeps the sign bit") << -0.05 << true << hex("8000");
    // NaN differs from an absent value: it overwrites the bytes with zero, while std::nullopt
    // leaves them as they were.
    QTest::newRow("not a number") << std::nan("") << true << hex("0000");
    // A whole tenth reached through single-precision arithmetic (35.6 F in Celsius) is that
    // tenth, not the one below.
    QTest::newRow("1.9999998 is 2.0") << double((35.6f - 32.0f) / 1.8f) << true << hex("0014");
    // The snap to a whole tenth must also work below zero: -20 tenths are FFEC, while plain
    // cutting would give -19, or FFED.
    QTest::newRow("-1.9999998 is -2.0") << -double((35.6f - 32.0f) / 1.8f) << false << hex("FFEC");
}

void TestByteCodecs::tenthsWriter()
{
    QFETCH(double, value);
    QFETCH(bool, signBit);
    QFETCH(QByteArray, bytes);
    QByteArray buf(2, '\x55');
    floatToTwoByte(value, buf, 0, 10.0f, signBit);
    QCOMPARE(buf.toHex(), bytes.toHex());
}

void TestByteCodecs::fourByteWritersUseSinglePrecisionAndOwnTheirHalves()
{
    QByteArray buf(4, '\0');
    // 2^24 + 1 is the first whole number a float cannot hold. It rounds to 2^24, so the last byte
    // is 00 where integer arithmetic would give 01.
    intToFourByte(qint64((1 << 24) + 1), buf, 0, 1.0f);
    QCOMPARE(buf.toHex(), QByteArray("01000000"));

    QByteArray halves = hex("AAAAAAAA");
    // Both calls get index 0. intToFourLowByte stores the upper 16 bits, 01 02, in the first two
    // bytes; intToFourHighByte stores the lower 16 bits, 03 04, in the last two. Each must leave
    // the other half at AA, so that the two can be used on one field in either order.
    intToFourLowByte(qint64(0x01020304), halves, 0, 1.0f);
    QCOMPARE(halves.toHex(), QByteArray("0102aaaa"));
    halves = hex("AAAAAAAA");
    intToFourHighByte(qint64(0x01020304), halves, 0, 1.0f);
    QCOMPARE(halves.toHex(), QByteArray("aaaa0304"));
}

// Only the low bits of the value that fit the length are stored, and bits outside the range keep
// their state. 9 is 1001, so three bits keep 001; at position 3 that is 0x08, and with ones around
// it 0xC7 | 0x08 = 0xCF.
void TestByteCodecs::bitWriter_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("9 in three bits at 3, ones around") << qint64(9) << 3 << 3 << 0xFF << 0xCF;
    QTest::newRow("9 in three bits at 3, zeros around") << qint64(9) << 3 << 3 << 0x00 << 0x08;
    // Positions 5 to 8 are asked for, but a byte ends at 7. The fourth bit is dropped and does not
    // spill into a neighbouring byte.
    QTest::newRow("four bits at 5 lose the top bit") << qint64(0xF) << 5 << 4 << 0x00 << 0xE0;
    QTest::newRow("one bit cleared") << qint64(0) << 7 << 1 << 0xFF << 0x7F;
    QTest::newRow("five bits") << qint64(0x3F) << 0 << 5 << 0x00 << 0x1F;
}

void TestByteCodecs::bitWriter()
{
    QFETCH(qint64, value);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, before);
    QFETCH(int, after);
    QByteArray buf(1, char(before));
    intToBits(value, buf, 0, start, length);
    // char may be signed, so without the quint8 step 0xCF could come out as -49.
    QCOMPARE(int(quint8(buf[0])), after);
}

void TestByteCodecs::writersLeaveBytesAloneWhenAbsentOrOutside()
{
    const QByteArray original = hex("5555");
    QByteArray buf = original;
    // Absent values first: a field without a value keeps the bytes already in the buffer.
    intToTwoByte(std::nullopt, buf, 0, 1.0f);
    floatToTwoByte(std::nullopt, buf, 0, 10.0f, true);
    intToBits(std::nullopt, buf, 0, 0, 3);
    intToByte(std::nullopt, buf, 0);
    DateBytes::toBytes(std::nullopt, buf, 0);
    TextBytes::writeText(std::nullopt, buf, 0, 2);
    // From here the values are present but the fields reach past the two-byte buffer. A writer
    // must not store the part that would fit, nor make the buffer longer.
    intToTwoByte(qint64(1), buf, 1, 1.0f);
    intToFourByte(qint64(1), buf, 0, 1.0f);
    intToByte(qint64(1), buf, 2);
    TextBytes::writeText(QStringLiteral("abc"), buf, 1, 2);
    QCOMPARE(buf, original);
    // The mask has zeros where a bit field goes and ones elsewhere: three bits from 3 clear 0x38,
    // leaving 0xC7. Four bits from 6 are clipped at bit 7, leaving 0x3F.
    QCOMPARE(getZeroMask(3, 3), quint8(0xC7));
    QCOMPARE(getZeroMask(6, 4), quint8(0x3F));
}

void TestByteCodecs::textReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ends at zero") << hex("4142004344") << "AB";
    QTest::newRow("full width") << QByteArray("ABCDE") << "ABCDE";
    QTest::newRow("control character ends ASCII") << hex("41420A4344") << "AB";
    // A character that breaks off gives nothing at all, not a replacement character.
    QTest::newRow("lone lead byte") << hex("E400000000") << "";
    // E4 announces a three-byte character, but 43 cannot continue it. The text ends before the bad
    // byte, and the CD after it is not picked up again.
    QTest::newRow("invalid UTF-8 falls back to ASCII") << hex("4142E44344") << "AB";
    QTest::newRow("0xFF filler") << hex("414243FFFF") << "ABC";
    // The literal is in two pieces because a hex escape takes every hex digit that follows: \xADA
    // would be one escape. The length is given since the text contains a zero.
    QTest::newRow("UTF-8") << QByteArray("\xE4\xB8\xAD" "A\0", 5) << QString::fromUtf8("中A");
    QTest::newRow("character cut by the field") << QByteArray("A\xE4\xB8\xAD\xE4", 5) << QString::fromUtf8("A中");
    QTest::newRow("starts with zero") << hex("0041424344") << "";
}

void TestByteCodecs::textReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Each row fills the five-byte field. The empty texts must come back as a present, empty
    // string: absent is kept for a field outside the buffer.
    QCOMPARE(TextBytes::initWithBytes(bytes, 0, 5), std::optional<QString>(text));
}

void TestByteCodecs::textWriterCutsAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII cut at width") << "ABCDEFG" << 5 << QByteArray("ABCDE");
    QTest::newRow("short text is zero-filled") << "AB" << 5 << QByteArray("AB\0\0\0", 5);
    // Each of the two characters takes three bytes, so five bytes hold only the first. The two
    // bytes left over become zero, not the start of the second.
    QTest::newRow("Chinese cut before a split character") << QString::fromUtf8("中文") << 5
                                                          << QByteArray("\xE4\xB8\xAD\0\0", 5);
    QTest::newRow("Chinese that fits") << QString::fromUtf8("中文") << 6 << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
}

void TestByteCodecs::textWriterCutsAtCharacterBoundary()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    // One byte more than the field, as a guard: it must still be 7F afterwards, which shows that
    // no closing zero is written past the width. The same filling inside the field proves that the
    // padding zeros are written.
    QByteArray buf(width + 1, '\x7F');
    TextBytes::writeText(text, buf, 0, width);
    QCOMPARE(buf.first(width).toHex(), bytes.toHex());
    QCOMPARE(buf.at(width), '\x7F');
    // qstrnlen stops at the first zero or at the width, which gives the expected text without its
    // padding, also when the text fills the field and has no zero.
    QCOMPARE(TextBytes::initWithBytes(buf, 0, width), std::optional<QString>(QString::fromUtf8(bytes.constData(), qstrnlen(bytes.constData(), width))));
}

void TestByteCodecs::usbDateReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("date");
    // An invalid date in a row means that the reader must refuse the bytes.
    const QDateTime none;
    // The bytes are year from 2000, month, weekday, day, hour, minute, second: 17 05 03 0B 08 1E
    // 00. 11 May 2023 was a Thursday, which would be 5 when Sunday is 1, yet the 3 does no harm.
    QTest::newRow("weekday ignored") << hex("1705030B081E00") << QDateTime(QDate(2023, 5, 11), QTime(8, 30, 0));
    QTest::newRow("month 13") << hex("170D030B081E00") << none;
    QTest::newRow("month 0") << hex("1700030B081E00") << none;
    QTest::newRow("all zero") << hex("00000000000000") << none;
    QTest::newRow("31 April") << hex("1704031F081E00") << none;
    QTest::newRow("29 Feb 2024") << hex("1802031D000000") << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("29 Feb 2023") << hex("1702031D000000") << none;
    QTest::newRow("hour 24") << hex("1705030B180000") << none;
    QTest::newRow("minute 60") << hex("1705030B083C00") << none;
    QTest::newRow("second 60") << hex("1705030B08003C") << none;
    QTest::newRow("three-digit day") << hex("17050364080000") << none;
    QTest::newRow("all FF") << hex("FFFFFFFFFFFFFF") << none;
}

void TestByteCodecs::usbDateReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, date);
    const auto read = DateBytes::initWithBytes(bytes, 0);
    if (!date.isValid()) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(*read, date);
    // It shows the logger's reading, whatever the computer's zone does at that time.
    QVERIFY(RecordingClock::carriesClock(*read));
    // QDateTime's == compares instants, which can match between different zones, so the date and
    // time shown are compared as well.
    QCOMPARE(read->date(), date.date());
    QCOMPARE(read->time(), date.time());
}

void TestByteCodecs::serialDateReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("date");
    // The serial form has a two-byte year, high byte first, and no weekday: 07 EA is 2026, then
    // month 12, day 9, 15:30:05.
    QTest::newRow("2026-12-09 15:30:05") << hex("07EA0C090F1E05") << QDateTime(QDate(2026, 12, 9), QTime(15, 30, 5));
    QTest::newRow("year 999") << hex("03E70C090F1E05") << QDateTime();
    QTest::newRow("year 65535") << hex("FFFF0C090F1E05") << QDateTime();
    QTest::newRow("day 0") << hex("07EA0C000F1E05") << QDateTime();
}

void TestByteCodecs::serialDateReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, date);
    const auto read = DateBytes::initWithComBytes(bytes, 0);
    // An absent reading becomes an invalid QDateTime here, the same as the rows for refused bytes
    // hold.
    QCOMPARE(read.value_or(QDateTime()), date);
}

void TestByteCodecs::usbDateWriter()
{
    // Nine bytes for a seven-byte date written at index 1: the 55 at each end must survive.
    QByteArray buf(9, '\x55');
    DateBytes::toBytes(QDateTime(QDate(2026, 12, 9), QTime(15, 30, 5)), buf, 1);
    QCOMPARE(buf.toHex(), QByteArray("551a0c04090f1e0555"));
    // A Sunday is weekday 1, a Saturday 7.
    DateBytes::toBytes(QDateTime(QDate(2026, 12, 13), QTime(0, 0)), buf, 0);
    QCOMPARE(int(buf[2]), 1);
    DateBytes::toBytes(QDateTime(QDate(2026, 12, 12), QTime(0, 0)), buf, 0);
    QCOMPARE(int(buf[2]), 7);
    // A UTC instant goes to the logger as this computer's wall-clock time.
    const QDateTime utc(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    DateBytes::toBytes(utc, buf, 0);
    QCOMPARE(DateBytes::initWithBytes(buf, 0), std::optional<QDateTime>(utc.toLocalTime()));
    // A date on a logger's clock goes back as that clock showed it, in any zone.
    DateBytes::toBytes(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::OffsetFromUTC, 3600), buf, 0);
    // At 02:30 on this day Central European clocks jump to summer time, so a detour through local
    // time there could not keep the reading. Only the first seven bytes are compared because the
    // later ones are left from the writes above.
    QCOMPARE(buf.left(7).toHex(), QByteArray("1a03011d021e00"));
}

void TestByteCodecs::dateSkippedByDaylightSavingIsKept()
{
    // Find a wall-clock time that the local zone skips in 2026; UTC skips none.
    QDate d;
    QTime t;
    for (QDateTime probe(QDate(2026, 1, 1), QTime(0, 30), Qt::LocalTime); probe.date().year() == 2026;
         probe = probe.addSecs(3600)) {
        // Relies on QDateTime calling a skipped local time invalid. QTime wraps at midnight, so
        // the 23:30 probe tests 00:30 of its own date, which also finds a zone that skips the hour
        // after midnight.
        if (!QDateTime(probe.date(), probe.time().addSecs(3600), Qt::LocalTime).isValid()) {
            d = probe.date();
            t = probe.time().addSecs(3600);
            break;
        }
    }
    if (!d.isValid())
        QSKIP("the local time zone skips no hour");
    // The weekday is a plain 1 whatever the date is, since the reader ignores it.
    const char bytes[] = {char(d.year() - 2000), char(d.month()), char(1), char(d.day()),
                          char(t.hour()),        char(t.minute()), char(t.second())};
    const QByteArray usb(bytes, sizeof bytes);
    const auto read = DateBytes::initWithBytes(usb, 0);
    QVERIFY(read && read->isValid());
    // The logger's clock had not changed: its reading stays as it was, at the offset in
    // force before the change.
    QCOMPARE(read->date(), d);
    QCOMPARE(read->time(), t);
    const QDateTime dayBefore(d.addDays(-1), t, Qt::LocalTime);
    // Seconds the zone is ahead of UTC, measured a day before the change: at UTC+1, 02:30 local is
    // 01:30 UTC and the distance is +3600. Taking it from the reading, as if that were UTC, gives
    // the expected instant.
    const qint64 offsetBefore = dayBefore.toUTC().secsTo(QDateTime(dayBefore.date(), dayBefore.time(), Qt::UTC));
    QCOMPARE(read->toSecsSinceEpoch(), QDateTime(d, t, Qt::UTC).toSecsSinceEpoch() - offsetBefore);
}

void TestByteCodecs::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("delay");
    QTest::newRow("3725") << qint64(3725) << "1H 2M 5S" << "1H2M";
    QTest::newRow("59") << qint64(59) << "0H 0M 59S" << "0H0M";
    // Each part carries the sign, as division toward zero gives it: -3725 is -1 h, then -125 s
    // left, which is -2 min and -5 s.
    QTest::newRow("-3725") << qint64(-3725) << "-1H -2M -5S" << "-1H-2M";
    QTest::newRow("0") << qint64(0) << "0H 0M 0S" << "0H0M";
}

void TestByteCodecs::durations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, interval);
    QFETCH(QString, delay);
    // The interval shows seconds and the delay drops them without rounding, so 59 s is 0H0M as a
    // delay.
    QCOMPARE(DurationText::formatInterval(seconds), interval);
    QCOMPARE(DurationText::formatDelay(seconds), delay);
    QVERIFY(DurationText::formatInterval(std::nullopt).isEmpty());
    QVERIFY(DurationText::formatDelay(std::nullopt).isEmpty());
}

CORVANE_TEST_GUILESS_MAIN(TestByteCodecs)
#include "tst_bytecodecs.moc"
