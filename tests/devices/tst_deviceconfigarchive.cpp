/*
 * Checks how a parameter set becomes an archive object and comes back, both directly and through
 * the bytes of the keyed archiver. The helpers supply the expected key list, a config with its
 * archived properties filled, and the state that must stay out; the tests convert with
 * toArchiveObject(), sometimes change single keys, and compare what fromArchiveObject() returns.
 * Tests that go through KeyedArchiver call registerArchiveClass() beforehand. The key names and
 * their order are part of the stored format, so a change to either shows up here.
 */
#include "devices/DeviceConfig.h"
#include "foundation/archive/KeyedArchiver.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The keys of the stored format, in the order earlier versions wrote them, and the one
// added so that the backlight time no longer overwrites the display time.
const QStringList storedKeys{
    "deviceName", "Serial", "TravelNum", "TravelDesc", "Interval", "StartDelay", "StartTime",
    "TemperatureAlarmValue1", "ConfigureTime", "DeviceStatus", "StartMode", "TempUnits", "MultiBoot", "AllowPause",
    "TimeZone", "TimeZoneMin", "TemporaryPDF", "PDFLanguage", "Capaticy", "StopModeActual", "StopMode",
    "FirmwareVer", "CalibrationTemp", "CalibrationHumi", "isPasswordEnable", "Password", "isCSVEnable",
    "LoopWhenFull", "Power", "TempAlarmType", "TempAlarmHigh3", "TempAlarmHigh2", "TempAlarmHigh1",
    "TempAlarmLow2", "TempAlarmLow1", "TempAlarmHighDelay3", "TempAlarmHighDelay2", "TempAlarmHighDelay1",
    "TempAlarmLowDelay2", "TempAlarmLowDelay1", "TH3Type", "TH2Type", "TH1Type", "TL1Type", "TL2Type", "TL3Type",
    "HumiAlarmType", "HumiAlarmHigh", "HumiAlarmLow", "HumiAlarmHighDelay", "HumiAlarmLowDelay", "HHType",
    "HLType", "Prompttone", "Warningtone", "WarningInterval", "TimeShow", "IntervalShort", "StorageMode",
    "StorageModeUSB", "TProbeType", "HProbeType", "station", "sensorType", "protolVer", "dailyExtremum",
    "LedFlashing", "USBStop", "ConfigureCode", "customizedProductModel", "deviceProperties", "protolVerNum",
    "UpgradePassword", "TagSwitch", "customizedURL", "NewProbeType", "DailyExtremum6Pro", "lightDetection",
    "vibrationDetection", "parameterUnlocking", "FirmwareVerLowBit", "FirmwareVerHightBit",
    "deviceRecordingMode", "DaylightSaving"};
// Kept apart from storedKeys so that archivesOfEarlierVersionsDecode() can build an archive that
// lacks it. Current archives hold storedKeys plus this one key.
const QString addedKey = QStringLiteral("backLightTimeShow");

// Lists the keys in the order the object holds them, so comparing the result checks the order as
// well as the names.
QStringList configKeysOf(const ArchiveObject &object)
{
    QStringList keys;
    for (const auto &field : object.fields())
        keys << field.first;
    return keys;
}

