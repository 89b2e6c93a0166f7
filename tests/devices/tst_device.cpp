/*
 * Checks that a recording survives being copied, encoded to an archive tree and written as keyed
 * archive bytes, and that each route keeps just what belongs to it. filledRecording builds a
 * populated Device for a given class name, and the copy and round-trip tests compare its values
 * after the trip. A copy keeps the connection and identity fields, while a decoded recording has
 * them back at their defaults. Further tests cover new recordings, refused or odd input, the
 * counting of records around pause markers, and the values put into unset alarm limits.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbModels.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "support/ArchiveDifference.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// An empty override is enough, because the copy test just needs a non-null delegate to show that
// copy() leaves the pointer behind while the source keeps it.
class ProgressSink : public DeviceDelegate
{
public:
    void readDataProgress(qint64, qint64) override {}
};

// Leaving out the humidity argument gives a record whose Humidity is unset, which is different
// from a reading of 0.
DeviceDataRecord deviceSample(const QDateTime &date, float temperature, std::optional<float> humidity = std::nullopt)
{
    DeviceDataRecord record;
    record.date = date;
    record.Temperature = temperature;
    record.Humidity = humidity;
    record.SignBit = 0;
    return record;
}

// A recording with something in every archived part and every copied field.
std::shared_ptr<Device> filledRecording(const QString &className)
{
    // The class name picks the C++ type to build, so one helper serves each row of the round-trip
    // tests. The result is used without a null check, so the name must be one that create() knows.
    std::shared_ptr<Device> device = DeviceClasses::create(className);
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    device->config->Serial = QStringLiteral("EF12345678");
    device->config->Interval = 300;
    device->config->TempAlarmHigh1 = 8.0;
    device->config->TempAlarmLow1 = 2.0;
    device->config->protolVer = 2;
    // The copy and round-trip tests compare the mode with this literal, so a new value here means
    // changing those checks too.
    device->config->mode = 0xD009;
    device->config->comProtolVer = 1;
    device->config->sensorType = 23;
    // Statistics and device point at one parameter set. A copied or decoded recording must rebuild
    // this link with its own config, which the tests check by comparing pointers.
    device->statistics->config = device->config;
    device->statistics->StartRecordTime = start;
    device->statistics->RecordCount = 3;
    device->statistics->MaxTemp = 9.5f;
    device->statistics->TH1Times = 600;
    // The loop gives 4.0 at 08:00, 6.75 at 08:05 and 9.5 at 08:10. The step of 300 seconds matches
    // Interval, and the last value matches MaxTemp.
    for (int i = 0; i < 3; ++i)
        device->RecordList.append(deviceSample(start.addSecs(300 * i), 4.0f + i * 2.75f, 55.5f));
    device->TagRecordList.append(device->RecordList.at(1));
    // copy() must keep the values from here to canReadShadowData. Those checked after decoding,
    // such as pid, identifier and failLoginSignCount, must be back at their defaults, which shows
    // only if they differ from the defaults here.
    device->pid = 0x3006;
    device->vid = 0x0416;
    device->location = 0x14200000;
    device->isDevice = true;
    device->isConnecting = true;
    device->identifier = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    device->failLoginSignCount = 2;
    device->logid = QStringLiteral("log-1");
    device->loginid = QStringLiteral("login-1");
    device->logName = QStringLiteral("Shipment 4711");
    device->isReadShadowData = true;
    device->canReadShadowData = true;
    device->setHasHumidity(true);
    auto entry = std::make_shared<UserLogModel>();
    entry->createTime = start.addDays(1);
    // The Chinese text makes the archive tests fail if a string loses its non-ASCII characters on
    // the way.
    entry->detail = QStringLiteral("KQ- 4读取数据");
    entry->opttype = 17;
    entry->type = 1;
    entry->username = QStringLiteral("qa");
    // userLog and deviceLabel start out absent, so a whole list is assigned instead of appending
    // to one. Entries are held by shared_ptr, which lets a copy refer to the same objects.
    device->userLog = QList<std::shared_ptr<UserLogModel>>{entry};
    auto signature = std::make_shared<DeviceLabelModel>();
    signature->logid = QStringLiteral("log-1");
    signature->label = QStringLiteral("审核");
    signature->username = QStringLiteral("qa");
    signature->name = QStringLiteral("QA Manager");
    signature->createTime = start.addDays(2);
    device->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{signature};
    return device;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once per data
// row when another slot has the same name with _data at the end.
class tst_Device : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void newRecordingIsEmpty()
    {
        Device device;
        QVERIFY(device.config);
        QVERIFY(device.statistics);
        QVERIFY(device.RecordList.isEmpty() && device.TagRecordList.isEmpty());
        // Unset is not the same as empty text or an empty list here, and the decode test for a
        // bare archive relies on the same distinction.
        QVERIFY(!device.identifier && !device.logid && !device.logName && !device.version);
        QVERIFY(!device.userLog && !device.deviceLabel);
        QVERIFY(!device.isConnecting && !device.isDevice && !device.cancelReadData);
        QCOMPARE(device.failLoginSignCount, qint64(0));
        QCOMPARE(device.delegate(), nullptr);
    }

    void copyIsIndependentAndKeepsTheModel()
    {
        const auto source = filledRecording(QStringLiteral("KQ5"));
        ProgressSink sink;
        source->setDelegate(&sink);
        const auto copy = source->copy();

        QCOMPARE(copy->className(), QStringLiteral("KQ5"));
        // className() alone could be right for an object of the wrong type, so the cast checks the
        // C++ type as well.
        QVERIFY(dynamic_cast<KQ5 *>(copy.get()));
        QCOMPARE(copy->delegate(), nullptr);
        QCOMPARE(source->delegate(), &sink);

        QCOMPARE(copy->RecordList.size(), 3);
        QCOMPARE(copy->RecordList.at(2).Temperature, source->RecordList.at(2).Temperature);
        QCOMPARE(copy->TagRecordList.size(), 1);
        // One element is changed and one removed, so both the values and the length of the source
        // list are tested: it must still start with 4.0 and hold 3 records.
        copy->RecordList[0].Temperature = -20.0f;
        copy->RecordList.removeLast();
        QCOMPARE(source->RecordList.at(0).Temperature, std::optional<float>(4.0f));
        QCOMPARE(source->RecordList.size(), 3);

        // Different pointers with equal contents point to a deep copy, and the write to Serial
        // then proves that the two sets do not share it.
        QVERIFY(copy->config != source->config);
        QCOMPARE(copy->config->Serial, source->config->Serial);
        copy->config->Serial = QStringLiteral("changed");
        QCOMPARE(source->config->Serial, std::optional<QString>(QStringLiteral("EF12345678")));
        // The copy's statistics read the copy's parameter set.
        QCOMPARE(copy->statistics->config, copy->config);
        QCOMPARE(copy->statistics->MaxTemp, std::optional<float>(9.5f));

        // The recording's record layout and sensor generation travel with it.
        QCOMPARE(copy->config->mode, std::optional<qint64>(0xD009));
        QCOMPARE(copy->config->comProtolVer, 1u);
        QVERIFY(copy->isDoubleTemp());

        QCOMPARE(copy->pid, source->pid);
        QCOMPARE(copy->vid, source->vid);
        QCOMPARE(copy->location, source->location);
        QCOMPARE(copy->identifier, source->identifier);
        QCOMPARE(copy->isConnecting, true);
        QCOMPARE(copy->isDevice, true);
        QCOMPARE(copy->failLoginSignCount, qint64(2));
        QCOMPARE(copy->logid, source->logid);
        QCOMPARE(copy->loginid, source->loginid);
        QCOMPARE(copy->logName, source->logName);
        // load() takes a plain bool out of the flag, so both sides of QCOMPARE have the same type.
        QCOMPARE(copy->isReadShadowData.load(), true);
        QCOMPARE(copy->canReadShadowData.load(), true);
        // filledRecording sets no device name, so this answer comes from the KQ5 class and not
        // from a copied field.
        QCOMPARE(copy->deviceName(), std::optional<QString>(QStringLiteral("DE-5+")));
        // Audit entries and signatures are the same objects in both.
        QCOMPARE(copy->userLog->size(), 1);
        // An edit through the copy shows up in the source, the opposite of RecordList and config.
        // Changing an audit entry changes it for both recordings.
        copy->userLog->first()->detail = QStringLiteral("edited");
        QCOMPARE(source->userLog->first()->detail, QStringLiteral("edited"));
        QCOMPARE(copy->deviceLabel->first(), source->deviceLabel->first());
    }

    // A source without an audit log or signatures yields a copy whose lists are present but empty.
    // Code that tells absent from empty will see a recording and its copy differ.
    void copyOfAbsentListsHasEmptyOnes()
    {
        KQ11 source;
        const auto copy = source.copy();
        QVERIFY(copy->userLog && copy->userLog->isEmpty());
        QVERIFY(copy->deviceLabel && copy->deviceLabel->isEmpty());
        const ArchiveObjectPtr archive = copy->encode();
        // The pointer from array() is tested before it is used, since a value of another kind has
        // no list to give. Passing both parts means that the key was written as an empty list.
        QVERIFY(archive->get(QStringLiteral("log")).array() && archive->get(QStringLiteral("log")).array()->isEmpty());
        QVERIFY(archive->get(QStringLiteral("label")).array() && archive->get(QStringLiteral("label")).array()->isEmpty());
    }

    void copyOfPlainRecordingKeepsItsStoredAnswers()
    {
        // For a plain Device the humidity flag and the name are stored through setters, so copy()
        // has to carry them over as data; the class cannot supply them again.
        Device source;
        source.setHasHumidity(true);
        source.setDeviceName(QStringLiteral("KQ-18"));
        const auto copy = source.copy();
        QCOMPARE(copy->className(), QStringLiteral("Device"));
        QVERIFY(copy->hasHumidity());
        QCOMPARE(copy->deviceName(), std::optional<QString>(QStringLiteral("KQ-18")));
    }

    void archiveRoundTripEveryClass_data()
    {
        QTest::addColumn<QString>("className");
        // newRow copies its tag, so the temporary text from qPrintable only has to last for the
        // statement.
        for (const QString &name : DeviceClasses::modelClassNames())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("Device") << QStringLiteral("Device");
    }
    // This trip stays in memory and never becomes bytes, so a failure here points to encode() or
    // decode() and not to the keyed archiver.
    void archiveRoundTripEveryClass()
    {
        QFETCH(QString, className);
        const auto source = filledRecording(className);
        const ArchiveObjectPtr archive = source->encode();
        QCOMPARE(archive->className(), className);
        // The tree carries the superclass chain as well as the class name, because decode() uses
        // the chain to fall back on a known ancestor.
        QCOMPARE(archive->classes().last(), QStringLiteral("NSObject"));
        QVERIFY(archive->classes().contains(QStringLiteral("Device")));

        const auto restored = Device::decode(*archive);
        QVERIFY(restored);
        QCOMPARE(restored->className(), className);
        QCOMPARE(restored->deviceName(), source->deviceName());
        QCOMPARE(restored->isDoubleTemp(), source->isDoubleTemp());
        // Same archive again: nothing lost, nothing added.
        QCOMPARE(*restored->encode(), *archive);

        // The source never had its version set, yet 1 comes back, because encode() writes that
        // number itself.
        QCOMPARE(restored->version, std::optional<qint64>(1));
        QCOMPARE(restored->RecordList.size(), 3);
        QCOMPARE(restored->RecordList.at(2).Temperature, source->RecordList.at(2).Temperature);
        QCOMPARE(restored->RecordList.at(2).date, source->RecordList.at(2).date);
        QCOMPARE(restored->TagRecordList.size(), 1);
        QCOMPARE(restored->statistics->TH1Times, std::optional<qint64>(600));
        QCOMPARE(restored->statistics->config, restored->config);
        QCOMPARE(restored->config->Serial, source->config->Serial);
        QCOMPARE(restored->config->protolVer, 2u);
        QCOMPARE(restored->config->mode, std::optional<qint64>(0xD009));
        QCOMPARE(restored->config->comProtolVer, 1u);
        // Identity, flags and counters are the connected logger's, not the recording's.
        QVERIFY(!restored->isConnecting && !restored->isDevice);
        QVERIFY(!restored->identifier && !restored->logid && !restored->logName);
        QCOMPARE(restored->pid, 0);
        QCOMPARE(restored->failLoginSignCount, qint64(0));
        QVERIFY(!restored->isReadShadowData);
    }

    // Sharing the rows keeps both round trips on the same set of classes.
    void keyedArchiveRoundTripEveryClass_data() { archiveRoundTripEveryClass_data(); }
    void keyedArchiveRoundTripEveryClass()
    {
        QFETCH(QString, className);
        const auto source = filledRecording(className);
        const QByteArray data = Device::archivedData(*source);
        // A binary property list opens with these eight bytes, so the check also rules out the XML
        // form.
        QVERIFY(data.startsWith("bplist00"));
        QString error;
        const auto restored = Device::unarchive(data, &error);
        QVERIFY2(restored, qPrintable(error));
        QCOMPARE(restored->className(), className);
        // An empty result means that the trees are equal. Otherwise the text describes the first
        // mismatch, which tells more than a failed comparison of whole trees.
        const QString difference = firstDifference(*restored->encode(), *source->encode(), className);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(restored->userLog->first()->detail, QStringLiteral("KQ- 4读取数据"));
        QCOMPARE(restored->deviceLabel->first()->name, QStringLiteral("QA Manager"));
        QCOMPARE(restored->config->mode, std::optional<qint64>(0xD009));
        QCOMPARE(restored->isConnecting, false);
    }

    void keyedArchiveRejectsWhatIsNotARecording()
    {
        QString error;
        QVERIFY(!Device::unarchive(QByteArray("not an archive"), &error));
        QVERIFY(!error.isEmpty());
        DeviceConfig::registerArchiveClass();
        // Unlike the bytes above, this is a well-formed keyed archive, but its root is a parameter
        // set, so it has to be refused for its class.
        const QByteArray template_ = KeyedArchiver::archivedData(ArchiveValue::fromObject(DeviceConfig().toArchiveObject()));
        // Without this, the message left by the first refusal would satisfy the last check even if
        // the second call wrote none.
        error.clear();
        QVERIFY(!Device::unarchive(template_, &error));
        QVERIFY(!error.isEmpty());
    }

    void archiveAlwaysWritesVersionOne()
    {
        const auto device = filledRecording(QStringLiteral("HDQ_8A"));
        device->version = 7;
        const ArchiveObjectPtr archive = device->encode();
        QCOMPARE(archive->get(QStringLiteral("version")).toInteger(), std::optional<qint64>(1));
        QStringList keys;
        for (const auto &field : archive->fields())
            keys << field.first;
        // The order of the root keys is checked, not just their presence. Only the first seven are
        // compared, so a key written after "log" does not fail the test.
        QCOMPARE(keys.mid(0, 7), (QStringList{"config", "statistics", "RecordList", "version", "TagRecordList",
                                              "label", "log"}));
    }

    void decodeToleratesMissingAndUnknown()
    {
        // Only a class name: usable empty recording, no nil parameter set.
        const auto bare = Device::decode(*ArchiveObject::create(QStringLiteral("KQ5")));
        QVERIFY(bare);
        QVERIFY(bare->config && bare->statistics);
        QVERIFY(bare->RecordList.isEmpty());
        // Absent keys leave the lists unset, whereas copy() turns unset lists into empty ones.
        QVERIFY(!bare->version && !bare->userLog && !bare->deviceLabel);
        QCOMPARE(bare->deviceName(), std::optional<QString>(QStringLiteral("DE-5+")));

        // A model this program does not know yet opens as its nearest known class.
        const auto future = Device::decode(*ArchiveObject::create(
            QStringLiteral("Pral200"), {QStringLiteral("Pral200"), QStringLiteral("UsbDevice"), QStringLiteral("Device")}));
        // The chain is tried from the most derived name: "Pral200" is unknown and "UsbDevice" is
        // known, so the result is not reduced to a plain "Device".
        QVERIFY(future);
        QCOMPARE(future->className(), QStringLiteral("UsbDevice"));

        // Not a recording at all.
        QVERIFY(!Device::decode(*ArchiveObject::create(QStringLiteral("DeviceConfig"))));

        // Wrong kinds under the root keys are ignored, not trusted.
        auto odd = ArchiveObject::create(QStringLiteral("KQ11"));
        odd->set(QStringLiteral("config"), ArchiveValue::fromString(QStringLiteral("x")));
        odd->set(QStringLiteral("RecordList"), ArchiveValue::fromInteger(3));
        // A negative number does not fit the unsigned field. It must read as 0, not as the
        // 4294967295 that a plain conversion to 32 bits would give.
        odd->set(QStringLiteral("comProtolVer"), ArchiveValue::fromInteger(-1));
        const auto tolerant = Device::decode(*odd);
        QVERIFY(tolerant && tolerant->config && tolerant->RecordList.isEmpty());
        QCOMPARE(tolerant->config->comProtolVer, 0u);
    }

    void actualRecordsSkipPauseMarkers()
    {
        Device device;
        QCOMPARE(device.getActualRecords(), qint64(0));
        DeviceDataRecord plain;
        DeviceDataRecord marker;
        marker.PauseFlagBit = 1;
        DeviceDataRecord markerWithLength;
        markerWithLength.PauseFlagBit = 1;
        markerWithLength.numberOfPauseBit = 3;
        DeviceDataRecord notPaused;
        notPaused.PauseFlagBit = 0;
        // Of these five entries 3 count: plain, notPaused and markerWithLength. The two uses of
        // marker, with the flag at 1 and no length, are skipped.
        device.RecordList = {plain, marker, markerWithLength, notPaused, marker};
        QCOMPARE(device.getActualRecords(), qint64(3));
    }

    void bridgedLoggersMarkMissingLimits_data()
    {
        QTest::addColumn<uint>("protolVer");
        QTest::addColumn<double>("unused");
        // The number that stands for "no limit" depends on protolVer, so each row pairs a
        // generation with its own value.
        QTest::newRow("generation 0") << 0u << 300.0;
        QTest::newRow("generation 2") << 2u << 400.0;
    }
    void bridgedLoggersMarkMissingLimits()
    {
        QFETCH(uint, protolVer);
        QFETCH(double, unused);
        KQ4THC device;
        device.config->protolVer = protolVer;
        device.config->TempAlarmHigh1 = 30.0;
        // The type and the delay start non-zero, so that the zeros expected below prove a reset
        // and not just an untouched default.
        device.config->TH1Type = 2;
        device.config->TempAlarmHighDelay2 = 60;
        device.setUnuseProperty();
        // These three limits were never set and take the marker value, while TempAlarmHigh1 has a
        // value of its own and must keep its 30.0.
        QCOMPARE(device.config->TempAlarmHigh2, std::optional<double>(unused));
        QCOMPARE(device.config->TempAlarmHigh3, std::optional<double>(unused));
        QCOMPARE(device.config->TempAlarmLow2, std::optional<double>(unused));
        // With the logger's own sentinel, the marked limits read as not in use.
        QVERIFY(!device.config->isLimitInUse(device.config->TempAlarmHigh2));
        QVERIFY(!device.config->isLimitInUse(device.config->TempAlarmLow2));
        QCOMPARE(device.config->TempAlarmHigh1, std::optional<double>(30.0));
        // The list holds addresses, so the members are read in place, and each must be an optional
        // qint64 for the list to compile. TH1Type is among them: it drops from 2 to 0 although its
        // limit stays.
        for (const auto *field : {&device.config->TempAlarmHighDelay1, &device.config->TempAlarmHighDelay2,
                                  &device.config->TempAlarmHighDelay3, &device.config->TempAlarmLowDelay1,
                                  &device.config->TempAlarmLowDelay2, &device.config->HumiAlarmHighDelay,
                                  &device.config->HumiAlarmLowDelay, &device.config->TH1Type, &device.config->TH2Type,
                                  &device.config->TH3Type, &device.config->TL1Type, &device.config->TL2Type,
                                  &device.config->HHType, &device.config->HLType})
            QCOMPARE(*field, std::optional<qint64>(0));
        // A failed settings read still leaves the markers in place.
        QCOMPARE(device.readSetting(), false);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in a .cpp file,
// and it has to come after that class.
CORVANE_TEST_GUILESS_MAIN(tst_Device)
#include "tst_device.moc"
