/*
 * Checks how DeviceConfig reads and writes a logger's settings over the serial line. fromComBuf
 * reads the main reply, fromComAdditionalBuf a second, smaller one, and toComBuf fills the write
 * frame whose length comWriteLength gives. The tests put chosen bytes into a prepared reply, read
 * it and check the fields; some then write the result and compare the bytes. The same field has
 * different offsets in the replies and in the write frame, and answerWrite holds the map between
 * them. The protocol number found while reading the main reply later decides how much is written.
 */
#include "devices/DeviceConfig.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// The transport hands the settings reply in a 512-byte area filled with 0xFF.
QByteArray codecSettingsReply()
{
    // The filling counts as data here: fields that a test does not set read as FF bytes, mostly -1
    // or -0.1, and not as zero or absent.
    QByteArray reply(512, char(0xFF));
    reply[0] = char(0x55);
    return reply;
}

QByteArray emptyAdditionalReply()
{
    // Filled with zeros, unlike the settings reply, so a byte that a test does not set is 0 here.
    QByteArray reply(64, '\0');
    reply[0] = char(0x55);
    return reply;
}

void put(QByteArray &buf, qsizetype at, const QByteArray &bytes)
{
    // Replaces as many bytes as it inserts, which keeps the later offsets in place. Bytes that ran
    // past the end would make the buffer longer.
    buf.replace(at, bytes.size(), bytes);
}

// What a logger does with a settings write: it answers the same values in its replies.
void answerWrite(const QByteArray &write, QByteArray &reply, QByteArray &additional)
{
    // The station byte. Each line copies one run of the write frame to the offset where the
    // readers look for it, so a change of layout in toComBuf or in a reader has to be followed
    // here.
    put(reply, 1, write.mid(11, 1));
    put(reply, 5, write.mid(4, 3));
    // Both temperature limits, two bytes each.
    put(reply, 8, write.mid(7, 4));
    put(reply, 27, write.mid(12, 1));
    // Five one-byte fields that stay in the same order; the temperature unit lands at 151 and the
    // temperature calibration at 152.
    put(reply, 148, write.mid(13, 5));
    // Three two-byte humidity values: upper limit, lower limit and calibration.
    put(reply, 153, write.mid(18, 6));
    put(additional, 5, write.mid(24, 3));
    // The last of these three bytes, frame byte 29, belongs to protocol 1 only and lands at byte
    // 30 of the additional reply.
    put(additional, 28, write.mid(27, 3));
}

// Gives a value to every field that toComBuf writes, which writeFrameLength depends on. 19 and 49
// are the two codes such fields take on the serial line, 0x13 and 0x31 in the frame; for the unit,
// 19 is Fahrenheit and 49 Celsius.
DeviceConfig fullSerialConfig()
{
    DeviceConfig c;
    c.oldStation = 3;
    c.station = 3;
    // 2 h 3 min 4 s, so the three interval bytes are all different.
    c.Interval = 7384;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = -2.5;
    c.AllowPause = 19;
    c.StartDelay = 0x25;
    c.KeyTone = 49;
    c.Alarmtone = 19;
    c.TempUnits = 49;
    c.CalibrationTemp = -1.5;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 10.5;
    c.CalibrationHumi = -2.0;
    c.StorageMode = 19;
    c.sensorType = 2;
    c.IntervalShortened = 19;
    c.TimeShow = 4;
    c.WarningInterval = 3;
    c.dailyExtremum = 19;
    c.comProtolVer = 1;
    return c;
}

} // namespace

class TestSerialSettingsCodec : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void firmwareAndProtocol_data();
    void firmwareAndProtocol();
    void interval_data();
    void interval();
    void fahrenheitLimits_data();
    void fahrenheitLimits();
    void calibrationByte_data();
    void calibrationByte();
    void serialNumberPrefix_data();
    void serialNumberPrefix();
    void fixedValuesAndMissingBytes();
    void withoutHumidity();
    void additionalReply_data();
    void additionalReply();
    void writeFrameLength_data();
    void writeFrameLength();
    void absentTwoByteFieldsAreNotWritten();
    void roundTripThroughALogger_data();
    void roundTripThroughALogger();
    void chineseTripDescription();
};

