/*
 * Checks how DeviceDataRecord turns raw bytes into fields, and how those fields come through
 * copying, printing and archiving. Test bytes come from hex strings or from a small packer for the
 * 8-byte USB layout, and reach the decoders as bare pointers; the kind number given to
 * initWithByte chooses the layout, with the 8-byte one as the default. Kinds 1 and 2 and the
 * serial form are fed four bytes. Raw readings are in tenths, so 600 decodes as 60.0. Many members
 * are optionals, and the tests keep an empty one apart from a stored zero.
 */
#include "devices/records/DeviceDataRecord.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

QByteArray recordHex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The pointer is valid only while the array lives and stays unchanged, so callers keep the bytes
// in a named variable. No length goes with it: the array must hold as many bytes as the chosen
// layout reads.
const uchar *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const uchar *>(data.constData());
}

// Packs an 8-byte USB record from its fields.
QByteArray usbRecord(quint8 flags, int year, int month, int day, int hour, int minute, int second,
                     int temperature, int humidity)
{
    // Values are not checked here, so a test can pack an impossible date. Month 13, hour 24,
    // minute 60 and second 60 all still fit their bit fields and reach the decoder unaltered.
    QByteArray b(8, '\0');
    b[0] = char(flags);
    b[1] = char(second << 2);
    // The month is split over two bytes: its lowest bit sits above the 7-bit year and its upper
    // three bits below the day. Month 13 gives 1 here and 6 in the next byte, and 6 * 2 + 1 is 13
    // again.
    b[2] = char(((year - 2000) & 0x7F) | ((month & 1) << 7));
    b[3] = char(((month >> 1) & 0x07) | (day << 3));
    // Temperature is an 11-bit magnitude in tenths, low three bits above the hour and the other
    // eight in the next byte. 255 splits into 7 and 31, and 31 * 8 + 7 gives 255, read as 25.5.
    // Its sign is not packed here but travels in the flags byte.
    b[4] = char((hour & 0x1F) | ((temperature & 0x07) << 5));
    b[5] = char(temperature >> 3);
    // Humidity has ten bits, the low two above the minute. 655 splits into 3 and 163, and 163 * 4
    // + 3 gives 655, read as 65.5.
    b[6] = char((minute & 0x3F) | ((humidity & 0x03) << 6));
    b[7] = char(humidity >> 2);
    return b;
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase. A slot ending in _data
// fills the table for the slot it is named after, which then runs once per row.
class TestDeviceDataRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void usbRecordDecodes_data();
    void usbRecordDecodes();
    void usbRecordWithInvalidDateGivesNothing_data();
    void usbRecordWithInvalidDateGivesNothing();
    void usbRecordFlags();
    void compactRecordKind1();
    void proRecordKind2_data();
    void proRecordKind2();
    void serialRecord_data();
    void serialRecord();
    void description();
    void copyIsIndependentAndDropsMissingProbe();
    void archiveRoundTrip();
    void archiveWritesTheStoredKeysInOrder();
    void archiveMissingKeysReadAsDefaults();
};

void TestDeviceDataRecord::usbRecordDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<float>("temperature");
    QTest::addColumn<float>("humidity");

    // Literal bytes check the layout without relying on the packer. 0x18 is 24, so the year is
    // 2024 with the low month bit clear; 0x0B holds 3 in its low three bits, making month 6, and
    // day 1 above them.
    QTest::newRow("2024-06-01 midnight, zero values")
        << recordHex("0000180B00000000") << QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::LocalTime) << 0.0f << 0.0f;
    // Flag 0x08 is the temperature sign, so the magnitude 255 must come out as -25.5 while
    // humidity stays unsigned.
    QTest::newRow("negative temperature 25.5")
        << usbRecord(0x08, 2023, 12, 31, 23, 59, 59, 255, 0)
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime) << -25.5f << 0.0f;
    // Flag 0x40 negates humidity alone, independently of the temperature sign.
    QTest::newRow("negative humidity 65.5")
        << usbRecord(0x40, 2025, 1, 15, 8, 30, 0, 0, 655) << QDateTime(QDate(2025, 1, 15), QTime(8, 30), Qt::LocalTime)
        << 0.0f << -65.5f;
    // Every bit of the year, temperature and humidity fields is set: 127, 2047 and 1023. A mask or
    // shift that loses a bit shows up here.
    QTest::newRow("largest magnitudes")
        << usbRecord(0x00, 2127, 2, 28, 12, 0, 0, 2047, 1023)
        << QDateTime(QDate(2127, 2, 28), QTime(12, 0), Qt::LocalTime) << 204.7f << 102.3f;
}

