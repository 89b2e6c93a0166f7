/*
 * Checks the byte work of the serial protocol without a device: building write frames, adding up
 * group replies and deciding whether a reply can be accepted. The write frames start with 0x33, a
 * byte identifying the target, a command byte and a zero, and end with the sum of all bytes before
 * it, modulo 256. Accepted replies start with 0x55. Most tests are a pair, where the _data slot
 * fills a table and Qt Test runs the slot of the same name once for each row.
 */
#include "devices/DeviceConfig.h"
#include "devices/com/ComFrames.h"
#include "support/SuiteMain.h"

#include <QTest>

// The write frames of the serial loggers, compared with frames written out by hand from the
// frame tables (the sums worked out apart from the code).
class TestComFrames : public QObject
{
    Q_OBJECT

private slots:
    void userInfoFrame_data();
    void userInfoFrame();
    void clockFrameCarriesTheLocalWallClock();
    void stopFrame();
    void settingsFrameLength_data();
    void settingsFrameLength();
    void groupSum_data();
    void groupSum();
    void groupRecordsAlike_data();
    void groupRecordsAlike();
    void groupLength_data();
    void groupLength();
    void settingsIntervalMustHold_data();
    void settingsIntervalMustHold();
    void replyShapes_data();
    void replyShapes();
};

// The description field has a fixed size of 100 bytes: longer text is cut and the rest is filled
// with zeros. The frame is therefore 105 bytes whatever the text: 4 of header, 100 of payload and
// 1 of sum.
void TestComFrames::userInfoFrame_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint8>("sum");

    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QByteArray alphabets = alphabet.repeated(5);
    // Three alphabets and the letters A to V make up the 100 bytes. They add up to 7706, with the
    // header's 0x43 to 7773, and 7773 mod 256 is 93, or 0x5d.
    QTest::newRow("120 bytes are cut to 100") << true << QString::fromLatin1(alphabets.left(120))
                                              << alphabets.left(100) << quint8(0x5d);
    // 34 characters of three bytes each: the 34th would straddle the end of the field.
    const QString cold = QString(u'冷').repeated(34);
    // 33 characters fill 99 bytes and a zero takes the last one. Each character is e5 86 b7 in
    // UTF-8, which adds 546: 33 * 546 + 0x43 = 18085, and that mod 256 is 0xa5.
    QTest::newRow("cut at a character boundary")
        << true << cold << cold.left(33).toUtf8() + QByteArray(1, '\0') << quint8(0xa5);
    // With a payload of zeros only the header counts: 0x33 + 0x07 + 0x09 = 0x43.
    QTest::newRow("no description") << false << QString() << QByteArray(100, '\0') << quint8(0x43);
}

void TestComFrames::userInfoFrame()
{
    QFETCH(bool, present);
    QFETCH(QString, description);
    QFETCH(QByteArray, payload);
    QFETCH(quint8, sum);

    const QByteArray frame = ComFrames::userInfoWrite(0x07, present ? std::optional<QString>(description) : std::nullopt);
    QCOMPARE(frame.size(), 105);
    QCOMPARE(frame.left(4), QByteArray::fromHex("33070900"));
    QCOMPARE(frame.mid(4, 100), payload);
    QCOMPARE(quint8(frame[104]), sum);
}

void TestComFrames::clockFrameCarriesTheLocalWallClock()
{
    // Built without a zone the time is local, so the expected bytes hold whatever zone the
    // computer is set to.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 34, 56));
    // 07e8 is the year 2024, high byte first; month, day, hour, minute and second follow in one
    // byte each. The eleven bytes before the sum add up to 413, and 413 - 256 = 157, or 0x9d.
    QCOMPARE(ComFrames::clockWrite(0x07, now), QByteArray::fromHex("33070700" "07e806010c2238" "9d"));
    // The same instant handed over in another zone is still written as this computer's time.
    QCOMPARE(ComFrames::clockWrite(0x07, now.toUTC()), QByteArray::fromHex("33070700" "07e806010c2238" "9d"));
}

void TestComFrames::stopFrame()
{
    // There is no payload, so the sum comes right after the header: 0x33 + 0x12 + 0x08 = 0x4d.
    QCOMPARE(ComFrames::stopWrite(0x12), QByteArray::fromHex("33120800" "4d"));
}

void TestComFrames::settingsFrameLength_data()
{
    QTest::addColumn<bool>("additional");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("length");
    // Firmware 27 lengthens nothing while `additional` is false. With it set, 26 and 27 lie on
    // either side of the step from 30 to 31 bytes.
    QTest::newRow("plain") << false << 27 << 25;
    QTest::newRow("additional, generation 0") << true << 26 << 30;
    QTest::newRow("additional, generation 1") << true << 27 << 31;
}