void TestSerialSettingsCodec::firmwareAndProtocol_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("firmware");
    QTest::addColumn<uint>("protocol");
    // Byte 4 holds the firmware version in tenths, and the protocol becomes 1 from 2.7 on; this
    // row and the one below stand on the two sides of that step.
    QTest::newRow("27") << 27 << 2.7 << 1u;
    QTest::newRow("26") << 26 << 2.6 << 0u;
    // The byte is signed: 0xF0 is -16, which gives -1.6 and protocol 0. Read as unsigned it would
    // be 24.0 and switch to protocol 1.
    QTest::newRow("0xF0") << 0xF0 << -1.6 << 0u;
    QTest::newRow("127") << 127 << 12.7 << 1u;
}

void TestSerialSettingsCodec::firmwareAndProtocol()
{
    QFETCH(int, byte);
    QFETCH(double, firmware);
    QFETCH(uint, protocol);
    QByteArray reply = codecSettingsReply();
    reply[4] = char(byte);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.FirmwareVer, std::optional<double>(firmware));
    QCOMPARE(c.comProtolVer, protocol);
}

void TestSerialSettingsCodec::interval_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("seconds");
    // One byte each for hours, minutes and seconds: 01 1E 00 is 3600 + 30 x 60 = 5400.
    QTest::newRow("1 h 30 min") << QByteArray::fromHex("011E00") << qint64(5400);
    QTest::newRow("2 h 3 min 4 s") << QByteArray::fromHex("020304") << qint64(7384);
    QTest::newRow("10 s") << QByteArray::fromHex("00000A") << qint64(10);
}

void TestSerialSettingsCodec::interval()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, seconds);
    QByteArray reply = codecSettingsReply();
    put(reply, 5, bytes);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.Interval, std::optional<qint64>(seconds));
    // Thirty bytes are the longest write frame, so the buffer has room for whatever toComBuf
    // writes.
    QByteArray write(30, '\0');
    c.toComBuf(write, false);
    QCOMPARE(write.mid(4, 3).toHex(), bytes.toHex());
}

void TestSerialSettingsCodec::fahrenheitLimits_data()
{
    QTest::addColumn<QByteArray>("celsius");
    QTest::addColumn<double>("fahrenheit");
    QTest::addColumn<QByteArray>("written");
    // The logger sends tenths of a degree Celsius in two's complement even when its unit is
    // Fahrenheit: 00FA is 25.0 C, and 25 x 1.8 + 32 = 77.
    QTest::newRow("25.0 C") << QByteArray::fromHex("00FA") << 77.0 << QByteArray::fromHex("00FA");
    // -40 is the same on both scales, so this row mainly checks the sign: FE70 is -400 tenths.
    QTest::newRow("-40.0 C") << QByteArray::fromHex("FE70") << -40.0 << QByteArray::fromHex("FE70");
    // Converted back, -12.3 lands a hair above itself and is still written as -12.3: a read
    // and a write leave the logger's limits as they were.
    QTest::newRow("-12.3 C") << QByteArray::fromHex("FF85") << 9.86 << QByteArray::fromHex("FF85");
}

void TestSerialSettingsCodec::fahrenheitLimits()
{
    QFETCH(QByteArray, celsius);
    QFETCH(double, fahrenheit);
    QFETCH(QByteArray, written);
    QByteArray reply = codecSettingsReply();
    // 19 makes this a Fahrenheit logger, so both limits are converted on reading and turned back
    // into Celsius on writing.
    reply[151] = char(19);
    put(reply, 8, celsius);
    put(reply, 10, celsius);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.TempAlarmHigh1, std::optional<double>(fahrenheit));
    QCOMPARE(c.TempAlarmLow1, std::optional<double>(fahrenheit));
    QByteArray write(30, '\0');
    c.toComBuf(write, false);
    // The limits are at 8 and 10 in the reply but at 7 and 9 in the write frame.
    QCOMPARE(write.mid(7, 2).toHex(), written.toHex());
    QCOMPARE(write.mid(9, 2).toHex(), written.toHex());

    // A Celsius logger's limits are taken as they are.
    reply[151] = char(49);
    DeviceConfig celsiusLogger;
    celsiusLogger.fromComBuf(reply, false);
    // The quint8 casts stop a negative char from filling the upper bits, and qint16 then restores
    // the sign of the whole: FE 70 becomes -400 and so -40.0.
    const double asRead = qint16((quint8(celsius[0]) << 8) | quint8(celsius[1])) / 10.0;
    QCOMPARE(celsiusLogger.TempAlarmHigh1, std::optional<double>(asRead));
}

// The calibration is one signed byte in tenths: 0xF1 is -15, and 0x80 is -128, the lowest it can
// hold.
void TestSerialSettingsCodec::calibrationByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("calibration");
    QTest::newRow("0xF1") << 0xF1 << -1.5;
    QTest::newRow("0x05") << 0x05 << 0.5;
    QTest::newRow("0x80") << 0x80 << -12.8;
}

