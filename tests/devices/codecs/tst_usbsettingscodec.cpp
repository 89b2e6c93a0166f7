/*
 * Checks the settings block that DeviceConfig decodes with initWithBuf() and encodes with toBuf(),
 * in the plain, second-group, Pro and 0xD008 layouts. A test fills a block or a config, passes it
 * through one or both directions and compares bytes or fields; the ModelDescriptor row and the
 * mode decide which layout applies. fullConfig() supplies the values for the round trips, while
 * the OwnedBits masks state which bits a layout may change. Tests share no block or config, so
 * none depends on another having run before it.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/ModelCatalogue.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The tests use fixed offsets up to byte 380, so a smaller block would put them out of range.
constexpr qsizetype blockSize = DeviceConfig::UsbBlockSize;

// The catalogue row of a model class.
const ModelDescriptor *model(const char *className)
{
    // nullptr is a valid argument to the codec and means no model. A misspelt class name therefore
    // has to stop the run here; passed on, it would quietly exercise the layout used without a
    // model.
    const ModelDescriptor *row = ModelCatalogue::find(QString::fromLatin1(className));
    if (!row)
        qFatal("no model %s", className);
    return row;
}

QByteArray zeroBlock()
{
    return QByteArray(blockSize, '\0');
}

// Gives lower-case hex separated by spaces, so an expected text has to be written as "8b b8".
QByteArray bytesAt(const QByteArray &block, qsizetype at, qsizetype n)
{
    return block.mid(at, n).toHex(' ');
}

// Which bits of the block one writing owns; everything else must come back as handed.
class OwnedBits
{
public:
    // Starts with nothing owned. The setters only add bits and return the object, so one layout's
    // mask can be extended from a copy of another's.
    OwnedBits() : m_mask(blockSize, '\0') {}
    // Both ends are included: bytes(0, 14) covers fifteen bytes.
    OwnedBits &bytes(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i <= to; ++i)
            m_mask[i] = char(0xFF);
        return *this;
    }
    // ORs into the byte, so a later call can complete an earlier one: 0x0F and then 0xF0 on byte
    // 30 make the whole byte owned.
    OwnedBits &bits(qsizetype at, quint8 mask)
    {
        m_mask[at] = char(quint8(m_mask[at]) | mask);
        return *this;
    }
    quint8 at(qsizetype i) const { return quint8(m_mask[i]); }

private:
    QByteArray m_mask;
};

// Bits that the non-Pro and the Pro form both write. Each form then adds its own: byte 32 has 0x47
// here, to which non-Pro adds 0xB8 for 0xFF and Pro adds 0x08 for 0x4F.
OwnedBits normalCommonBits()
{
    OwnedBits o;
    o.bytes(0, 14).bytes(16, 28).bytes(29, 29).bits(30, 0x0F).bits(32, 0x47).bits(33, 0xFF).bits(34, 0xDF);
    o.bits(36, 0x1F).bits(37, 0x10).bits(38, 0xF8).bytes(40, 46).bytes(47, 47).bytes(48, 54).bytes(64, 69);
    o.bytes(74, 89).bytes(92, 92).bytes(94, 105).bytes(112, 118).bytes(120, 125).bytes(128, 133);
    o.bytes(152, 340);
    return o;
}

// Byte 119 is wholly owned here as the tag switch, whereas the Pro form takes just bits 3 to 6 of
// it.
OwnedBits nonProBits()
{
    OwnedBits o = normalCommonBits();
    return o.bits(35, 0xF1).bytes(119, 119).bits(32, 0xB8);
}

// Adds the two bits that second-group models write beyond the plain ones: bit 0 of byte 37 for the
// device status and bit 7 of byte 30 for LoopWhenFull.
OwnedBits secondGroupBits()
{
    OwnedBits o = nonProBits();
    return o.bits(37, 0x01).bits(30, 0x80);
}

// Byte 31 holds the two firmware nibbles. The 0x78 on byte 119 is the four-bit daily extremum
// shifted up by three: 11 gives 0x58.
OwnedBits proBits()
{
    OwnedBits o = normalCommonBits();
    return o.bits(30, 0xF0).bytes(31, 31).bits(34, 0x20).bytes(35, 35).bits(36, 0xE0).bits(119, 0x78).bits(32, 0x08);
}

// Built from nothing and not from normalCommonBits(), because this layout places fields
// differently: bytes 90 and 91 belong to it, 253 to 305 do not, and the device name runs from 306
// to 340.
OwnedBits d008Bits()
{
    OwnedBits o;
    o.bytes(0, 14).bytes(16, 29).bits(30, 0x80).bits(32, 0xFF).bits(33, 0xFF).bits(34, 0xDF).bits(35, 0x1F);
    o.bits(36, 0x1F).bits(37, 0x10).bits(38, 0xF8).bytes(40, 54).bytes(64, 91).bytes(94, 105).bytes(112, 117);
    o.bytes(120, 125).bytes(128, 133).bytes(152, 252).bytes(306, 340);
    return o;
}

// A fixed time, so a test can tell the logger's clock from the computer's when either may be
// written as configuration time. It has no milliseconds, which the block would drop.
const QDateTime loggerClock(QDate(2026, 3, 4), QTime(5, 6, 7));

// A parameter set with every field a USB writing touches, each with a value that its
// field can carry.
DeviceConfig fullConfig()
{
    DeviceConfig c;
    // In this mode the configuration time comes from deviceTime. A mode that uses the computer's
    // clock could give different bytes in two encodings of the same config, which would upset the
    // byte comparisons.
    c.mode = 0x0045;
    c.Serial = QStringLiteral("SN1234567890");
    c.TravelNum = QStringLiteral("TRIP-2026-01");
    c.TravelDesc = QStringLiteral("Vaccines, lot 17, 2 to 8 C");
    c.PDFLanguage = 2;
    c.deviceProperties = 5;
    c.lightDetection = 1;
    c.vibrationDetection = 0;
    c.parameterUnlocking = 1;
    c.LoopWhenFull = 1;
    c.StorageModeUSB = 1;
    c.FirmwareVerHightBit = 1;
    // Together with the high part 1 this makes byte 31 = 0x1C in the Pro form, which reads back as
    // version 1.12.
    c.FirmwareVerLowBit = 12;
    // Must not be 0: the normal layout would then decode StartDelay as absent and its round trip
    // would fail.
    c.StartMode = 2;
    c.StopMode = 3;
    c.MultiBoot = 1;
    c.AllowPause = 1;
    c.isPasswordEnable = 1;
    c.TProbeType = 1;
    c.HProbeType = 1;
    c.TempUnits = 1;
    // Types 3 and 2 differ from the 2 and 1 that the Pro writing forces, so the forcing is
    // visible: the upper nibble of byte 33 is 0xB for these values and 0x6 for the forced ones.
    c.TempAlarmType = 3;
    c.HumiAlarmType = 2;
    c.TH3Type = 1;
    c.TH2Type = 0;
    c.TH1Type = 1;
    c.TL1Type = 1;
    c.TL2Type = 0;
    c.TL3Type = 1;
    c.HHType = 1;
    c.HLType = 0;
    // Needs four bits. The Pro form keeps them all, the normal layout only the lowest, so there 9
    // reads back as 1.
    c.NewProbeType = 9;
    c.backLightTimeShow = 1;
    c.TimeZone = 19;
    c.deviceRecordingMode = 5;
    c.DeviceStatus = 1;
    c.isCSVEnable = 1;
    c.TemporaryPDF = 1;
    c.TimeShow = 4;
    c.deviceTime = loggerClock;
    c.TimeZoneMin = 30;
    c.StartTime = QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0));
    c.StartDelay = 600;
    c.Capaticy = 32000;
    c.actualNumber = 1234;
    // Has bits set in both 16-bit halves, which the 0xD008 layout stores in separate places.
    c.numberAfterStop = 0x00012345;
    c.Interval = 300;
    c.CalibrationTemp = -0.5;
    c.TempAlarmHigh3 = 25.0;
    c.TempAlarmHigh2 = 15.5;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    // A negative limit is a sign bit over the magnitude in tenths: -20.3 is 203, or 0xCB, and goes
    // out as 80 cb.
    c.TempAlarmLow2 = -20.3;
    c.USBStop = 1;
    c.CalibrationHumi = 1.5;
    c.TempAlarmHighDelay3 = 0;
    c.TempAlarmHighDelay2 = 600;
    c.TempAlarmHighDelay1 = 1800;
    c.TempAlarmLowDelay1 = 3600;
    c.TempAlarmLowDelay2 = 86400;
    c.HumiAlarmHigh = 75.0;
    c.HumiAlarmLow = 20.5;
    c.IntervalShortened = 1;
    c.KeyTone = 1;
    c.LedFlashing = 1;
    c.TagSwitch = 7;
    c.DailyExtremum6Pro = 11;
    c.HumiAlarmHighDelay = 120;
    c.HumiAlarmLowDelay = 7200;
    c.Alarmtone = 1;
    c.WarningInterval = 3;
    c.Password = QStringLiteral("123456");
    c.ConfigureCode = QStringLiteral("CFG-0001");
    // Thirty-two characters, more than the 24 that the first part of the field takes, so the value
    // also reaches the second part at byte 300.
    c.customizedURL = QStringLiteral("https://example.org/cold-chain/a");
    c.customizedProductModel = QStringLiteral("CUST-MODEL");
    c.deviceName = QStringLiteral("Cold room 3");
    c.sensor = 1;
    return c;
}

// Bits that toBuf() leaves alone keep the fill value in the result, which makes two calls with
// opposite fills comparable.
QByteArray encoded(const DeviceConfig &c, const ModelDescriptor *row, char fill)
{
    QByteArray block(blockSize, fill);
    c.toBuf(block, row);
    return block;
}

// Encodes over all ones and over all zeros, then checks three things per byte: unowned bits stay
// one over 0xFF, they stay zero over 0x00, and owned bits agree in both. With mask 0x0F and a
// written value of 5 the bytes must be 0xF5 and 0x05. An owned bit that is not written differs
// between the two and fails as well, so a mask may claim neither too little nor too much.
void verifyOnlyOwnedBitsChange(const DeviceConfig &c, const ModelDescriptor *row, const OwnedBits &owned)
{
    const QByteArray ones = encoded(c, row, char(0xFF));
    const QByteArray zeros = encoded(c, row, '\0');
    for (qsizetype i = 0; i < blockSize; ++i) {
        const quint8 mask = owned.at(i);
        const quint8 one = quint8(ones[i]);
        const quint8 zero = quint8(zeros[i]);
        // QFAIL leaves just this helper and the calling test carries on, so the call belongs at
        // the end of a test.
        if ((one & quint8(~mask)) != quint8(~mask) || (zero & quint8(~mask)) != 0 || (one & mask) != (zero & mask))
            QFAIL(qPrintable(QStringLiteral("byte %1: mask %2, over 0xFF %3, over 0x00 %4")
                                 .arg(i).arg(mask, 2, 16, QLatin1Char('0')).arg(one, 2, 16, QLatin1Char('0'))
                                 .arg(zero, 2, 16, QLatin1Char('0'))));
    }
}

// Needs locals named read and sent where it is used. The fields are optionals, so an absent value
// does not equal a present one.
#define SAME(field) QCOMPARE(read.field, sent.field)

// Holds fields that come back unchanged in the normal, Pro and 0xD008 layouts alike; fields that
// only some layouts keep are compared in the round-trip tests themselves. For the Pro form pass
// the result of forUsbWrite() as sent, or the alarm types will not match.
void verifyCommonFields(const DeviceConfig &sent, const DeviceConfig &read)
{
    SAME(Serial); SAME(TravelNum); SAME(TravelDesc); SAME(PDFLanguage);
    SAME(StartMode); SAME(MultiBoot); SAME(AllowPause); SAME(isPasswordEnable); SAME(HProbeType);
    SAME(TempUnits); SAME(TempAlarmType); SAME(HumiAlarmType);
    SAME(TH3Type); SAME(TH2Type); SAME(TH1Type); SAME(TL1Type); SAME(TL2Type); SAME(HHType); SAME(HLType);
    SAME(TimeZone); SAME(TimeZoneMin); SAME(TemporaryPDF); SAME(TimeShow); SAME(StartTime); SAME(StartDelay);
    SAME(Capaticy); SAME(Interval); SAME(CalibrationTemp); SAME(CalibrationHumi);
    SAME(TempAlarmHigh3); SAME(TempAlarmHigh2); SAME(TempAlarmHigh1); SAME(TempAlarmLow1); SAME(TempAlarmLow2);
    SAME(TempAlarmHighDelay3); SAME(TempAlarmHighDelay2); SAME(TempAlarmHighDelay1);
    SAME(TempAlarmLowDelay1); SAME(TempAlarmLowDelay2);
    SAME(HumiAlarmHigh); SAME(HumiAlarmLow); SAME(HumiAlarmHighDelay); SAME(HumiAlarmLowDelay);
    SAME(Password); SAME(deviceName);
    // The names differ on purpose: the logger's clock goes out in the configuration time bytes.
    // This holds only for modes that do not take the computer's clock.
    QCOMPARE(read.ConfigureTime, sent.deviceTime);
}

} // namespace

// Qt Test calls a test slot once for each row added by the slot of the same name ending in _data,
// so the two have to be renamed together.
class TestUsbSettingsCodec : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void protocolGenerationAndSentinel_data();
    void protocolGenerationAndSentinel();
    void limitRule_data();
    void limitRule();
    void withoutHumidityLimitsAreUnused();
    void startDelayAbsentWithoutDelayedStart();
    void readersTakeAnyBuffer();
    void proFormChosenByModel_data();
    void proFormChosenByModel();
    void customisedNameKeepsTheModelsLayout();
    void encoderLeavesItsInputAsItWas_data();
    void encoderLeavesItsInputAsItWas();
    void lowLimitRuleOnWriting();
    void computerTimeAsConfigurationTime_data();
    void computerTimeAsConfigurationTime();
    void textFieldsCutAtTheirWidth();
    void customizedUrlIsSplitAndJoined();
    void intervalInTenSecondUnits_data();
    void intervalInTenSecondUnits();
    void absentFieldsAreNotWritten();
    void writersTouchOnlyOwnedBits_data();
    void writersTouchOnlyOwnedBits();
    void normalLayoutRoundTrip();
    void proLayoutRoundTrip();
    void chineseTextsSurvive_data();
    void chineseTextsSurvive();

    void d008ProbeType_data();
    void d008ProbeType();
    void d008ShortDeviceName();
    void d008ConfigurationTimeIsTheLoggerClock();
    void d008NumberAfterStopIsWrittenWhereItIsRead();
    void d008RoundTrip();
};

// The rows sit on either side of each change of generation: 35 against 36, and 52 against 53.
// Generation 0 marks an unused limit with 300, the later ones here with 400.
void TestUsbSettingsCodec::protocolGenerationAndSentinel_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<uint>("generation");
    QTest::addColumn<double>("sentinel");
    QTest::newRow("35") << 35 << 0u << 300.0;
    QTest::newRow("36") << 36 << 2u << 400.0;
    QTest::newRow("52") << 52 << 2u << 400.0;
    QTest::newRow("53") << 53 << 3u << 400.0;
}

void TestUsbSettingsCodec::protocolGenerationAndSentinel()
{
    QFETCH(int, number);
    QFETCH(uint, generation);
    QFETCH(double, sentinel);
    QByteArray block = zeroBlock();
    // Byte 149 carries the protocol number, from which the decoder derives the generation and with
    // it the sentinel.
    block[149] = char(number);
    block[84] = char(0x0B); // 300.0
    block[85] = char(0xB8);
    const DeviceConfig c = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(c.protolVerNum, std::optional<qint64>(number));
    QCOMPARE(c.protolVer, generation);
    QCOMPARE(c.limitSentinel(), sentinel);
    // 300 is the sentinel for generation 0 and a real limit otherwise; both read as 300.
    QCOMPARE(c.TempAlarmHigh1, std::optional<double>(300.0));
    QCOMPARE(c.isLimitInUse(c.TempAlarmHigh1), generation != 0);
    // The block is read without humidity, so this limit is filled with the generation's sentinel
    // and not with the zero in its bytes.
    QCOMPARE(c.HumiAlarmHigh, std::optional<double>(sentinel));
}

// A temperature limit is two bytes, high byte first: a sign bit and fifteen bits of tenths. 0BB7
// is 2999, so 299.9, and 8BB7 is -299.9. A magnitude of 300 or more folds to +300 whatever its
// sign, because the zero block is generation 0; 7FFF would be 3276.7 and folds too.
void TestUsbSettingsCodec::limitRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("limit");
    QTest::newRow("300.0") << QByteArray::fromHex("0BB8") << 300.0;
    QTest::newRow("-300.0") << QByteArray::fromHex("8BB8") << 300.0;
    QTest::newRow("299.9") << QByteArray::fromHex("0BB7") << 299.9;
    QTest::newRow("-299.9") << QByteArray::fromHex("8BB7") << -299.9;
    QTest::newRow("3276.7") << QByteArray::fromHex("7FFF") << 300.0;
}

void TestUsbSettingsCodec::limitRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, limit);
    for (const qsizetype at : {80, 82, 84, 86, 88}) {
        QByteArray block = zeroBlock();
        block.replace(at, 2, bytes);
        const DeviceConfig c = DeviceConfig::initWithBuf(block, true, nullptr);
        const std::optional<double> read[] = {c.TempAlarmHigh3, c.TempAlarmHigh2, c.TempAlarmHigh1,
                                              c.TempAlarmLow1, c.TempAlarmLow2};
        // The array follows the order of the block, so the offset gives the index: 84 leads to (84
        // - 80) / 2 = 2, which is TempAlarmHigh1.
        QCOMPARE(read[(at - 80) / 2], std::optional<double>(limit));
    }
    // Humidity limits are two's complement: FF FF is -0.1, not a folded limit.
    QByteArray block = zeroBlock();
    // By the temperature rule these bytes would be -3276.7 and fold to 300, so the result tells
    // the two encodings apart.
    block[114] = char(0xFF);
    block[115] = char(0xFF);
    const DeviceConfig c = DeviceConfig::initWithBuf(block, true, nullptr);
    QCOMPARE(c.HumiAlarmLow, std::optional<double>(-0.1));
}

// Decodes one block twice with only the humidity flag changed. The humidity bytes hold nonzero
// data, so the sentinels, the zeros and the absent humset1 of the first pass can only come from
// the flag.
void TestUsbSettingsCodec::withoutHumidityLimitsAreUnused()
{
    QByteArray block = zeroBlock();
    for (qsizetype i = 112; i <= 123; ++i)
        block[i] = char(0x11);
    block[34] = char(0xC0);
    block[380] = char(7);
    const DeviceConfig c = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(c.HumiAlarmHigh, std::optional<double>(300.0));
    QCOMPARE(c.HumiAlarmLow, std::optional<double>(300.0));
    QCOMPARE(c.HumiAlarmHighDelay, std::optional<qint64>(0));
    QCOMPARE(c.HumiAlarmLowDelay, std::optional<qint64>(0));
    QCOMPARE(c.HHType, std::optional<qint64>(0));
    QCOMPARE(c.HLType, std::optional<qint64>(0));
    QVERIFY(!c.humset1);

    const DeviceConfig humid = DeviceConfig::initWithBuf(block, true, nullptr);
    QCOMPARE(humid.HHType, std::optional<qint64>(1));
    QCOMPARE(humid.humset1, std::optional<qint64>(7));
    QCOMPARE(humid.HumiAlarmHigh, std::optional<double>(300.0)); // 0x1111 tenths is beyond S
}

// Byte 65 is the low byte of the delay, which counts in tens of seconds: 60 reads as 600. With
// start mode 0 the same bytes give no value at all.
void TestUsbSettingsCodec::startDelayAbsentWithoutDelayedStart()
{
    QByteArray block = zeroBlock();
    block[65] = char(60);
    QVERIFY(!DeviceConfig::initWithBuf(block, false, nullptr).StartDelay);
    block[32] = char(1);
    QCOMPARE(DeviceConfig::initWithBuf(block, false, nullptr).StartDelay, std::optional<qint64>(600));
}

void TestUsbSettingsCodec::readersTakeAnyBuffer()
{
    // Every length and byte pattern decodes; fields beyond the end stay absent.
    const DeviceConfig empty = DeviceConfig::initWithBuf(QByteArrayView(), true, nullptr);
    QVERIFY(!empty.mode && !empty.Serial && !empty.TempAlarmHigh1 && !empty.deviceName);
    QCOMPARE(empty.protolVer, 0u);

    // Two characters of the serial number are present, yet the field stays absent: it is not
    // decoded in part. The mode in bytes 0 and 1 is complete and is read.
    QByteArray shortBlock = QByteArray::fromHex("D0 08 41 42");
    const DeviceConfig d008Prefix = DeviceConfig::initWithBuf(shortBlock, true, nullptr);
    QCOMPARE(d008Prefix.mode, std::optional<qint64>(0xD008));
    QVERIFY(!d008Prefix.Serial);

    // The fixed seed produces the same buffers on each run, so a failure can be repeated.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 200; ++round) {
        QByteArray block(random.bounded(0, 600), '\0');
        for (char &b : block)
            b = char(random.bounded(256));
        // Random bytes would hardly ever spell mode 0xD008, so odd rounds set it. The model row
        // goes by the remainder of three, so the forced mode meets each of the three rows.
        if (round % 2 && block.size() >= 2) {
            block[0] = char(0xD0);
            block[1] = char(0x08);
        }
        const ModelDescriptor *const rows[] = {nullptr, model("HDQ6GPro"), model("ZI4DadUsb")};
        DeviceConfig c = DeviceConfig::initWithBuf(block, round % 3 == 0, rows[round % 3]);
        // Writes back whatever was decoded: odd values from random bytes must neither stop the
        // encoder nor change the size of the block.
        QByteArray out = zeroBlock();
        c.toBuf(out, rows[round % 3]);
        QCOMPARE(out.size(), blockSize);
    }
    // All ones fill byte 149 as well, so the sentinel is 400 and the limit, -3276.7, folds to it.
    // Times that are not valid dates are absent, while the serial number is present but empty,
    // unlike in the short buffer above.
    const DeviceConfig ones = DeviceConfig::initWithBuf(QByteArray(blockSize, char(0xFF)), true, nullptr);
    QCOMPARE(ones.TempAlarmHigh1, std::optional<double>(400.0));
    QVERIFY(!ones.deviceTime && !ones.StartTime && !ones.ConfigureTime);
    QCOMPARE(ones.Serial, std::optional<QString>(QString()));
}

// Reading and writing choose their form separately: the ZI4 rows are read as Pro but written in
// the second-group form. That is why each direction has its own column.
void TestUsbSettingsCodec::proFormChosenByModel_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("readsPro");
    QTest::addColumn<bool>("writesPro");
    QTest::addColumn<bool>("writesSecondGroup");
    QTest::newRow("ZI4DadUsb") << "ZI4DadUsb" << true << false << true;
    QTest::newRow("ZI4DadHUsb") << "ZI4DadHUsb" << true << false << true;
    QTest::newRow("HDQ6GPro") << "HDQ6GPro" << true << true << false;
    QTest::newRow("Minipod") << "Minipod" << false << false << true;
    QTest::newRow("KQ19N") << "KQ19N" << false << false << true;
    QTest::newRow("KQ5") << "KQ5" << false << false << false;
    QTest::newRow("no model") << QString() << false << false << false;
}

// Each row decodes the same bytes and encodes the same sparse config, so a difference in the
// results can only come from the model.
void TestUsbSettingsCodec::proFormChosenByModel()
{
    QFETCH(QString, className);
    QFETCH(bool, readsPro);
    QFETCH(bool, writesPro);
    QFETCH(bool, writesSecondGroup);
    const ModelDescriptor *row = className.isEmpty() ? nullptr : model(qPrintable(className));

    QByteArray block = zeroBlock();
    block[31] = char(0x1C);  // nibbles 1 and 12
    block[32] = char(0x88);  // pause bit 3 and bit 7
    block[35] = char(0x37);  // backlight 3, probe code 7
    block[119] = char(0x58); // Pro daily extremum 11, or a mark-key byte
    const DeviceConfig c = DeviceConfig::initWithBuf(block, false, row);
    // Byte 35 = 0x37 splits into backlight 3 and probe code 7 in the Pro form; otherwise only its
    // bit 0 is read as the probe type, giving 1. Byte 119 = 0x58 is 11 once shifted down by three,
    // or a whole tag byte of 0x58.
    if (readsPro) {
        QCOMPARE(c.FirmwareVer, std::optional<double>(1.12));
        QCOMPARE(c.NewProbeType, std::optional<qint64>(7));
        QCOMPARE(c.backLightTimeShow, std::optional<qint64>(3));
        QCOMPARE(c.DailyExtremum6Pro, std::optional<qint64>(11));
        QVERIFY(!c.TagSwitch);
    } else {
        QCOMPARE(c.FirmwareVer, std::optional<double>(2.2));
        QCOMPARE(c.NewProbeType, std::optional<qint64>(1));
        QVERIFY(!c.backLightTimeShow);
        QCOMPARE(c.TagSwitch, std::optional<qint64>(0x58));
    }
    // Byte 32 has both bit 3 and bit 7 set, so pause reads as 1 whichever form was chosen.
    QCOMPARE(c.AllowPause, std::optional<qint64>(1));

    DeviceConfig w;
    w.TempAlarmType = 0;
    w.HumiAlarmType = 0;
    w.DeviceStatus = 1;
    // LoopWhenFull and StorageModeUSB get opposite values so that byte 30 shows which one was
    // written: 0x80 in the second group comes from LoopWhenFull, and the Pro form leaves the bit
    // clear.
    w.LoopWhenFull = 1;
    w.StorageModeUSB = 0;
    // Fills three bits starting at bit 3, so 7 gives 0x38 in byte 32. The Pro writing does not
    // store it there.
    w.StopMode = 7;
    w.TagSwitch = 0xAA;
    QByteArray out = zeroBlock();
    w.toBuf(out, row);
    // The Pro value 0x60 is humidity type 1 in bits 6 and 7 with temperature type 2 in bits 4 and
    // 5, although the config asks for 0 in both.
    QCOMPARE(int(quint8(out[33])), writesPro ? 0x60 : 0x00);
    QCOMPARE(int(quint8(out[32])), writesPro ? 0x00 : 0x38);
    QCOMPARE(int(quint8(out[119])), writesPro ? 0x00 : 0xAA);
    QCOMPARE(int(quint8(out[37])), writesSecondGroup ? 0x01 : 0x00);
    QCOMPARE(int(quint8(out[30])), writesSecondGroup ? 0x80 : 0x00);
    // The alarm types the Pro loggers take are what goes to the logger, not a change of the
    // parameter set that was written.
    QCOMPARE(w.TempAlarmType, std::optional<qint64>(0));
    QCOMPARE(w.HumiAlarmType, std::optional<qint64>(0));
    QCOMPARE(w.forUsbWrite(row).TempAlarmType, std::optional<qint64>(writesPro ? 2 : 0));
    QCOMPARE(w.forUsbWrite(row).HumiAlarmType, std::optional<qint64>(writesPro ? 1 : 0));
}

void TestUsbSettingsCodec::customisedNameKeepsTheModelsLayout()
{
    // A customised product answers the customer's model text; that text may be any name,
    // another model's included, and must not choose the bytes.
    const auto logger = DeviceClasses::create(QStringLiteral("Mirex5T"));
    // With these two fields set, deviceName() answers the customer's text, while descriptor() must
    // still lead to the layout of Mirex5T.
    logger->config->deviceProperties = 2;
    logger->config->customizedProductModel = QStringLiteral("HDQ-6 Pro");
    QCOMPARE(logger->deviceName(), std::optional<QString>(QStringLiteral("HDQ-6 Pro")));

    QByteArray block = zeroBlock();
    block[31] = char(0x1C);
    const DeviceConfig read = DeviceConfig::initWithBuf(block, false, logger->descriptor());
    // The Pro form would read 0x1C as 1.12, so 2.2 shows that the customer's text had no say.
    QCOMPARE(read.FirmwareVer, std::optional<double>(2.2));
    QVERIFY(!read.DailyExtremum6Pro);

    DeviceConfig w = fullConfig();
    QByteArray out = zeroBlock();
    w.toBuf(out, logger->descriptor());
    QCOMPARE(out.toHex(), encoded(w, model("Mirex5T"), '\0').toHex());
    QCOMPARE(int(quint8(out[33]) >> 4), 0xB); // the parameter set's own alarm types 3 and 2
}

// Without protolVer the config is generation 0, where 300 means not in use. A low limit equal to
// the sentinel goes out negated: 3000 tenths is 0x0BB8, and with the sign bit 0x8BB8. A high limit
// keeps its sign, and an ordinary low limit such as 20.0 is simply 200, or 0x00C8.
void TestUsbSettingsCodec::lowLimitRuleOnWriting()
{
    DeviceConfig c;
    c.TempAlarmLow1 = 300.0;
    c.TempAlarmLow2 = 20.0;
    c.TempAlarmHigh1 = 300.0;
    c.HumiAlarmLow = 300.0;
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(bytesAt(block, 86, 2), QByteArray("8b b8"));
    QCOMPARE(bytesAt(block, 84, 2), QByteArray("0b b8"));
    QCOMPARE(bytesAt(block, 88, 2), QByteArray("00 c8"));
    QCOMPARE(bytesAt(block, 114, 2), QByteArray("8b b8"));
    const DeviceConfig sent = c.forUsbWrite(nullptr);
    QCOMPARE(sent.TempAlarmLow1, std::optional<double>(-300.0));
    QCOMPARE(sent.HumiAlarmLow, std::optional<double>(-300.0));
    QCOMPARE(sent.TempAlarmHigh1, std::optional<double>(300.0));
    // Reading it back: both ends mean "not in use".
    const DeviceConfig back = DeviceConfig::initWithBuf(block, true, nullptr);
    QCOMPARE(back.TempAlarmLow1, std::optional<double>(300.0));
    // Humidity is read as two's complement, in which 8b b8 is -2976.8. That lies beyond -300 as
    // well, so it folds to the same sentinel.
    QCOMPARE(back.HumiAlarmLow, std::optional<double>(300.0));

    // Generation 2: 300 is a real limit and stays; 400 is the sentinel.
    DeviceConfig g2;
    g2.protolVer = 2;
    g2.TempAlarmLow1 = 300.0;
    g2.TempAlarmLow2 = 400.0;
    block = zeroBlock();
    g2.toBuf(block, nullptr);
    // Compared as bytes and not by decoding: the writers do not touch byte 149, so this block
    // would read as generation 0. 400 is 4000 tenths, 0x0FA0, and negated 0x8FA0.
    QCOMPARE(bytesAt(block, 86, 2), QByteArray("0b b8"));
    QCOMPARE(bytesAt(block, 88, 2), QByteArray("8f a0"));
    QCOMPARE(g2.forUsbWrite(nullptr).TempAlarmLow1, std::optional<double>(300.0));
    QCOMPARE(g2.forUsbWrite(nullptr).TempAlarmLow2, std::optional<double>(-400.0));
}

void TestUsbSettingsCodec::encoderLeavesItsInputAsItWas_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<qint64>("mode");
    QTest::newRow("plain") << "KQ5" << qint64(0x45);
    QTest::newRow("second group") << "KQ17" << qint64(0x45);
    QTest::newRow("Pro") << "HDQ6GPro" << qint64(0xD006);
    QTest::newRow("0xD008") << "HDQ_8A" << qint64(0xD008);
}

// The low limits hold the sentinel because that is what the writing negates. If the negation
// reached the config itself, the comparison with before would fail.
void TestUsbSettingsCodec::encoderLeavesItsInputAsItWas()
{
    QFETCH(QString, className);
    QFETCH(qint64, mode);
    DeviceConfig c = fullConfig();
    c.mode = mode;
    c.TempAlarmLow1 = 300.0;
    c.TempAlarmLow2 = 300.0;
    c.HumiAlarmLow = 300.0;
    const DeviceConfig before = c;
    QByteArray first = zeroBlock();
    c.toBuf(first, model(qPrintable(className)));
    QVERIFY(c == before);
    // Nothing carried over from one writing to the next.
    QByteArray second = zeroBlock();
    c.toBuf(second, model(qPrintable(className)));
    if (mode != 0xD006) // that model's configuration time is the computer's clock
        QCOMPARE(second.toHex(), first.toHex());
    QCOMPARE(bytesAt(first, 86, 2), QByteArray("8b b8"));
    QCOMPARE(bytesAt(first, 114, 2), QByteArray("8b b8"));
}

void TestUsbSettingsCodec::computerTimeAsConfigurationTime_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("computerTime");
    QTest::newRow("0x41") << qint64(0x41) << true;
    QTest::newRow("0x40") << qint64(0x40) << true;
    QTest::newRow("0x50") << qint64(0x50) << true;
    QTest::newRow("0xD006") << qint64(0xD006) << true;
    QTest::newRow("0x45") << qint64(0x45) << false;
    QTest::newRow("0xD008") << qint64(0xD008) << false;
}

void TestUsbSettingsCodec::computerTimeAsConfigurationTime()
{
    QFETCH(qint64, mode);
    QFETCH(bool, computerTime);
    DeviceConfig c;
    c.mode = mode;
    c.deviceTime = loggerClock;
    QByteArray block = zeroBlock();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    c.toBuf(block, nullptr);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const DeviceConfig back = DeviceConfig::initWithBuf(block, false, nullptr);
    QVERIFY(back.ConfigureTime);
    if (computerTime) {
        // The block stores whole seconds, so the lower bound is cut to the second too: a start of
        // 59.700 allows a stored 59. The extra second at either end keeps the check from hanging
        // on the exact moment of encoding.
        QVERIFY(*back.ConfigureTime >= before.addMSecs(-before.time().msec()) && *back.ConfigureTime <= after);
        // Qt counts Monday as 1 up to Sunday as 7, the block Sunday as 1 up to Saturday as 7:
        // Sunday gives 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2.
        QCOMPARE(int(block[42]), back.ConfigureTime->date().dayOfWeek() % 7 + 1);
    } else {
        QCOMPARE(*back.ConfigureTime, loggerClock);
    }
}

// The 0x55 fill shows where a text stops: the configure code takes 12 bytes from 253 and leaves
// 265 alone, and the serial number takes 13 characters and leaves byte 15 alone.
void TestUsbSettingsCodec::textFieldsCutAtTheirWidth()
{
    DeviceConfig c;
    c.ConfigureCode = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    c.Serial = QStringLiteral("1234567890ABCDEF");
    c.deviceName = QStringLiteral("  A name longer than twenty-five\t");
    QByteArray block(blockSize, char(0x55));
    c.toBuf(block, nullptr);
    QCOMPARE(block.mid(253, 12), QByteArray("ABCDEFGHIJKL"));
    QCOMPARE(quint8(block[265]), quint8(0x55));
    QCOMPARE(quint8(block[15]), quint8(0x55));
    const DeviceConfig back = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(back.ConfigureCode, std::optional<QString>(QStringLiteral("ABCDEFGHIJKL")));
    QCOMPARE(back.Serial, std::optional<QString>(QStringLiteral("1234567890ABC")));
    // Blanks at both ends are not part of the name.
    QCOMPARE(back.deviceName, std::optional<QString>(QStringLiteral("A name longer than twen")));

    // A shorter password replaces all of a previous one.
    DeviceConfig p;
    p.Password = QStringLiteral("xyz");
    QByteArray reused = zeroBlock();
    // If the rest of the six-byte field were not cleared, the shorter password would read back as
    // xyzdef.
    reused.replace(128, 6, "abcdef");
    p.toBuf(reused, nullptr);
    QCOMPARE(DeviceConfig::initWithBuf(reused, false, nullptr).Password, std::optional<QString>(QStringLiteral("xyz")));
}

// The address is stored in two parts with the product model between them: 24 bytes at 265, the
// model in 11 bytes at 289, the remainder from 300. These 30 characters split into 24 and 6.
void TestUsbSettingsCodec::customizedUrlIsSplitAndJoined()
{
    DeviceConfig c;
    const QString url = QStringLiteral("abcdefghijklmnopqrstuvwxABCDEF");
    c.customizedURL = url;
    c.customizedProductModel = QStringLiteral("MODEL");
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(block.mid(265, 24), QByteArray("abcdefghijklmnopqrstuvwx"));
    QCOMPARE(block.mid(300, 6), QByteArray("ABCDEF"));
    QCOMPARE(block.mid(306, 10), QByteArray(10, '\0'));
    // The length is given explicitly because a literal passed alone would end at its first null
    // byte.
    QCOMPARE(block.mid(289, 11), QByteArray("MODEL\0\0\0\0\0\0", 11));
    const DeviceConfig back = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(back.customizedURL, std::optional<QString>(url));
    QCOMPARE(back.customizedProductModel, std::optional<QString>(QStringLiteral("MODEL")));
}

// The division drops what does not fill a unit: 5 becomes 0 units, and 15 becomes 1 unit and reads
// as 10. 655350 is 65535 units, the most that sixteen bits can hold.
void TestUsbSettingsCodec::intervalInTenSecondUnits_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("readBack");
    QTest::newRow("5 s") << qint64(5) << qint64(0);
    QTest::newRow("15 s") << qint64(15) << qint64(10);
    QTest::newRow("one day") << qint64(86400) << qint64(86400);
    QTest::newRow("largest") << qint64(655350) << qint64(655350);
}

void TestUsbSettingsCodec::intervalInTenSecondUnits()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, readBack);
    DeviceConfig c;
    c.Interval = seconds;
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(DeviceConfig::initWithBuf(block, false, nullptr).Interval, std::optional<qint64>(readBack));
}

void TestUsbSettingsCodec::absentFieldsAreNotWritten()
{
    // Only the restarted after-stop count is written for an empty parameter set.
    DeviceConfig c;
    QByteArray block(blockSize, char(0xFF));
    c.toBuf(block, model("HDQ6GPro"));
    QByteArray expected(blockSize, char(0xFF));
    expected[74] = 0;
    expected[75] = 0;
    // Only the upper nibble changes, to 0x6; the lower one keeps the 0xF it was handed.
    expected[33] = char(0x6F); // the Pro writing forces alarm types 2 and 1
    QCOMPARE(block.toHex(), expected.toHex());
}

void TestUsbSettingsCodec::writersTouchOnlyOwnedBits_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<qint64>("mode");
    QTest::newRow("plain") << "KQ5" << qint64(0x45);
    QTest::newRow("second group") << "KQ17" << qint64(0x45);
    QTest::newRow("Pro") << "HDQ6GPro" << qint64(0x45);
    QTest::newRow("0xD008") << "HDQ_8A" << qint64(0xD008);
}

void TestUsbSettingsCodec::writersTouchOnlyOwnedBits()
{
    QFETCH(QString, className);
    QFETCH(qint64, mode);
    DeviceConfig c = fullConfig();
    c.mode = mode;
    // Thirty-five one-byte characters fill the 0xD008 name field from byte 306 to 340, so its last
    // byte is covered too.
    c.deviceName = QStringLiteral("A name of thirty-five characters.!!");
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The mask is picked by the row's tag, and an unknown tag falls through to the 0xD008 mask. A
    // new or renamed row therefore needs its branch here.
    const OwnedBits owned = tag == QLatin1String("plain")          ? nonProBits()
                            : tag == QLatin1String("second group") ? secondGroupBits()
                            : tag == QLatin1String("Pro")          ? proBits()
                                                                   : d008Bits();
    verifyOnlyOwnedBitsChange(c, model(qPrintable(className)), owned);
}

void TestUsbSettingsCodec::normalLayoutRoundTrip()
{
    DeviceConfig sent = fullConfig();
    sent.deviceProperties = 13;
    const ModelDescriptor *const name = model("KQ17");
    QByteArray block = zeroBlock();
    sent.toBuf(block, name);
    // Read with humidity on; otherwise the humidity limits would come back as sentinels and not as
    // sent.
    const DeviceConfig read = DeviceConfig::initWithBuf(block, true, name);
    verifyCommonFields(sent, read);
    SAME(mode); SAME(deviceProperties); SAME(LoopWhenFull); SAME(StopMode); SAME(TProbeType); SAME(USBStop);
    SAME(LedFlashing); SAME(TagSwitch); SAME(ConfigureCode); SAME(customizedProductModel); SAME(customizedURL);
    QCOMPARE(read.NewProbeType, std::optional<qint64>(*sent.NewProbeType & 1));
    // The config carries 0x12345, but the normal writing restarts the count at 0.
    QCOMPARE(read.numberAfterStop, std::optional<qint64>(0));
    QCOMPARE(read.DeviceStatus, std::optional<qint64>(0x11)); // state bit 0 and the CSV bit share byte 37
}

void TestUsbSettingsCodec::proLayoutRoundTrip()
{
    DeviceConfig sent = fullConfig();
    const ModelDescriptor *const name = model("HDQ6GPro");
    sent.StartDelay = 65530; // read back signed in the Pro form
    QByteArray block = zeroBlock();
    sent.toBuf(block, name);
    DeviceConfig read = DeviceConfig::initWithBuf(block, true, name);
    QCOMPARE(read.StartDelay, std::optional<qint64>(65530));
    QCOMPARE(read.TempAlarmType, std::optional<qint64>(2));
    QCOMPARE(read.HumiAlarmType, std::optional<qint64>(1));
    sent.StartDelay = 600;
    block = zeroBlock();
    sent.toBuf(block, name);
    read = DeviceConfig::initWithBuf(block, true, name);
    // The config as sent would not match here: its alarm types are 3 and 2, while the block holds
    // the forced 2 and 1. forUsbWrite() makes the same substitution in its copy.
    verifyCommonFields(sent.forUsbWrite(name), read);
    SAME(lightDetection); SAME(vibrationDetection); SAME(parameterUnlocking); SAME(StorageModeUSB);
    SAME(FirmwareVerHightBit); SAME(FirmwareVerLowBit); SAME(TL3Type); SAME(backLightTimeShow); SAME(NewProbeType);
    SAME(deviceRecordingMode); SAME(DailyExtremum6Pro); SAME(KeyTone); SAME(Alarmtone); SAME(WarningInterval);
    SAME(IntervalShortened); SAME(TProbeType);
    QCOMPARE(read.deviceProperties, std::optional<qint64>(*sent.deviceProperties));
    // The Pro form does not store LoopWhenFull itself; what is read under that name is the storage
    // mode, so it is compared with that field.
    QCOMPARE(read.LoopWhenFull, sent.StorageModeUSB);
    QCOMPARE(read.FirmwareVer, std::optional<double>(1.12));
}

void TestUsbSettingsCodec::chineseTextsSurvive_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::newRow("normal") << qint64(0x45);
    QTest::newRow("0xD008") << qint64(0xD008);
}

void TestUsbSettingsCodec::chineseTextsSurvive()
{
    QFETCH(qint64, mode);
    DeviceConfig c;
    c.mode = mode;
    c.TravelDesc = QString::fromUtf8("疫苗冷链运输 批次A-17，2–8℃");
    c.deviceName = QString::fromUtf8("冷库三号");
    QByteArray block = zeroBlock();
    DeviceConfig sent = c;
    sent.toBuf(block, nullptr);
    DeviceConfig read = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(read.TravelDesc, c.TravelDesc);
    QCOMPARE(read.deviceName, c.deviceName);

    // Forty CJK characters are 120 bytes: the field keeps the first 33 whole characters.
    c.TravelDesc = QString(40, QChar(0x4E2D));
    block = zeroBlock();
    sent = c;
    sent.toBuf(block, nullptr);
    read = DeviceConfig::initWithBuf(block, false, nullptr);
    // Each character takes three bytes: 33 need 99 and a 34th would reach 102. Byte 251, right
    // after the 99, has to be zero and not the first byte of a broken character.
    QCOMPARE(read.TravelDesc, std::optional<QString>(QString(33, QChar(0x4E2D))));
    QCOMPARE(quint8(block[152 + 99]), quint8(0));
}

// Bit 0 of byte 35 is set only for probe type 2, and bit 4 carries the backlight. When bit 0 is
// clear, the reader takes the type from the sensor field, so type 1 with sensor 0 comes back as 0,
// and with sensor 1 as 1.
void TestUsbSettingsCodec::d008ProbeType_data()
{
    QTest::addColumn<qint64>("probe");
    QTest::addColumn<qint64>("sensor");
    QTest::addColumn<qint64>("backlight");
    QTest::addColumn<int>("byte35");
    QTest::addColumn<qint64>("probeRead");
    QTest::newRow("type 2") << qint64(2) << qint64(0) << qint64(0) << 0x01 << qint64(2);
    QTest::newRow("type 2 with backlight") << qint64(2) << qint64(1) << qint64(1) << 0x11 << qint64(2);
    QTest::newRow("type 1, sensor decides 0") << qint64(1) << qint64(0) << qint64(0) << 0x00 << qint64(0);
    QTest::newRow("type 1, sensor 1") << qint64(1) << qint64(1) << qint64(0) << 0x00 << qint64(1);
    QTest::newRow("type 0 with backlight") << qint64(0) << qint64(0) << qint64(1) << 0x10 << qint64(0);
}

void TestUsbSettingsCodec::d008ProbeType()
{
    QFETCH(qint64, probe);
    QFETCH(qint64, sensor);
    QFETCH(qint64, backlight);
    QFETCH(int, byte35);
    QFETCH(qint64, probeRead);
    DeviceConfig c;
    c.mode = DeviceConfig::ModeD008;
    c.TProbeType = probe;
    c.sensor = sensor;
    c.backLightTimeShow = backlight;
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(int(quint8(block[35])), byte35);
    const DeviceConfig read = DeviceConfig::initWithBuf(block, false, nullptr);
    QCOMPARE(read.TProbeType, std::optional<qint64>(probeRead));
    QCOMPARE(read.backLightTimeShow, std::optional<qint64>(backlight));
    QCOMPARE(read.sensor, std::optional<qint64>(sensor));
}

// In this layout the name starts at byte 306, a place that belongs to the customised address in
// the normal one. Its ten characters end at 315, and the other 25 bytes of the field stay zero.
void TestUsbSettingsCodec::d008ShortDeviceName()
{
    DeviceConfig c;
    c.mode = DeviceConfig::ModeD008;
    c.deviceName = QStringLiteral("HDQ-8A 001");
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(block.mid(306, 10), QByteArray("HDQ-8A 001"));
    QCOMPARE(block.mid(316, 25), QByteArray(25, '\0'));
    QCOMPARE(DeviceConfig::initWithBuf(block, false, nullptr).deviceName, c.deviceName);
}

// Without a logger clock nothing is written to bytes 40 to 46, and the computer's clock does not
// step in. The second writing goes over the same block.
void TestUsbSettingsCodec::d008ConfigurationTimeIsTheLoggerClock()
{
    DeviceConfig c;
    c.mode = DeviceConfig::ModeD008;
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(block.mid(40, 7), QByteArray(7, '\0'));
    c.deviceTime = loggerClock;
    c.toBuf(block, nullptr);
    QCOMPARE(DeviceConfig::initWithBuf(block, false, nullptr).ConfigureTime, std::optional<QDateTime>(loggerClock));
}

// The count is split into halves: the upper one, 0x00A3, goes to bytes 90 and 91, the lower one,
// 0x4567, to 74 and 75. Bytes 92 and 93 stay as they were.
void TestUsbSettingsCodec::d008NumberAfterStopIsWrittenWhereItIsRead()
{
    DeviceConfig c;
    c.mode = DeviceConfig::ModeD008;
    c.numberAfterStop = 0x00A34567;
    QByteArray block = zeroBlock();
    c.toBuf(block, nullptr);
    QCOMPARE(bytesAt(block, 90, 4), QByteArray("00 a3 00 00"));
    QCOMPARE(bytesAt(block, 74, 2), QByteArray("45 67"));
    QCOMPARE(DeviceConfig::initWithBuf(block, false, nullptr).numberAfterStop, c.numberAfterStop);
}

void TestUsbSettingsCodec::d008RoundTrip()
{
    DeviceConfig sent = fullConfig();
    sent.mode = DeviceConfig::ModeD008;
    // Type 2 is the one that byte 35 records itself, so it survives although sensor is 1.
    sent.TProbeType = 2;
    sent.deviceName = QStringLiteral("A name of thirty-five characters.!!");
    sent.StartMode = 0; // the delay is kept whatever the start mode in this layout
    QByteArray block = zeroBlock();
    sent.toBuf(block, nullptr);
    const DeviceConfig read = DeviceConfig::initWithBuf(block, true, nullptr);
    verifyCommonFields(sent, read);
    SAME(mode); SAME(LoopWhenFull); SAME(StopMode); SAME(TProbeType); SAME(sensor); SAME(backLightTimeShow);
    SAME(actualNumber); SAME(numberAfterStop); SAME(KeyTone); SAME(Alarmtone); SAME(WarningInterval);
    SAME(IntervalShortened);
    // Bytes 253 to 305, where the normal layout keeps the configure code and the start of the
    // address, are not part of this one, so these fields stay absent even though fullConfig() set
    // the first two.
    QVERIFY(!read.ConfigureCode && !read.customizedURL && !read.tempset1);
}

// The class has Q_OBJECT in a source file, so the generated .moc has to be included after it, or
// its meta-object code would not be built in.
CORVANE_TEST_GUILESS_MAIN(TestUsbSettingsCodec)
#include "tst_usbsettingscodec.moc"