void TestComFrames::settingsFrameLength()
{
    QFETCH(bool, additional);
    QFETCH(int, firmware);
    QFETCH(int, length);

    // The config is filled from a reply: byte 1 comes back as the second byte of the frame, and
    // byte 4 is the firmware that decides the length. The rest is filler.
    QByteArray reply(512, char(0xFF));
    reply[0] = char(0x55);
    reply[1] = 0x21;
    reply[4] = char(firmware);
    DeviceConfig config;
    config.fromComBuf(reply, true);
    // Set after fromComBuf(), so that decoding the filler cannot overwrite it.
    config.dailyExtremum = 19;

    const QByteArray frame = ComFrames::settingsWrite(config, additional);
    QCOMPARE(frame.size(), length);
    QCOMPARE(frame.left(4), QByteArray::fromHex("33210500"));
    quint8 sum = 0;
    // The last byte is the sum itself and stays out of the loop; the cast back to quint8 keeps the
    // total modulo 256.
    for (qsizetype i = 0; i < length - 1; ++i)
        sum = quint8(sum + quint8(frame[i]));
    QCOMPARE(quint8(frame.back()), sum);
    // In the 31-byte frame the extremum is the last byte before the sum, which sits at index 30.
    if (length == 31)
        QCOMPARE(int(frame[29]), 19);
}

void TestComFrames::groupSum_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("matches");
    // The first byte counts too: the nine bytes before the sum add up to 1076, and 1076 - 4 * 256
    // = 52, or 0x34.
    QTest::newRow("two records") << QByteArray::fromHex("5500fa0320ffce01f4" "34") << true;
    QTest::newRow("sum off by one") << QByteArray::fromHex("5500fa0320ffce01f4" "35") << false;
    // A reply too short to hold both data and a sum does not match.
    QTest::newRow("one byte") << QByteArray::fromHex("55") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestComFrames::groupSum()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, matches);
    QCOMPARE(ComFrames::groupSumMatches(reply), matches);
}

// Records alike are what a steady room gives; the sum and the first byte are not records.
void TestComFrames::groupRecordsAlike_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<bool>("alike");
    QTest::newRow("three alike, with humidity") << QByteArray::fromHex("55" "00fa0320" "00fa0320" "00fa0320" "ac") << 4 << true;
    // The sums in these rows are right for their bytes (0xad here, one more than above), so the
    // result hangs on the records alone.
    QTest::newRow("last record differs") << QByteArray::fromHex("55" "00fa0320" "00fa0320" "00fa0321" "ad") << 4 << false;
    QTest::newRow("humidity differs") << QByteArray::fromHex("55" "00fa0320" "00fa0420" "90") << 4 << false;
    QTest::newRow("temperature only, alike") << QByteArray::fromHex("55" "00fa" "00fa" "00fa" "00fa" "3d") << 2 << true;
    QTest::newRow("no-values alike") << QByteArray::fromHex("55" "22b8" "22b8" "09") << 2 << true;
    // A single record has nothing to differ from and counts as alike, while an empty reply below
    // does not.
    QTest::newRow("one record") << QByteArray::fromHex("55" "00fa0320" "72") << 4 << true;
    // Five bytes lie between the first byte and the sum, which is no multiple of 2. The leftover
    // byte refuses the reply although both whole records are equal.
    QTest::newRow("a byte over whole records") << QByteArray::fromHex("55" "00fa" "00fa" "00" "49") << 2 << false;
    QTest::newRow("nothing") << QByteArray() << 2 << false;
}

void TestComFrames::groupRecordsAlike()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, recordSize);
    QFETCH(bool, alike);
    QCOMPARE(ComFrames::groupRecordsAlike(reply, recordSize), alike);
}

namespace {

// A settings reply of the layout's 159 bytes with the interval bytes (hours, minutes, seconds).
QByteArray settingsReply(const char *intervalHex)
{
    QByteArray reply(159, '\0');
    reply[0] = char(0x55);
    // Three bytes replace three, so the reply keeps its 159 bytes; the interval sits at offsets 5
    // to 7.
    reply.replace(5, 3, QByteArray::fromHex(intervalHex));
    return reply;
}

// A read reply of `size` bytes: the marker, then zeros.
QByteArray readReply(qsizetype size)
{
    QByteArray reply(size, '\0');
    // Byte 0 can only be written if it exists; size 0 gives an empty reply.
    if (size > 0)
        reply[0] = char(0x55);
    return reply;
}

} // namespace