void TestSerialSettingsCodec::calibrationByte()
{
    QFETCH(int, byte);
    QFETCH(double, calibration);
    QByteArray reply = codecSettingsReply();
    // Byte 152 of the reply comes back as byte 17 of the write frame, bit for bit, also at the
    // lowest value.
    reply[152] = char(byte);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.CalibrationTemp, std::optional<double>(calibration));
    QByteArray write(30, '\0');
    c.toComBuf(write, false);
    QCOMPARE(int(quint8(write[17])), byte);
}

void TestSerialSettingsCodec::serialNumberPrefix_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("serial");
    // EF is put before the serials that start with A, G or 5 and not before those with 1 or H. The
    // lengths are given so that the closing zero stays part of the array.
    QTest::newRow("A1234") << QByteArray("A1234\0", 6) << "EFA1234";
    QTest::newRow("G9") << QByteArray("G9\0", 3) << "EFG9";
    QTest::newRow("51") << QByteArray("51\0", 3) << "EF51";
    QTest::newRow("12345") << QByteArray("12345\0", 6) << "12345";
    QTest::newRow("H1") << QByteArray("H1\0", 3) << "H1";
    // A zero in first place means no serial at all: the text is empty, gets no prefix, and the A
    // behind it is not looked at.
    QTest::newRow("empty") << QByteArray("\0A12", 4) << "";
    // Ten characters fill bytes 138 to 147 without a closing zero; byte 148 already belongs to the
    // next field.
    QTest::newRow("full ten") << QByteArray("1234567890") << "1234567890";
}

void TestSerialSettingsCodec::serialNumberPrefix()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, serial);
    QByteArray reply = codecSettingsReply();
    put(reply, 138, bytes);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.Serial, std::optional<QString>(serial));
}

void TestSerialSettingsCodec::fixedValuesAndMissingBytes()
{
    // Bytes the logger did not send are 0xFF: signed bytes read -1, BE16 tenths -0.1.
    DeviceConfig c;
    c.fromComBuf(codecSettingsReply(), true);
    // FF is filler for text fields: they come back as present, empty strings.
    QCOMPARE(c.TravelNum, std::optional<QString>(QString()));
    // The reply has nothing but FF after its first byte, so the 1 here and the 49 in the next two
    // checks are fixed values set by the reader. The real StorageMode and IntervalShortened come
    // with the additional reply.
    QCOMPARE(c.TempAlarmType, std::optional<qint64>(1));
    QCOMPARE(c.IntervalShortened, std::optional<qint64>(49));
    QCOMPARE(c.StorageMode, std::optional<qint64>(49));
    // Unlike the bytes below, the station is read without a sign and FF is 255.
    QCOMPARE(c.station, std::optional<qint64>(255));
    QCOMPARE(c.oldStation, std::optional<qint64>(255));
    QCOMPARE(c.DeviceStatus, std::optional<qint64>(-1));
    QCOMPARE(c.StopMode, std::optional<qint64>(-1));
    QCOMPARE(c.AllowPause, std::optional<qint64>(-1));
    // Each of the three interval bytes reads as -1 and is weighted as usual: -3600 - 60 - 1 =
    // -3661.
    QCOMPARE(c.Interval, std::optional<qint64>(-3600 - 60 - 1));
    QCOMPARE(c.HumiAlarmHigh, std::optional<double>(-0.1));
    QCOMPARE(c.TempAlarmHigh1, std::optional<double>(-0.1));
    // FF bytes make no valid date, so the time is absent and not some default.
    QVERIFY(!c.deviceTime);
    QCOMPARE(c.TravelDesc, std::optional<QString>(QString()));

    QByteArray reply = codecSettingsReply();
    put(reply, 31, QByteArray::fromHex("07EA0C090F1E05"));
    c.fromComBuf(reply, true);
    QCOMPARE(c.deviceTime, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 9), QTime(15, 30, 5))));

    // A short reply leaves the fields it lacks absent.
    DeviceConfig shortReply;
    shortReply.fromComBuf(QByteArray::fromHex("5503"), true);
    QCOMPARE(shortReply.station, std::optional<qint64>(3));
    QVERIFY(!shortReply.FirmwareVer && !shortReply.Interval && !shortReply.Serial && !shortReply.HumiAlarmHigh);
    // Without a firmware byte the protocol falls back to 0, which gives the shorter additional
    // frame.
    QCOMPARE(shortReply.comProtolVer, 0u);
}