// Fills the properties that have an archive key. When a property is added to the archive it must
// be added here too, or fullParameterSetRoundTrips() finds its key null and fails.
DeviceConfig fullyArchivedConfig()
{
    DeviceConfig c;
    qint64 n = 1;
    // The loop walks pointers to the members and numbers them 1, 2, 3 and so on. As no two share a
    // value, two properties stored under each other's key would not survive the round trip
    // unnoticed.
    for (auto *field : {&c.Interval, &c.StartDelay, &c.DeviceStatus, &c.StartMode, &c.TempUnits, &c.MultiBoot,
                        &c.AllowPause, &c.TimeZone, &c.TimeZoneMin, &c.TemporaryPDF, &c.PDFLanguage, &c.Capaticy,
                        &c.StopModeActual, &c.StopMode, &c.isPasswordEnable, &c.isCSVEnable, &c.LoopWhenFull,
                        &c.Power, &c.TempAlarmType, &c.TempAlarmHighDelay3, &c.TempAlarmHighDelay2,
                        &c.TempAlarmHighDelay1, &c.TempAlarmLowDelay2, &c.TempAlarmLowDelay1, &c.TH3Type, &c.TH2Type,
                        &c.TH1Type, &c.TL1Type, &c.TL2Type, &c.TL3Type, &c.HumiAlarmType, &c.HumiAlarmHighDelay,
                        &c.HumiAlarmLowDelay, &c.HHType, &c.HLType, &c.KeyTone, &c.Alarmtone, &c.WarningInterval,
                        &c.TimeShow, &c.backLightTimeShow, &c.IntervalShortened, &c.StorageMode, &c.StorageModeUSB,
                        &c.TProbeType, &c.HProbeType, &c.station, &c.sensorType, &c.dailyExtremum, &c.LedFlashing,
                        &c.USBStop, &c.deviceProperties, &c.protolVerNum, &c.UpgradePassword, &c.TagSwitch,
                        &c.NewProbeType, &c.DailyExtremum6Pro, &c.lightDetection, &c.vibrationDetection,
                        &c.parameterUnlocking, &c.FirmwareVerLowBit, &c.FirmwareVerHightBit, &c.deviceRecordingMode,
                        &c.DaylightSaving})
        *field = n++;
    // Decimal properties get their own series, 0.5, 1.6, 2.7 and so on, for the same reason.
    double d = 0.5;
    for (auto *field : {&c.TemperatureAlarmValue1, &c.FirmwareVer, &c.CalibrationTemp, &c.CalibrationHumi,
                        &c.TempAlarmHigh3, &c.TempAlarmHigh2, &c.TempAlarmHigh1, &c.TempAlarmLow2, &c.TempAlarmLow1,
                        &c.HumiAlarmHigh, &c.HumiAlarmLow}) {
        *field = d;
        d += 1.1;
    }
    // Text outside ASCII here and in TravelDesc makes the round trip through bytes check the
    // string encoding too.
    c.deviceName = QString::fromUtf8("冷库三号");
    c.Serial = QStringLiteral("SN1");
    c.TravelNum = QStringLiteral("T-1");
    c.TravelDesc = QString::fromUtf8("疫苗 2–8℃");
    c.Password = QStringLiteral("123456");
    c.ConfigureCode = QStringLiteral("CFG");
    c.customizedProductModel = QStringLiteral("ABC");
    c.customizedURL = QStringLiteral("https://example.org");
    // Built without a time spec, so these are local times. The round trip has to bring back equal
    // values whatever zone the test runs in.
    c.StartTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    c.ConfigureTime = QDateTime(QDate(2026, 5, 1), QTime(0, 0, 1));
    // A plain unsigned member, not an optional, so it cannot join the loop above.
    c.protolVer = 3;
    return c;
}

// Properties that describe the connected logger's current state and stay out of archives.
void setUnarchivedState(DeviceConfig &c)
{
    // This set is not the same as what copy() drops: TagSwitch, for one, is left out of a copy but
    // is archived, and so is filled in fullyArchivedConfig() instead.
    c.tempset1 = 1;
    c.humvalue6 = 2.5;
    c.availableTime = 1;
    c.mode = 0x45;
    c.FirmwareVerDesc = QStringLiteral("V1");
    c.deviceTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    c.oldStation = 2;
    c.numberAfterStop = 3;
    c.actualNumber = 4;
    c.comProtolVer = 1;
    c.timingSettings = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    c.timingWeekly = 5;
    c.originPassWord = QStringLiteral("old");
    c.sensor = 1;
    c.isSave = true;
}

} // namespace

class TestDeviceConfigArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void emptyParameterSetArchivesEveryKeyAsNull();
    void fullParameterSetRoundTrips();
    void loggerStateIsNotArchived();
    void renamedKeys();
    void numbersKeepTheirKind();
    void integersInDecimalPropertiesKeepTheirKind_data();
    void integersInDecimalPropertiesKeepTheirKind();
    void protocolGenerationIsAPlainInteger();
    void displayAndBacklightTimesKeptApart();
    void archivesOfEarlierVersionsDecode();
    void unexpectedKindsLeaveThePropertyAbsent();
    void classDescription();
    void throughTheKeyedArchiver_data();
    void throughTheKeyedArchiver();
    void archiveWithAnObjectUnderAKeyLeavesItOut();
};