// A group reply is its first byte, its records and the sum: a full group exactly, a last
// group from what it must give up to a full group, whole records only.
void TestComFrames::groupLength_data()
{
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("perGroup");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // A length is 1 + records * recordSize + 1, so 100 records of 4 bytes give 402. With
    // `expected` equal to `perGroup` no other length fits: 398 would be 99 records.
    QTest::newRow("full group with humidity") << 100 << 100 << 4 << 402 << true;
    QTest::newRow("full group, one record short") << 100 << 100 << 4 << 398 << false;
    // 402 + 98 bytes: two replies run together are refused, even though their records are whole.
    QTest::newRow("full group and a last group of 24 as one") << 100 << 100 << 4 << 500 << false;
    QTest::newRow("two full groups as one") << 100 << 100 << 4 << 804 << false;
    // An `expected` below `perGroup` makes this a last group, which may have 24 * 4 + 2 = 98 up to
    // 402 bytes in steps of 4. So 102 fits with 25 records, 99 leaves a byte over, and 406 would
    // be 101 records.
    QTest::newRow("last group of 24") << 24 << 100 << 4 << 98 << true;
    QTest::newRow("last group, more than it must give") << 24 << 100 << 4 << 102 << true;
    QTest::newRow("last group, filled up") << 24 << 100 << 4 << 402 << true;
    QTest::newRow("last group, a byte over") << 24 << 100 << 4 << 99 << false;
    QTest::newRow("last group, beyond a full group") << 24 << 100 << 4 << 406 << false;
    QTest::newRow("temperature only, full") << 500 << 500 << 2 << 1002 << true;
    QTest::newRow("temperature only, odd") << 500 << 500 << 2 << 1003 << false;
}

void TestComFrames::groupLength()
{
    QFETCH(int, expected);
    QFETCH(int, perGroup);
    QFETCH(int, recordSize);
    QFETCH(int, length);
    QFETCH(bool, fits);
    QCOMPARE(ComFrames::GroupLength::of(expected, perGroup, recordSize).fits(length), fits);
}

void TestComFrames::settingsIntervalMustHold_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("problem"); // empty: the reply holds
    // The middle byte holds the minutes: 5 * 60 = 300 s.
    QTest::newRow("300 s") << settingsReply("000500") << QString();
    QTest::newRow("1 s") << settingsReply("000001") << QString();
    // 7f is 127, the largest value of a signed byte, and 3b is 59, so each of the three parts is
    // at its upper end.
    QTest::newRow("127 h 59 min 59 s") << settingsReply("7f3b3b") << QString();
    QTest::newRow("interval 0") << settingsReply("000000") << QStringLiteral("没有有效的记录间隔（0小时0分0秒）");
    // 3c is 60. Minutes and seconds must stay below that, so the reply is refused although the
    // interval as a whole is not zero.
    QTest::newRow("60 minutes") << settingsReply("003c00") << QStringLiteral("没有有效的记录间隔");
    QTest::newRow("60 seconds") << settingsReply("00003c") << QStringLiteral("没有有效的记录间隔");
    // The bytes are read as signed, so ff becomes -1, and the message shows the values as they
    // were read.
    QTest::newRow("filler bytes: -1 h -1 min -1 s") << settingsReply("ffffff")
                                                      << QStringLiteral("没有有效的记录间隔（-1小时-1分-1秒）");
}

void TestComFrames::settingsIntervalMustHold()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, problem);
    const std::optional<QString> found = ComFrames::settingsIntervalProblem(reply);
    // Every string contains the empty one, so the rows that hold need a branch of their own. For
    // the others contains() lets a row give just part of the message.
    if (problem.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
        return;
    }
    QVERIFY(found);
    QVERIFY2(found->contains(problem), qPrintable(*found));
}