void TestDeviceDataRecord::usbRecordDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, date);
    QFETCH(float, temperature);
    QFETCH(float, humidity);

    const auto record = DeviceDataRecord::initWithByte(bytesOf(bytes));
    QVERIFY(record);
    QCOMPARE(record->deviceType, 0);
    QCOMPARE(record->date, date);
    QCOMPARE(record->Temperature, temperature);
    QCOMPARE(record->Humidity, humidity);
}

void TestDeviceDataRecord::usbRecordWithInvalidDateGivesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("month 13") << usbRecord(0, 2024, 13, 1, 0, 0, 0, 100, 100);
    QTest::newRow("month 0") << usbRecord(0, 2024, 0, 1, 0, 0, 0, 100, 100);
    QTest::newRow("day 0") << usbRecord(0, 2024, 5, 0, 0, 0, 0, 100, 100);
    // This row and the next have a day that fits its field and exists in other months or years, so
    // a plain range check on the day would let them through.
    QTest::newRow("31 April") << usbRecord(0, 2024, 4, 31, 0, 0, 0, 100, 100);
    QTest::newRow("29 February 2023") << usbRecord(0, 2023, 2, 29, 0, 0, 0, 100, 100);
    QTest::newRow("hour 24") << usbRecord(0, 2024, 5, 1, 24, 0, 0, 100, 100);
    QTest::newRow("minute 60") << usbRecord(0, 2024, 5, 1, 0, 60, 0, 100, 100);
    QTest::newRow("second 60") << usbRecord(0, 2024, 5, 1, 0, 0, 60, 100, 100);
    // A blank record has month 0 and day 0, so it is rejected rather than read as a sample of zero
    // degrees.
    QTest::newRow("all zero") << QByteArray(8, '\0');
}

void TestDeviceDataRecord::usbRecordWithInvalidDateGivesNothing()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!DeviceDataRecord::initWithByte(bytesOf(bytes)));
    QVERIFY(!DeviceDataRecord::initWithByte(bytesOf(bytes), 0));
    QVERIFY(!DeviceDataRecord::initWithByte(bytesOf(bytes), 7)); // unknown kinds decode as kind 0
}

void TestDeviceDataRecord::usbRecordFlags()
{
    for (int bitIndex = 0; bitIndex < 8; ++bitIndex) {
        // Setting one bit at a time shows that each flag reads its own bit and that no other flag
        // picks it up.
        const QByteArray bytes = usbRecord(quint8(1u << bitIndex), 2024, 6, 1, 0, 0, 0, 10, 10);
        const auto r = DeviceDataRecord::initWithByte(bytesOf(bytes));
        QVERIFY(r);
        // The array position equals the bit number in the first byte, so the order of this list is
        // the layout under test.
        const std::array<std::optional<qint8>, 8> flags = {r->SignBit,        r->PauseBit,       r->StopBit,
                                                           r->SymbolBit,      r->lightSymbolBit, r->shakeSymbolBit,
                                                           r->HumiSymbolBit,  r->faultSymbolBit};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(flags[size_t(i)], std::optional<qint8>(i == bitIndex ? 1 : 0));
        // Kind 0 leaves this empty, whereas kind 2 stores 0 for a plain sample.
        QVERIFY(!r->PauseFlagBit);
        QVERIFY(!r->fault2SymbolBit);
    }
}