// An unset property is written as a null under its key, not skipped, so even an empty parameter
// set yields the complete key list.
void TestDeviceConfigArchive::emptyParameterSetArchivesEveryKeyAsNull()
{
    const ArchiveObjectPtr object = DeviceConfig().toArchiveObject();
    QCOMPARE(object->className(), QStringLiteral("DeviceConfig"));
    QStringList expected = storedKeys;
    // The added key belongs directly after TimeShow, not at the end; the comparisons below depend
    // on this position.
    expected.insert(expected.indexOf("TimeShow") + 1, addedKey);
    QCOMPARE(configKeysOf(*object), expected);
    QCOMPARE(DeviceConfig::archiveKeys(), expected);
    for (const auto &[key, value] : object->fields()) {
        // protolVer has no absent state, so an empty set stores 0 where the other keys hold null.
        if (key == QLatin1String("protolVer"))
            QCOMPARE(value, ArchiveValue::fromInteger(0));
        else
            QVERIFY2(value.isNull(), qPrintable(key));
    }
    QVERIFY(DeviceConfig::fromArchiveObject(*object) == DeviceConfig());
}

void TestDeviceConfigArchive::fullParameterSetRoundTrips()
{
    const DeviceConfig c = fullyArchivedConfig();
    const ArchiveObjectPtr object = c.toArchiveObject();
    // Guards the fixture: a null here means a key that fullyArchivedConfig() does not fill, and
    // the round trip below would prove nothing about it.
    for (const auto &[key, value] : object->fields())
        QVERIFY2(!value.isNull(), qPrintable(key));
    QVERIFY(DeviceConfig::fromArchiveObject(*object) == c);
}

void TestDeviceConfigArchive::loggerStateIsNotArchived()
{
    DeviceConfig c = fullyArchivedConfig();
    setUnarchivedState(c);
    // Compared with a config that never had the logger state, so the test shows both that the
    // state is gone and that the archived properties are untouched by it.
    QVERIFY(DeviceConfig::fromArchiveObject(*c.toArchiveObject()) == fullyArchivedConfig());
}

// Three members are stored under other names: KeyTone as Prompttone, Alarmtone as Warningtone,
// IntervalShortened as IntervalShort. Renaming a member must not change its key, or existing
// archives lose the value.
void TestDeviceConfigArchive::renamedKeys()
{
    DeviceConfig c;
    c.KeyTone = 1;
    // Zero on purpose: a stored 0 has to come back as 0 and not as an absent value.
    c.Alarmtone = 0;
    c.IntervalShortened = 19;
    const ArchiveObjectPtr object = c.toArchiveObject();
    QCOMPARE(object->get("Prompttone"), ArchiveValue::fromInteger(1));
    QCOMPARE(object->get("Warningtone"), ArchiveValue::fromInteger(0));
    QCOMPARE(object->get("IntervalShort"), ArchiveValue::fromInteger(19));
    QVERIFY(!object->contains("KeyTone") && !object->contains("Alarmtone") && !object->contains("IntervalShortened"));

    const DeviceConfig back = DeviceConfig::fromArchiveObject(*object);
    QCOMPARE(back.KeyTone, std::optional<qint64>(1));
    QCOMPARE(back.Alarmtone, std::optional<qint64>(0));
    QCOMPARE(back.IntervalShortened, std::optional<qint64>(19));

    // An object with no keys at all is valid input: optionals stay absent and protolVer falls back
    // to 0.
    const DeviceConfig without = DeviceConfig::fromArchiveObject(ArchiveObject(QStringLiteral("DeviceConfig")));
    QVERIFY(!without.KeyTone && !without.Alarmtone && !without.IntervalShortened);
    QCOMPARE(without.protolVer, 0u);
}

