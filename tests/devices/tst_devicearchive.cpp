/*
 * Checks how reading a recording's archive reacts to damage. Two helpers supply the input:
 * recording() gives a valid Device whose encoded tree is altered in one place and archived again,
 * and handMadeRecording() builds the object table directly, for faults that a tree cannot express.
 * A value of the wrong kind costs just that property, and a record of an unknown subclass is read
 * as its known base. Broken references, cycles and reserved keys make Device::unarchive return
 * null with a reason. The last test checks the limit on how far a small file may expand.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "support/ArchiveDifference.h"
#include "support/HandArchive.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading a recording's archive: what a damaged value inside it costs, and what still
// refuses the whole archive.

namespace {

// Shared by the samples, the audit entry and the signature, in UTC so that the local time zone has
// no effect on the dates.
const QDateTime start(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// The minute offset gives each record of a series its own date, even where temperatures repeat.
DeviceDataRecord archiveSample(int minute, float temperature)
{
    DeviceDataRecord record;
    record.date = start.addSecs(60 * minute);
    record.Temperature = temperature;
    record.Humidity = 50.5f;
    record.SignBit = 0;
    return record;
}

// Holds three records a minute apart, at 4.5, 5.5 and 6.5, with the middle one marked. Each place
// that a test damages or replaces must be filled here, or the test finds nothing to change.
std::shared_ptr<Device> recording()
{
    std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ5"));
    device->config->Interval = 60;
    device->config->TempAlarmHigh1 = 8.0;
    for (int i = 0; i < 3; ++i)
        device->RecordList.append(archiveSample(i, 4.5f + float(i)));
    device->TagRecordList.append(device->RecordList.at(1));
    device->statistics->RecordCount = 3;
    device->statistics->MaxTemp = 6.5f;
    // The four statistics records are all set because the subclass test swaps each of them in
    // turn.
    device->statistics->Record1 = archiveSample(0, 4.5f);
    device->statistics->lastRecord = archiveSample(2, 6.5f);
    device->statistics->tempAlarmRecord = archiveSample(1, 5.5f);
    device->statistics->humiAlarmRecord = archiveSample(2, 6.5f);
    auto entry = std::make_shared<UserLogModel>();
    entry->createTime = start;
    entry->detail = QStringLiteral("读取数据");
    entry->opttype = 17;
    device->userLog = QList<std::shared_ptr<UserLogModel>>{entry};
    auto signature = std::make_shared<DeviceLabelModel>();
    signature->label = QStringLiteral("审核");
    signature->name = QStringLiteral("QA Manager");
    signature->createTime = start;
    device->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{signature};
    return device;
}

// The object at `path` below the root ("statistics", "RecordList/1", "statistics/Record1"),
// shared with the tree, so that changing it changes the tree.
ArchiveObjectPtr objectAt(const ArchiveObjectPtr &root, const QString &path)
{
    // An empty path has no steps and returns the root itself, which the row for TagRecordList
    // uses.
    ArchiveObjectPtr object = root;
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A list takes two steps in one pass. For "RecordList/1" the first step finds the list, then
    // ++i moves on to "1" and picks the second member. A path must therefore not end at a list. An
    // index outside the list gives a null object, which ends the loop.
    for (qsizetype i = 0; object && i < steps.size(); ++i) {
        const ArchiveValue value = object->get(steps[i]);
        if (const ArchiveValue::Array *list = value.array())
            object = list->value(steps[++i].toInt()).object();
        else
            object = value.object();
    }
    return object;
}

void replaceListMember(const ArchiveObjectPtr &root, const QString &key, int index, ArchiveValue member)
{
    // The list is copied, changed and set again, because array() gives read-only access to it. The
    // key must hold a list and the index must lie inside it, as neither is checked.
    ArchiveValue::Array list = *root->get(key).array();
    list[index] = std::move(member);
    root->set(key, ArchiveValue::fromArray(list));
}

// A recording archived by hand, with one fault put in by `fault`.
enum class ArchiveFault { None, RecordContainsItself, ListRefersBeyond, ListHoldsAPlainValue, RecordHasReservedKey, StatisticsRecordContainsItself };

QByteArray handMadeRecording(ArchiveFault fault)
{
    // Objects refer to each other by their index in this table, which add() returns. libplist
    // hands a node over to the dictionary or array it is put into, so nothing is freed here.
    HandArchive h;
    const int root = h.add(plist_new_dict()); // filled last, as the platform numbers the root 1
    // The chain runs from "KQ5" through its superclasses to "NSObject". Taking the middle part
    // from DeviceClasses keeps it in step with the real hierarchy.
    QStringList chain = DeviceClasses::superclasses(QStringLiteral("KQ5"));
    chain.prepend(QStringLiteral("KQ5"));
    chain.append(QStringLiteral("NSObject"));
    const int recordClass = h.addClass({QStringLiteral("DeviceDataRecord"), QStringLiteral("NSObject")});
    const int record = h.add(HandArchive::instance(recordClass));
    const int temperature = h.add(plist_new_real(4.5));
    // Temperature is stored as a reference to another object, but deviceType as a number inside
    // the record. The archive allows both forms, and the intact case checks that both are read.
    plist_dict_set_item(h.entry(record), "Temperature", plist_new_uid(uint64_t(temperature)));
    plist_dict_set_item(h.entry(record), "deviceType", plist_new_uint(2));
    // The record's Humidity refers to the record itself, so following the reference would never
    // end.
    if (fault == ArchiveFault::RecordContainsItself)
        plist_dict_set_item(h.entry(record), "Humidity", plist_new_uid(uint64_t(record)));
    // Names starting with "$", such as "$class", belong to the archive format, so a record may not
    // use one for its own data.
    if (fault == ArchiveFault::RecordHasReservedKey)
        plist_dict_set_item(h.entry(record), "$version", plist_new_uint(1));
    const int list = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
    plist_t members = HandArchive::uidArray({record});
    // The table holds far fewer than 999 objects, so this reference leads nowhere.
    if (fault == ArchiveFault::ListRefersBeyond)
        plist_array_append_item(members, plist_new_uid(999));
    // NS.objects should hold references only, and 7 is a bare number in their place.
    if (fault == ArchiveFault::ListHoldsAPlainValue)
        plist_array_append_item(members, plist_new_uint(7));
    plist_dict_set_item(h.entry(list), "NS.objects", members);
    const int statistics = h.add(HandArchive::instance(h.addClass({QStringLiteral("DeviceStatistics"), QStringLiteral("NSObject")})));
    plist_dict_set_item(h.entry(statistics), "RecordCount", plist_new_uid(uint64_t(h.add(plist_new_uint(1)))));
    // The same kind of cycle as in the list, but reached through the statistics, because records
    // there are read from single keys and not from a list.
    if (fault == ArchiveFault::StatisticsRecordContainsItself) {
        const int first = h.add(HandArchive::instance(recordClass));
        plist_dict_set_item(h.entry(first), "date", plist_new_uid(uint64_t(first)));
        plist_dict_set_item(h.entry(statistics), "Record1", plist_new_uid(uint64_t(first)));
    }
    // The root was added empty at the start to get its index, and is filled now that the objects
    // it refers to have theirs.
    plist_dict_set_item(h.entry(root), "$class", plist_new_uid(uint64_t(h.addClass(chain))));
    plist_dict_set_item(h.entry(root), "RecordList", plist_new_uid(uint64_t(list)));
    plist_dict_set_item(h.entry(root), "statistics", plist_new_uid(uint64_t(statistics)));
    return h.bytes(root);
}

// A recording whose record list names its one record `references` times: a small file that
// would decode into a huge reading.
QByteArray repeatingRecording(int references)
{
    // The record is stored once and the list repeats its index, so each further reference adds a
    // few bytes to the file but a whole record to the decoded reading.
    HandArchive h;
    const int root = h.add(plist_new_dict());
    const int recordClass = h.addClass({QStringLiteral("DeviceDataRecord"), QStringLiteral("NSObject")});
    const int record = h.add(HandArchive::instance(recordClass));
    plist_dict_set_item(h.entry(record), "Temperature", plist_new_uid(uint64_t(h.add(plist_new_real(4.5)))));
    const int list = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
    plist_t members = plist_new_array();
    for (int i = 0; i < references; ++i)
        plist_array_append_item(members, plist_new_uid(uint64_t(record)));
    plist_dict_set_item(h.entry(list), "NS.objects", members);
    // The root is a plain "Device", as no model is needed to test the size limit.
    plist_dict_set_item(h.entry(root), "$class", plist_new_uid(uint64_t(h.addClass({QStringLiteral("Device"), QStringLiteral("NSObject")}))));
    plist_dict_set_item(h.entry(root), "RecordList", plist_new_uid(uint64_t(list)));
    return h.bytes(root);
}

} // namespace

// Each test compares a damaged archive with an intact one, so a failure can be traced to the
// single change made in between.
class tst_DeviceArchive : public QObject
{
    Q_OBJECT

private slots:
    // Registration comes first because some tests pass trees straight to KeyedArchiver, without
    // going through Device::archivedData().
    void initTestCase()
    {
        TestSupport::initTestApplication();
        DeviceClasses::registerArchiveClasses();
    }

    // The rows put one wrong value into each part of the tree: records, marked records,
    // statistics, signature, audit entry, parameters and the root.
    void wrongKindInsideARecordingIsLeftOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<ArchiveValue>("wrong");
        QTest::addColumn<ArchiveValue>("readBack"); // what the key holds when archived again
        const ArchiveValue text = ArchiveValue::fromString(QStringLiteral("warm"));
        // A default-made ArchiveValue is null, which is what a property left out by the reader
        // turns into when it is encoded again.
        const ArchiveValue null;
        QTest::newRow("record value as text") << "RecordList/1" << "Temperature" << text << null;
        QTest::newRow("record date as number") << "RecordList/0" << "date" << ArchiveValue::fromInteger(5) << null;
        QTest::newRow("marked record flag as date")
            << "TagRecordList/0" << "SignBit" << ArchiveValue::fromDate(start) << null;
        QTest::newRow("statistics figure as text") << "statistics" << "MaxTemp" << text << null;
        QTest::newRow("statistics record as number") << "statistics" << "Record1" << ArchiveValue::fromInteger(1) << null;
        QTest::newRow("value of a statistics record") << "statistics/lastRecord" << "Humidity" << text << null;
        QTest::newRow("signature text as number") << "label/0" << "name" << ArchiveValue::fromInteger(3) << null;
        QTest::newRow("audit entry number as text") << "log/0" << "opttype" << text << null;
        QTest::newRow("parameter as a list") << "config" << "Interval" << ArchiveValue::fromArray({text}) << null;
        // The path is empty because the list sits on the root. A list of the wrong kind reads back
        // as an empty list, not as null, since the recording still has its TagRecordList.
        QTest::newRow("record list as number")
            << "" << "TagRecordList" << ArchiveValue::fromInteger(3) << ArchiveValue::fromArray({});
    }

    // Only the damaged property is lost, and the log says which it was.
    void wrongKindInsideARecordingIsLeftOut()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(ArchiveValue, wrong);
        QFETCH(ArchiveValue, readBack);
        const std::shared_ptr<Device> source = recording();
        // encode() is called twice to get two separate trees. With one shared tree, the damage
        // would also reach the expected side.
        const ArchiveObjectPtr damaged = source->encode();
        const ArchiveObjectPtr expected = source->encode();
        // A misspelt key would add a new entry and damage nothing, so the key must already be
        // there.
        QVERIFY(objectAt(damaged, path)->contains(key));
        objectAt(damaged, path)->set(key, wrong);
        objectAt(expected, path)->set(key, readBack);

        // This has to come before the call that logs. Qt Test also fails the test if the expected
        // message never arrives, so the warning and the key named in it are really checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\w+ holds .+ under the key \"%1\"").arg(key)));
        QString error;
        const std::shared_ptr<Device> restored = Device::unarchive(KeyedArchiver::archivedData(ArchiveValue::fromObject(damaged)), &error);
        QVERIFY2(restored, qPrintable(error));
        // Comparing the whole tree shows that the neighbours of the damaged value came through
        // unchanged.
        const QString difference = firstDifference(ArchiveValue::fromObject(restored->encode()), ArchiveValue::fromObject(expected), QStringLiteral("root"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void unknownRecordSubclassReadsAsARecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index"); // in the list under `key`; -1 for a key of the statistics
        // These are the keys used in the archive, which can differ from the C++ members:
        // "TempAlarmRecord" holds what the code calls tempAlarmRecord.
        for (const char *key : {"Record1", "lastRecord", "TempAlarmRecord", "HumiAlarmRecord"})
            QTest::newRow(key) << key << -1;
        QTest::newRow("RecordList") << "RecordList" << 2;
        QTest::newRow("TagRecordList") << "TagRecordList" << 0;
    }

    // A record written by a later version as a subclass keeps its values.
    void unknownRecordSubclassReadsAsARecord()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        const std::shared_ptr<Device> source = recording();
        const ArchiveObjectPtr tree = source->encode();
        const ArchiveObjectPtr statistics = objectAt(tree, QStringLiteral("statistics"));
        // An index of -1 means a path relative to the statistics. Otherwise the index is added to
        // the list's key, as in "RecordList/2".
        const ArchiveObjectPtr record = index < 0 ? objectAt(statistics, key) : objectAt(tree, key + QStringLiteral("/%1").arg(index));
        QVERIFY(record);
        // The chain names DeviceDataRecord after the unknown class, and that second name is what
        // lets the reader recognise the object.
        auto future = ArchiveObject::create(QStringLiteral("FutureRecord"), {QStringLiteral("FutureRecord"), DeviceDataRecord::archiveClassName()});
        for (const auto &[name, value] : record->fields())
            future->append(name, value, record->isInline(name));
        // The statistics object is shared with the tree and can be changed directly, but a list
        // member has to go through a rewritten list.
        if (index < 0)
            statistics->set(key, ArchiveValue::fromObject(future));
        else
            replaceListMember(tree, key, index, ArchiveValue::fromObject(future));

        QString error;
        const std::shared_ptr<Device> restored = Device::unarchive(KeyedArchiver::archivedData(ArchiveValue::fromObject(tree)), &error);
        QVERIFY2(restored, qPrintable(error));
        // The expected side is the untouched source, so the record must come back with its values
        // and be written as a DeviceDataRecord again.
        const QString difference = firstDifference(ArchiveValue::fromObject(restored->encode()), ArchiveValue::fromObject(source->encode()), QStringLiteral("root"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void brokenStructureRefusesTheArchive_data()
    {
        // The fault travels as an int and is cast back to the enum in the test. The reason is a
        // piece of the error text, so rewording those messages means changing these rows.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("record contains itself") << int(ArchiveFault::RecordContainsItself) << u"包含自身"_s;
        QTest::newRow("statistics record contains itself") << int(ArchiveFault::StatisticsRecordContainsItself) << u"包含自身"_s;
        QTest::newRow("list refers beyond the objects") << int(ArchiveFault::ListRefersBeyond) << u"的引用超出了存档的"_s;
        QTest::newRow("list holds a plain value") << int(ArchiveFault::ListHoldsAPlainValue) << u"不是引用的值"_s;
        QTest::newRow("record with a reserved key") << int(ArchiveFault::RecordHasReservedKey) << u"保留键"_s;
    }

    // Tolerance covers values, not the archive's structure.
    void brokenStructureRefusesTheArchive()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        QString error;
        // The archive without a fault is read first. This shows that the hand-built structure is
        // valid, so the refusal that follows must come from the one fault added.
        const std::shared_ptr<Device> intact = Device::unarchive(handMadeRecording(ArchiveFault::None), &error);
        QVERIFY2(intact, qPrintable(error));
        QCOMPARE(intact->className(), QStringLiteral("KQ5"));
        QCOMPARE(intact->RecordList.size(), 1);
        QCOMPARE(intact->RecordList.first().Temperature, std::optional<float>(4.5f));
        QCOMPARE(intact->RecordList.first().deviceType, 2);
        QCOMPARE(intact->statistics->RecordCount, std::optional<qint64>(1));

        QVERIFY(!Device::unarchive(handMadeRecording(ArchiveFault(fault)), &error));
        // Checking the reason matters because another fault could refuse the archive as well, and
        // the row would then pass without testing its own case.
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // What a file decodes into is bounded by its size: a record named a few times is read,
    // a record named over and over is refused before the list is read, while a real
    // reading of as many distinct records decodes in full.
    void boundsWhatAnArchiveExpandsInto()
    {
        QString error;
        // Repeated references are allowed in themselves: 1000 of them to one record give 1000
        // entries in the list.
        const std::shared_ptr<Device> few = Device::unarchive(repeatingRecording(1000), &error);
        QVERIFY2(few, qPrintable(error));
        QCOMPARE(few->RecordList.size(), 1000);

        const QByteArray hostile = repeatingRecording(200'000);
        // The size check shows that the file itself stays small, under 4 MiB, so the refusal is
        // about what it expands into and not about its length.
        QVERIFY(hostile.size() < 4 * 1024 * 1024);
        QVERIFY(!Device::unarchive(hostile, &error));
        QVERIFY2(error.contains(u"展开后超过"_s), qPrintable(error));

        std::shared_ptr<Device> real = DeviceClasses::create(QStringLiteral("KQ5"));
        // The temperatures cycle from 0.0 to 8.9, but the date moves on by a minute each time, so
        // no two records are equal. The count equals that of the refused archive, which shows that
        // the limit grows with the file and is not a fixed number of records.
        for (int i = 0; i < 200'000; ++i)
            real->RecordList.append(archiveSample(i, float(i % 90) / 10.0f));
        const std::shared_ptr<Device> restored = Device::unarchive(Device::archivedData(*real), &error);
        QVERIFY2(restored, qPrintable(error));
        QCOMPARE(restored->RecordList.size(), 200'000);
    }
};

// As the test class is declared in this .cpp file, its moc output has to be included after the
// class.
CORVANE_TEST_GUILESS_MAIN(tst_DeviceArchive)
#include "tst_devicearchive.moc"