// A reply is taken from the bytes its layout reads for the model up to the area the format
// reads it into, with the marker, status or sum of its kind; what is refused says what came.
void TestComFrames::replyShapes_data()
{
    // The kind travels through the table as an int and is cast back to ReplyKind in replyShapes().
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("humidity");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("problem"); // empty: taken
    using Kind = ComFrames::ReplyKind;
    const int settings = int(Kind::Settings);
    // With humidity a settings reply may have 159 to 512 bytes. Both ends are taken, and 158 and
    // 513, one byte outside, are refused.
    QTest::newRow("settings: the layout") << settings << true << readReply(159) << QString();
    QTest::newRow("settings: a sum behind it") << settings << true << readReply(160) << QString();
    QTest::newRow("settings: padded to 256") << settings << true << readReply(256) << QString();
    QTest::newRow("settings: the whole area") << settings << true << readReply(512) << QString();
    QTest::newRow("settings: beyond the area") << settings << true << readReply(513)
                                               << QStringLiteral("参数应答有513字节，多于格式读取的512字节");
    QTest::newRow("settings: one byte short") << settings << true << readReply(158)
                                              << QStringLiteral("参数应答只有158字节，少于其格式读取的159字节");
    // Without humidity the layout reads six bytes fewer, so the lower limit drops from 159 to 153.
    QTest::newRow("settings without humidity: no humidity bytes") << settings << false << readReply(153) << QString();
    QTest::newRow("settings without humidity: short of the calibration")
        << settings << false << readReply(152) << QStringLiteral("参数应答只有152字节，少于其格式读取的153字节");
    // Two bytes are also far too few, yet the message is about the first byte: the marker is
    // judged before the length.
    QTest::newRow("settings: not a read reply") << settings << true << QByteArray::fromHex("f555")
                                                << QStringLiteral("参数应答（2字节）以0xf5开头，而不是0x55");
    QTest::newRow("type: four bytes") << int(Kind::Type) << false << readReply(4) << QString();
    QTest::newRow("type: three bytes") << int(Kind::Type) << false << readReply(3)
                                       << QStringLiteral("参数应答只有3字节，少于其格式读取的4字节");
    QTest::newRow("additional: the layout") << int(Kind::Additional) << true << readReply(31) << QString();
    QTest::newRow("additional: a sum behind it") << int(Kind::Additional) << true << readReply(32) << QString();
    QTest::newRow("additional: one byte short") << int(Kind::Additional) << true << readReply(30)
                                                << QStringLiteral("附加参数应答只有30字节，少于其格式读取的31字节");
    // Statistics may have 10 to 20 bytes; the rows test both ends and the first length beyond
    // each.
    QTest::newRow("statistics: the layout") << int(Kind::Statistics) << true << readReply(10) << QString();
    QTest::newRow("statistics: a sum behind it") << int(Kind::Statistics) << true << readReply(11) << QString();
    QTest::newRow("statistics: the whole area") << int(Kind::Statistics) << true << readReply(20) << QString();
    QTest::newRow("statistics: beyond the area") << int(Kind::Statistics) << true << readReply(21)
                                                 << QStringLiteral("统计数据应答有21字节，多于格式读取的20字节");
    QTest::newRow("statistics: cut to nine") << int(Kind::Statistics) << true << readReply(9)
                                             << QStringLiteral("统计数据应答只有9字节，少于其格式读取的10字节");
    QTest::newRow("acknowledgement: marker and status") << int(Kind::SettingsAck) << true
                                                        << QByteArray::fromHex("55a0") << QString();
    // The sum may be there or not: 0x55 + 0xa0 = 0xf5 as a third byte is taken just like the two
    // bytes alone.
    QTest::newRow("acknowledgement: with its sum") << int(Kind::SettingsAck) << true << QByteArray::fromHex("55a0f5")
                                                   << QString();
    // Marker and length are right here, which leaves the status as the only reason to refuse.
    QTest::newRow("acknowledgement: another status") << int(Kind::SettingsAck) << true << QByteArray::fromHex("55a3")
                                                     << QStringLiteral("记录仪应答的状态为0xa3，而不是0xa0");
    QTest::newRow("acknowledgement: one byte") << int(Kind::ClockAck) << true << QByteArray::fromHex("55")
                                               << QStringLiteral("写入确认只有1字节，少于其格式读取的2字节");
    // The area of a clock acknowledgement ends at 10 bytes, so these 11 are refused for their
    // length.
    QTest::newRow("acknowledgement: beyond a clock reply's area") << int(Kind::ClockAck) << true
                                                                  << QByteArray::fromHex("55a3000000000000000000")
                                                                  << QStringLiteral("写入确认有11字节，多于格式读取的10字节");
}

void TestComFrames::replyShapes()
{
    QFETCH(int, kind);
    QFETCH(bool, humidity);
    QFETCH(QByteArray, reply);
    QFETCH(QString, problem);
    const ComFrames::ReplyShape shape = ComFrames::ReplyShape::of(ComFrames::ReplyKind(kind), humidity);
    const std::optional<QString> found = shape.problem(reply);
    // The whole message is compared, unlike in settingsIntervalMustHold(), so a change of wording
    // or of the numbers in it fails here.
    QCOMPARE(found.value_or(QString()), problem);
    // isWhole() has to agree with problem() on every row: whole exactly when there is nothing to
    // report.
    QCOMPARE(shape.isWhole(reply), problem.isEmpty());
}

CORVANE_TEST_GUILESS_MAIN(TestComFrames)
#include "tst_comframes.moc"