void TestDeviceConfigArchive::numbersKeepTheirKind()
{
    DeviceConfig c;
    c.FirmwareVer = 1.3;
    c.Interval = 60;
    c.StorageMode = 49;
    c.StorageModeUSB = 1;
    c.deviceProperties = 2;
    c.customizedProductModel = QStringLiteral("ABC");
    const ArchiveObjectPtr object = c.toArchiveObject();
    // The kind follows the property's type: FirmwareVer is a decimal and is stored as a real,
    // Interval is stored as an integer.
    QCOMPARE(object->get("FirmwareVer").kind(), ArchiveValue::Kind::Real);
    QCOMPARE(object->get("Interval").kind(), ArchiveValue::Kind::Integer);
    QCOMPARE(object->get("customizedProductModel"), ArchiveValue::fromString("ABC"));
    const DeviceConfig back = DeviceConfig::fromArchiveObject(*object);
    QCOMPARE(back.FirmwareVer, std::optional<double>(1.3));
    QCOMPARE(back.Interval, std::optional<qint64>(60));
    QCOMPARE(back.StorageMode, std::optional<qint64>(49));
    QCOMPARE(back.StorageModeUSB, std::optional<qint64>(1));
    QCOMPARE(back.deviceProperties, std::optional<qint64>(2));
}

void TestDeviceConfigArchive::integersInDecimalPropertiesKeepTheirKind_data()
{
    QTest::addColumn<ArchiveValue>("stored");
    QTest::addColumn<double>("changedTo"); // NaN: left as read
    QTest::addColumn<ArchiveValue>("rewritten");
    // NaN can serve as the marker because no row needs it as a real limit.
    const double unchanged = qQNaN();
    QTest::newRow("unused upper limit") << ArchiveValue::fromInteger(300) << unchanged << ArchiveValue::fromInteger(300);
    QTest::newRow("unused lower limit") << ArchiveValue::fromInteger(-300) << unchanged << ArchiveValue::fromInteger(-300);
    // An integer cannot hold 8.5, so the remembered kind gives way to a real.
    QTest::newRow("set to a fraction") << ArchiveValue::fromInteger(300) << 8.5 << ArchiveValue::fromReal(8.5);
    // 8.0 fits an integer, so the property keeps the integer kind it was read with even though its
    // value changed.
    QTest::newRow("set to a whole number") << ArchiveValue::fromInteger(300) << 8.0 << ArchiveValue::fromInteger(8);
    // A whole value alone does not make an integer: 300.0 read as a real is written as a real
    // again.
    QTest::newRow("a real stays a real") << ArchiveValue::fromReal(300.0) << unchanged << ArchiveValue::fromReal(300.0);
    // Widened directly, the float nearest 25.3 would be about 25.29999924; the decoder has to
    // return the double 25.3 instead.
    QTest::newRow("a 32-bit real reads as its decimal") << ArchiveValue::fromReal32(25.3f) << unchanged
                                                       << ArchiveValue::fromReal(25.3);
}

// A stored number keeps its kind through a read, a copy for an export and a write.
void TestDeviceConfigArchive::integersInDecimalPropertiesKeepTheirKind()
{
    QFETCH(ArchiveValue, stored);
    QFETCH(double, changedTo);
    QFETCH(ArchiveValue, rewritten);
    DeviceConfig::registerArchiveClass();
    // Starts from an empty set, so every key is present and just the three replaced below carry a
    // number of interest.
    ArchiveObjectPtr object = DeviceConfig().toArchiveObject();
    object->set("TempAlarmLow1", stored);
    object->set("HumiAlarmHigh", ArchiveValue::fromInteger(80));
    object->set("CalibrationTemp", ArchiveValue::fromReal(0.5));
    // Goes through the archive bytes, so the kind must survive the file format and not just the
    // object in memory.
    const auto root = KeyedUnarchiver::unarchive(KeyedArchiver::archivedData(ArchiveValue::fromObject(object)));
    QVERIFY(root);
    DeviceConfig read = DeviceConfig::fromArchiveObject(*root->object());
    QVERIFY(read.TempAlarmLow1);
    // NaN is unequal even to itself, so the marker has to be tested with qIsNaN(), not with a
    // comparison.
    if (!qIsNaN(changedTo))
        read.TempAlarmLow1 = changedTo;
    // The remembered kinds must travel with copy() too; if it carried over the values alone, the
    // integer 300 would come out as a real.
    const ArchiveObjectPtr written = read.copy().toArchiveObject();
    QCOMPARE(written->get("TempAlarmLow1"), rewritten);
    // The kind is remembered per property.
    QCOMPARE(written->get("HumiAlarmHigh"), ArchiveValue::fromInteger(80));
    QCOMPARE(written->get("CalibrationTemp"), ArchiveValue::fromReal(0.5));
    // A decimal property that was never set has no kind to remember and is still written as null.
    QCOMPARE(written->get("TempAlarmHigh1"), ArchiveValue());
}