void TestDeviceDataRecord::compactRecordKind1()
{
    // Here the low byte comes first. 0x2C with the low half of 0x11 makes 0x12C, or 300, and the
    // upper half of 0x11 carries the sign, giving -30.0. 0x58 and 0x02 make 0x258, or 600, giving
    // 60.0.
    const QByteArray bytes = recordHex("2C115802");
    const auto r = DeviceDataRecord::initWithByte(bytesOf(bytes), 1);
    QVERIFY(r);
    QCOMPARE(r->deviceType, 1);
    QCOMPARE(r->Temperature, -30.0f);
    QCOMPARE(r->Humidity, 60.0f);
    QCOMPARE(r->SymbolBit, std::optional<qint8>(1));
    QCOMPARE(r->SignBit, std::optional<qint8>(0));
    QCOMPARE(r->lightSymbolBit, std::optional<qint8>(0));
    QVERIFY(!r->date);
    QVERIFY(!r->missingProbe);

    // Every flag bit at its place, and the error flags cleared.
    const QByteArray flags = recordHex("00F000FC");
    DeviceDataRecord all;
    // Raised beforehand so that the check below proves the decoder resets them; on a new record
    // they would be false anyway.
    all.isTempError = all.isHumError = all.isExTempError = true;
    all.HDQ8AfromByte(bytesOf(flags));
    QCOMPARE(all.SymbolBit, std::optional<qint8>(1));
    QCOMPARE(all.StopBit, std::optional<qint8>(1));
    QCOMPARE(all.PauseBit, std::optional<qint8>(1));
    QCOMPARE(all.SignBit, std::optional<qint8>(1));
    QCOMPARE(all.lightSymbolBit, std::optional<qint8>(1));
    QCOMPARE(all.shakeSymbolBit, std::optional<qint8>(1));
    QCOMPARE(all.HumiSymbolBit, std::optional<qint8>(1));
    QCOMPARE(all.faultSymbolBit, std::optional<qint8>(1));
    QVERIFY(!all.isTempError && !all.isHumError && !all.isExTempError);
    // The sign is set on a zero magnitude. The comparison treats -0 and 0 as equal, so this shows
    // that the flag bits do not leak into the value.
    QCOMPARE(all.Temperature, -0.0f);
}

void TestDeviceDataRecord::proRecordKind2_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<float>("temperature");
    QTest::addColumn<float>("humidity");
    QTest::addColumn<bool>("missingProbe");
    QTest::addColumn<int>("pauseFlag");
    QTest::addColumn<int>("pauseCount"); // -1: absent

    // Kind 2 puts the high byte first, with 0x1000 as the sign and the low twelve bits as tenths:
    // 0x1FA0 is minus 0xFA0, or -4000, giving -400.0.
    QTest::newRow("temperature probe missing (-400)") << recordHex("1FA00000") << -400.0f << 0.0f << true << 0 << -1;
    QTest::newRow("humidity probe missing (400.9)") << recordHex("00C80FA9") << 20.0f << 400.9f << true << 0 << -1;
    QTest::newRow("humidity probe missing (-400.5)") << recordHex("00C81FA5") << 20.0f << -400.5f << true << 0 << -1;
    // Bit 0x2000 of the second word marks a pause. The first word then also counts intervals, so
    // 0x0005 yields both 0.5 and a count of 5, and its sign bit turns the count into -5 in the
    // next row.
    QTest::newRow("pause marker of 5 intervals") << recordHex("00052000") << 0.5f << 0.0f << false << 1 << 5;
    QTest::newRow("pause marker with negative field") << recordHex("10052000") << -0.5f << 0.0f << false << 1 << -5;
    QTest::newRow("plain sample") << recordHex("00FA0258") << 25.0f << 60.0f << false << 0 << -1;
    // 0xF9F is 3999, one tenth below the smallest magnitude taken as a missing probe.
    QTest::newRow("399.9 is not the missing-probe value") << recordHex("0F9F0000") << 399.9f << 0.0f << false << 0 << -1;
}