void TestSerialSettingsCodec::withoutHumidity()
{
    QByteArray reply = codecSettingsReply();
    // 0x0320 is 800 tenths, or 80.0. Without humidity these bytes are passed over and both limits
    // become 300.0; the second read, with humidity, takes them.
    put(reply, 153, QByteArray::fromHex("0320"));
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.HumiAlarmHigh, std::optional<double>(300.0));
    QCOMPARE(c.HumiAlarmLow, std::optional<double>(300.0));
    c.fromComBuf(reply, true);
    QCOMPARE(c.HumiAlarmHigh, std::optional<double>(80.0));
}

void TestSerialSettingsCodec::additionalReply_data()
{
    QTest::addColumn<int>("byte30");
    QTest::addColumn<qint64>("extremum");
    // Byte 30 is taken only when it is exactly 0x13 (19) or 0x31 (49). With anything else the
    // field keeps the value it had before the call.
    QTest::newRow("0x05 keeps the old value") << 0x05 << qint64(49);
    QTest::newRow("0x13 sets 19") << 0x13 << qint64(19);
    QTest::newRow("0x31 sets 49") << 0x31 << qint64(49);
    // The whole byte is compared: 19 or 49 with the top bit set is neither.
    QTest::newRow("0x93 keeps the old value") << 0x93 << qint64(49);
    QTest::newRow("0xB1 keeps the old value") << 0xB1 << qint64(49);
}

void TestSerialSettingsCodec::additionalReply()
{
    QFETCH(int, byte30);
    QFETCH(qint64, extremum);
    QByteArray reply = emptyAdditionalReply();
    // Bytes 5 to 7 are StorageMode 19, sensorType 2 and IntervalShortened 19; bytes 28 and 29 are
    // TimeShow 4 and WarningInterval 3.
    put(reply, 5, QByteArray::fromHex("130213"));
    put(reply, 28, QByteArray::fromHex("0403"));
    reply[30] = char(byte30);
    DeviceConfig c;
    // Set before reading, because the rows that keep the old value need one to keep.
    c.dailyExtremum = 49;
    c.fromComAdditionalBuf(reply);
    QCOMPARE(c.dailyExtremum, std::optional<qint64>(extremum));
    QCOMPARE(c.StorageMode, std::optional<qint64>(19));
    QCOMPARE(c.sensorType, std::optional<qint64>(2));
    QCOMPARE(c.IntervalShortened, std::optional<qint64>(19));
    QCOMPARE(c.TimeShow, std::optional<qint64>(4));
    QCOMPARE(c.WarningInterval, std::optional<qint64>(3));
}

void TestSerialSettingsCodec::writeFrameLength_data()
{
    // The protocol counts only for the additional frame, where protocol 1 adds one byte for
    // dailyExtremum, at index 29.
    QTest::addColumn<bool>("addition");
    QTest::addColumn<uint>("protocol");
    QTest::addColumn<int>("length");
    QTest::newRow("plain") << false << 0u << 24;
    QTest::newRow("plain, protocol 1") << false << 1u << 24;
    QTest::newRow("additional, protocol 0") << true << 0u << 29;
    QTest::newRow("additional, protocol 1") << true << 1u << 30;
}

void TestSerialSettingsCodec::writeFrameLength()
{
    QFETCH(bool, addition);
    QFETCH(uint, protocol);
    QFETCH(int, length);
    DeviceConfig c = fullSerialConfig();
    c.comProtolVer = protocol;
    QCOMPARE(c.comWriteLength(addition), length);

    // With every value present all L bytes are written, and nothing else but byte 29.
    QByteArray ones(40, char(0xFF));
    QByteArray zeros(40, '\0');
    c.toComBuf(ones, addition);
    c.toComBuf(zeros, addition);
    QCOMPARE(ones.first(length).toHex(), zeros.first(length).toHex());
    for (qsizetype i = length; i < 40; ++i) {
        // Under protocol 1 byte 29 is written even for the plain frame of 24 bytes. A caller's
        // buffer therefore needs 30 bytes, whatever length comWriteLength reports.
        if (i == 29 && protocol == 1) {
            QCOMPARE(int(ones[29]), 19);
            continue;
        }
        QCOMPARE(quint8(ones[i]), quint8(0xFF));
    }
    QCOMPARE(zeros.first(4).toHex(), QByteArray("33030500"));
    // Bytes 11 to 17 from fullSerialConfig: station 3, then the one-byte fields 19, 0x25, 49, 19
    // and 49, and last the calibration, -15 tenths as F1.
    QCOMPARE(zeros.mid(11, 7).toHex(), QByteArray("0313253113" "31f1"));
}