void TestDeviceConfigArchive::protocolGenerationIsAPlainInteger()
{
    DeviceConfig c;
    c.protolVer = 3;
    const ArchiveObjectPtr object = c.toArchiveObject();
    QCOMPARE(object->get("protolVer"), ArchiveValue::fromInteger(3));
    // Inline storage is a trait of the key and is asked for separately from the value.
    // protolVerNum also holds an integer when set, but is not stored inline.
    QVERIFY(object->isInline("protolVer"));
    QVERIFY(!object->isInline("protolVerNum"));
    QCOMPARE(DeviceConfig::fromArchiveObject(*object).protolVer, 3u);

    ArchiveObject hostile(QStringLiteral("DeviceConfig"));
    // Converted straight to a 32-bit unsigned, -1 would become 4294967295; a negative generation
    // is read as 0 instead.
    hostile.set("protolVer", ArchiveValue::fromInteger(-1));
    QCOMPARE(DeviceConfig::fromArchiveObject(hostile).protolVer, 0u);
}

void TestDeviceConfigArchive::displayAndBacklightTimesKeptApart()
{
    DeviceConfig c;
    // Two different values, so a time written under or read from the other's key is noticed.
    c.TimeShow = 4;
    c.backLightTimeShow = 9;
    DeviceConfig back = DeviceConfig::fromArchiveObject(*c.toArchiveObject());
    QCOMPARE(back.TimeShow, std::optional<qint64>(4));
    QCOMPARE(back.backLightTimeShow, std::optional<qint64>(9));

    // The key is now written with a null. A null under the key means "not set" and must not be
    // filled from TimeShow; only an archive without the key gets that fallback, as
    // archivesOfEarlierVersionsDecode() shows.
    c.backLightTimeShow.reset();
    back = DeviceConfig::fromArchiveObject(*c.toArchiveObject());
    QCOMPARE(back.TimeShow, std::optional<qint64>(4));
    QVERIFY(!back.backLightTimeShow);
}

void TestDeviceConfigArchive::archivesOfEarlierVersionsDecode()
{
    // Earlier versions wrote one "TimeShow" for both times and no "backLightTimeShow".
    ArchiveObject old(QStringLiteral("DeviceConfig"));
    // Adds every older key as null and leaves addedKey out altogether, since its absence is what
    // marks such an archive.
    for (const QString &key : storedKeys)
        old.set(key, ArchiveValue());
    old.set("TimeShow", ArchiveValue::fromInteger(5));
    old.set("protolVer", ArchiveValue::fromInteger(2));
    // Decimals written as 32-bit reals read as the decimals they stand for.
    old.set("TempAlarmHigh1", ArchiveValue::fromReal32(25.3f));
    // An integer under a decimal key is accepted and read as -400.0. It is the "unused" marker of
    // generation 2, and decoding passes it on unchanged instead of dropping the limit.
    old.set("TempAlarmLow1", ArchiveValue::fromInteger(-400));
    old.set("StartTime", ArchiveValue::fromDate(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)));
    const DeviceConfig back = DeviceConfig::fromArchiveObject(old);
    QCOMPARE(back.TimeShow, std::optional<qint64>(5));
    // With no backlight key in the archive, the single stored 5 serves both times.
    QCOMPARE(back.backLightTimeShow, std::optional<qint64>(5));
    QCOMPARE(back.protolVer, 2u);
    QCOMPARE(back.TempAlarmHigh1, std::optional<double>(25.3));
    QCOMPARE(back.TempAlarmLow1, std::optional<double>(-400.0));
    QCOMPARE(back.StartTime, std::optional<QDateTime>(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)));
    QVERIFY(!back.Interval && !back.deviceName);
}