void TestDeviceDataRecord::proRecordKind2()
{
    QFETCH(QByteArray, bytes);
    QFETCH(float, temperature);
    QFETCH(float, humidity);
    QFETCH(bool, missingProbe);
    QFETCH(int, pauseFlag);
    QFETCH(int, pauseCount);

    const auto r = DeviceDataRecord::initWithByte(bytesOf(bytes), 2);
    QVERIFY(r);
    QCOMPARE(r->deviceType, 2);
    QCOMPARE(r->Temperature, temperature);
    QCOMPARE(r->Humidity, humidity);
    QCOMPARE(r->missingProbe, missingProbe);
    QCOMPARE(r->PauseFlagBit, std::optional<qint8>(qint8(pauseFlag)));
    QCOMPARE(r->shakeSymbolBit, std::optional<qint8>(qint8(pauseFlag)));
    // Since -1 in the table stands for an empty count, a row cannot express a real count of -1.
    QCOMPARE(r->numberOfPauseBit, pauseCount == -1 ? std::optional<int>() : std::optional<int>(pauseCount));
    QCOMPARE(r->PauseBit, std::optional<qint8>(0));
    QCOMPARE(r->lightSymbolBit, std::optional<qint8>(0));
}

void TestDeviceDataRecord::serialRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<float>>("temperature");
    QTest::addColumn<std::optional<float>>("humidity");

    // The serial form holds two signed 16-bit values in tenths, high byte first. 0x22B8 is 8888,
    // which marks a reading as absent, and 0x01F4 is 500, giving 50.0.
    QTest::newRow("no temperature") << recordHex("22B801F4") << std::optional<float>() << std::optional<float>(50.0f);
    QTest::newRow("no humidity") << recordHex("FF9C22B8") << std::optional<float>(-10.0f) << std::optional<float>();
    QTest::newRow("both") << recordHex("00FA0258") << std::optional<float>(25.0f) << std::optional<float>(60.0f);
    // 0xDD48 is -8888 as a signed value. Only the positive 8888 means absent, so this one decodes
    // to -888.8.
    QTest::newRow("-8888 is a value") << recordHex("DD4822B8") << std::optional<float>(-888.8f) << std::optional<float>();
}

void TestDeviceDataRecord::serialRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<float>, temperature);
    QFETCH(std::optional<float>, humidity);

    const QDateTime when(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
    DeviceDataRecord r;
    r.fromComByte(bytesOf(bytes), when);
    QCOMPARE(r.date, std::optional<QDateTime>(when));
    QCOMPARE(r.Temperature, temperature);
    QCOMPARE(r.Humidity, humidity);
}

void TestDeviceDataRecord::description()
{
    DeviceDataRecord r;
    r.date = QDateTime(QDate(2024, 6, 1), QTime(12, 30, 5), Qt::UTC);
    r.Temperature = 21.5f;
    r.Humidity = 45.0f;
    // The hyphen after the offset is a separator, not a minus sign, and a whole number prints
    // without decimals.
    QCOMPARE(r.debugDescription(), QStringLiteral("2024-06-01 12:30:05 +0000-21.5,45"));
    QCOMPARE(DeviceDataRecord().description(), QStringLiteral("(null)-(null),(null)"));
}

void TestDeviceDataRecord::copyIsIndependentAndDropsMissingProbe()
{
    const QByteArray bytes = recordHex("1FA00000");
    auto original = DeviceDataRecord::initWithByte(bytesOf(bytes), 2);
    QVERIFY(original && original->missingProbe);
    original->date = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    original->fakerTemperature = 1.5f;
    original->isLowBattery = true;

    DeviceDataRecord copy = original->copy();
    QVERIFY(!copy.missingProbe);
    QCOMPARE(copy.Temperature, original->Temperature);
    QCOMPARE(copy.date, original->date);
    QCOMPARE(copy.fakerTemperature, original->fakerTemperature);
    QVERIFY(copy.isLowBattery);
    QCOMPARE(copy.deviceType, 2);

    // Changing the copy must leave the original as decoded, both for a value and for a flag.
    copy.Temperature = 5.0f;
    copy.SignBit = 1;
    QCOMPARE(original->Temperature, -400.0f);
    QCOMPARE(original->SignBit, std::optional<qint8>(0));
}