void TestSerialSettingsCodec::absentTwoByteFieldsAreNotWritten()
{
    DeviceConfig c;
    QByteArray buf(30, char(0xAA));
    c.toComBuf(buf, true);
    // Absent limits and humidity values leave their bytes at AA, while an absent interval or
    // one-byte field is written as zero. The 33 and 05 are there without any field being set, and
    // byte 29 lies outside the 29-byte frame.
    QCOMPARE(buf.toHex(), QByteArray("33000500000000" "aaaaaaaa" "00000000000000" "aaaaaaaaaaaa" "0000000000" "aa"));
}

void TestSerialSettingsCodec::roundTripThroughALogger_data()
{
    QTest::addColumn<qint64>("units");
    QTest::newRow("Celsius") << qint64(49);
    QTest::newRow("Fahrenheit") << qint64(19);
}

void TestSerialSettingsCodec::roundTripThroughALogger()
{
    QFETCH(qint64, units);
    DeviceConfig sent = fullSerialConfig();
    sent.TempUnits = units;
    if (units == 19) {
        sent.TempAlarmHigh1 = 46.4; // 8.0 C
        sent.TempAlarmLow1 = 14.0;  // -10.0 C
    }
    QByteArray write(30, '\0');
    // The additional form is needed here; the plain frame ends before the fields that answerWrite
    // copies into the additional reply.
    sent.toComBuf(write, true);
    QByteArray reply = codecSettingsReply();
    // The firmware version is not part of the write frame, so it is set by hand. 27 gives protocol
    // 1, the same as in the sent configuration.
    reply[4] = char(27);
    QByteArray additional = emptyAdditionalReply();
    answerWrite(write, reply, additional);

    DeviceConfig read;
    // The main reply has to be read first: it sets StorageMode and IntervalShortened to the fixed
    // 49, and the additional reply then replaces them with the 19 that was sent.
    read.fromComBuf(reply, true);
    read.fromComAdditionalBuf(additional);
    // The list takes one pair type, whole numbers, so the double fields are compared one by one
    // below. QCOMPARE leaves the test at the first difference.
    for (const auto &pair : {std::pair(read.Interval, sent.Interval), std::pair(read.AllowPause, sent.AllowPause),
                             std::pair(read.StartDelay, sent.StartDelay), std::pair(read.KeyTone, sent.KeyTone),
                             std::pair(read.Alarmtone, sent.Alarmtone), std::pair(read.TempUnits, sent.TempUnits),
                             std::pair(read.station, sent.station), std::pair(read.StorageMode, sent.StorageMode),
                             std::pair(read.sensorType, sent.sensorType),
                             std::pair(read.IntervalShortened, sent.IntervalShortened),
                             std::pair(read.TimeShow, sent.TimeShow), std::pair(read.WarningInterval, sent.WarningInterval),
                             std::pair(read.dailyExtremum, sent.dailyExtremum)})
        QCOMPARE(pair.first, pair.second);
    // The comparison is exact: in the Fahrenheit row 46.4 goes out as 80 tenths Celsius and must
    // come back as the very same double.
    QCOMPARE(read.TempAlarmHigh1, sent.TempAlarmHigh1);
    QCOMPARE(read.TempAlarmLow1, sent.TempAlarmLow1);
    QCOMPARE(read.CalibrationTemp, sent.CalibrationTemp);
    QCOMPARE(read.HumiAlarmHigh, sent.HumiAlarmHigh);
    QCOMPARE(read.HumiAlarmLow, sent.HumiAlarmLow);
    QCOMPARE(read.CalibrationHumi, sent.CalibrationHumi);
    QCOMPARE(read.comProtolVer, sent.comProtolVer);
}

void TestSerialSettingsCodec::chineseTripDescription()
{
    const QString desc = QString::fromUtf8("冷链运输：疫苗，2–8℃");
    QByteArray reply = codecSettingsReply();
    // Thirty-two bytes of UTF-8, since every character but the two digits takes three. The zero
    // added next ends the text; the reply goes on with FF behind it.
    QByteArray bytes = desc.toUtf8();
    bytes.append('\0');
    put(reply, 38, bytes);
    DeviceConfig c;
    c.fromComBuf(reply, false);
    QCOMPARE(c.TravelDesc, std::optional<QString>(desc));
}

CORVANE_TEST_GUILESS_MAIN(TestSerialSettingsCodec)
#include "tst_serialsettingscodec.moc"