// A value of the wrong kind costs just its own property and does not fail the decoding. Strings
// are not parsed, so "60" does not become an interval; numeric kinds are converted among
// themselves.
void TestDeviceConfigArchive::unexpectedKindsLeaveThePropertyAbsent()
{
    ArchiveObject odd(QStringLiteral("DeviceConfig"));
    odd.set("Interval", ArchiveValue::fromString("60"));
    odd.set("deviceName", ArchiveValue::fromInteger(7));
    odd.set("StartTime", ArchiveValue::fromString("2020-01-01"));
    odd.set("FirmwareVer", ArchiveValue::fromString("1.3"));
    // A boolean counts as a number: true is read as 1.
    odd.set("StartMode", ArchiveValue::fromBool(true));
    // The fraction is cut off, not rounded: 59.9 gives 59.
    odd.set("StartDelay", ArchiveValue::fromReal(59.9));
    const DeviceConfig back = DeviceConfig::fromArchiveObject(odd);
    QVERIFY(!back.Interval && !back.deviceName && !back.StartTime && !back.FirmwareVer);
    QCOMPARE(back.StartMode, std::optional<qint64>(1));
    QCOMPARE(back.StartDelay, std::optional<qint64>(59));
}

void TestDeviceConfigArchive::classDescription()
{
    const ArchiveClass cls = DeviceConfig::archiveClass();
    QCOMPARE(cls.name, QStringLiteral("DeviceConfig"));
    // The added key is the one beyond storedKeys. A key in toArchiveObject() needs its entry in
    // this description as well.
    QCOMPARE(cls.keyKinds.size(), storedKeys.size() + 1);
    // Each entry is a bit mask of the kinds allowed under that key, hence the tests with &.
    // Interval does not allow an object, nor does deviceName, which
    // archiveWithAnObjectUnderAKeyLeavesItOut() relies on.
    QVERIFY(cls.keyKinds.value("StartTime") & unsigned(ArchiveKind::Date));
    QVERIFY(!(cls.keyKinds.value("Interval") & unsigned(ArchiveKind::Object)));
}

void TestDeviceConfigArchive::throughTheKeyedArchiver_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("empty") << false;
    QTest::newRow("full") << true;
}

// The same round trip as the tests above, but through the encoded bytes, with both extremes:
// nearly all keys null, and every key filled.
void TestDeviceConfigArchive::throughTheKeyedArchiver()
{
    QFETCH(bool, full);
    DeviceConfig::registerArchiveClass();
    const DeviceConfig c = full ? fullyArchivedConfig() : DeviceConfig();
    QString error;
    const QByteArray data = KeyedArchiver::archivedData(ArchiveValue::fromObject(c.toArchiveObject()), &error);
    QVERIFY2(!data.isEmpty(), qPrintable(error));
    const auto root = KeyedUnarchiver::unarchive(data, &error);
    QVERIFY2(root, qPrintable(error));
    const ArchiveObjectPtr object = root->object();
    QVERIFY(object);
    QCOMPARE(object->className(), QStringLiteral("DeviceConfig"));
    // Null fields are kept in the bytes, so the count is the same for the empty and the full set.
    QCOMPARE(object->fields().size(), storedKeys.size() + 1);
    // The inline mark has to survive encoding and decoding, not just hold on the freshly built
    // object.
    QVERIFY(object->isInline("protolVer"));
    QVERIFY(DeviceConfig::fromArchiveObject(*object) == c);
}

void TestDeviceConfigArchive::archiveWithAnObjectUnderAKeyLeavesItOut()
{
    DeviceConfig::registerArchiveClass();
    DeviceConfig config;
    config.deviceName = QStringLiteral("KQ5");
    config.Interval = 60;
    ArchiveObjectPtr object = config.toArchiveObject();
    // The object put here is of the registered class, so what is wrong is its place under a text
    // key and not an unknown class.
    object->set("deviceName", ArchiveValue::fromObject(ArchiveObject::create(QStringLiteral("DeviceConfig"))));
    const QByteArray data = KeyedArchiver::archivedData(ArchiveValue::fromObject(object));
    // Has to come before the unarchiving that logs the warning. Qt Test also fails the test if the
    // announced message never arrives, so this line checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^DeviceConfig holds object under the key \"deviceName\""));
    const auto root = KeyedUnarchiver::unarchive(data);
    QVERIFY(root);
    const DeviceConfig decoded = DeviceConfig::fromArchiveObject(*root->object());
    // The loss is limited to the one key: the name is absent, while the interval from the same
    // object is still decoded.
    QVERIFY(!decoded.deviceName);
    QCOMPARE(decoded.Interval, std::optional<qint64>(60));
}

CORVANE_TEST_GUILESS_MAIN(TestDeviceConfigArchive)
#include "tst_deviceconfigarchive.moc"