void TestDeviceDataRecord::archiveRoundTrip()
{
    // The first word is -4000 and the second carries the pause bit, so the count stored in the
    // archive is -4000.
    const QByteArray bytes = recordHex("1FA02000");
    auto r = DeviceDataRecord::initWithByte(bytesOf(bytes), 2);
    QVERIFY(r);
    r->date = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    r->fakerHumidity = 33.3f;
    r->isHumError = true;
    r->isExTempError = true;

    const DeviceDataRecord back = DeviceDataRecord::fromArchiveObject(*r->toArchiveObject());
    // The missing-probe mark is not among the archived keys, so a record read back starts with it
    // false.
    QVERIFY(!back.missingProbe);
    QCOMPARE(back.toArchiveObject()->fields(), r->toArchiveObject()->fields());
    QCOMPARE(back.numberOfPauseBit, std::optional<int>(-4000));
    QCOMPARE(back.fakerHumidity, 33.3f);
    QVERIFY(!back.fakerTemperature);
    QVERIFY(back.isHumError && back.isExTempError && !back.isTempError);
}

void TestDeviceDataRecord::archiveWritesTheStoredKeysInOrder()
{
    DeviceDataRecord r;
    r.Temperature = 12.5f;
    const ArchiveObjectPtr object = r.toArchiveObject();
    QCOMPARE(object->className(), QStringLiteral("DeviceDataRecord"));
    QStringList keys;
    for (const auto &field : object->fields())
        keys << field.first;
    // Comparing whole lists fixes the order as well as the names, so moving, adding or dropping a
    // key fails here.
    QCOMPARE(keys, (QStringList{"date", "Temperature", "Humidity", "isLowBattery", "SignBit", "PauseBit", "StopBit",
                                "SymbolBit", "lightSymbolBit", "shakeSymbolBit", "faultSymbolBit", "fault2SymbolBit",
                                "HumiSymbolBit", "fakerTemperature", "fakerHumidity", "isHumError", "isTempError",
                                "isExTempError", "numberOfPauseBit", "deviceType", "PauseFlagBit"}));
    QCOMPARE(object->get("Temperature"), ArchiveValue::fromReal32(12.5f));
    // An unset value still writes its key, holding null.
    QVERIFY(object->get("Humidity").isNull());
    QCOMPARE(object->get("isLowBattery"), ArchiveValue::fromBool(false));
    QCOMPARE(object->get("deviceType"), ArchiveValue::fromInteger(0));

    // The BOOLs and the kind are plain values of the record, the rest objects of their own.
    const QStringList inlineKeys = {"isLowBattery", "isHumError", "isTempError", "isExTempError", "deviceType"};
    for (const QString &key : keys)
        QVERIFY2(object->isInline(key) == inlineKeys.contains(key), qPrintable(key));
}

void TestDeviceDataRecord::archiveMissingKeysReadAsDefaults()
{
    ArchiveObject object(QStringLiteral("DeviceDataRecord"));
    // A number stored as an integer must still read as a float, 7 becoming 7.0.
    object.set("Temperature", ArchiveValue::fromInteger(7)); // written as an integer elsewhere
    object.set("SignBit", ArchiveValue::fromInteger(1));
    const DeviceDataRecord r = DeviceDataRecord::fromArchiveObject(object);
    QCOMPARE(r.Temperature, 7.0f);
    QCOMPARE(r.SignBit, std::optional<qint8>(1));
    QVERIFY(!r.date && !r.Humidity && !r.PauseBit);
    QVERIFY(!r.isLowBattery);
    QCOMPARE(r.deviceType, 0);
}

// The class uses Q_OBJECT inside a source file, so the generated moc file has to be included after
// it for its meta-object code to be built.
CORVANE_TEST_GUILESS_MAIN(TestDeviceDataRecord)
#include "tst_devicedatarecord.moc"
