/*
 * Tests the statistics object as a value: its empty state, its alert check, its deep copy and its
 * archived form. One helper builds an object with distinct values, so that a swapped or forgotten
 * property shows up when two archives are compared field by field. The archive is tested first as
 * an in-memory object of ordered keys, then through a full pass to bytes and back. Properties
 * outside the archive are set too, so the tests can show that copying keeps them and archiving
 * drops them.
 */
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/archive/KeyedArchiver.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

// The minute sets the sample apart by date and must stay within 0 to 59, or the time is invalid.
// Humidity and SignBit are the same in each sample.
DeviceDataRecord sample(int minute, float temperature)
{
    DeviceDataRecord r;
    r.date = QDateTime(QDate(2024, 5, 1), QTime(10, minute), Qt::LocalTime);
    r.Temperature = temperature;
    r.Humidity = 50.0f;
    r.SignBit = 0;
    return r;
}

// A statistics object with every archived property set to a distinct value.
DeviceStatistics everythingSet()
{
    DeviceStatistics s;
    s.StartTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);
    s.StartRecordTime = QDateTime(QDate(2024, 5, 1), QTime(9, 10), Qt::LocalTime);
    s.StopRecordTime = QDateTime(QDate(2024, 5, 2), QTime(9, 10), Qt::LocalTime);
    s.Record1 = sample(1, 1.0f);
    s.RecordCount = 1440;
    s.MeanKineticTemp = 5.0f;
    s.MeanKineticHumi = 51.0f;
    s.ElapsedTime = 86400;
    // The no-value constant, 888.8, is stored like any other number, so the archive tests can
    // check that it passes through unchanged and does not become an absent value.
    s.MaxTemp = DeviceStatistics::kNoValue;
    s.MinTemp = -20.5f;
    s.AvgTemp = 4.3f;
    s.PreShadowData = 12;
    s.MaxHumi = 80.0f;
    s.MinHumi = 20.0f;
    s.AvgHumi = 45.5f;
    s.lastRecord = sample(2, 2.0f);
    s.tempAlarmRecord = sample(3, 3.0f);
    s.humiAlarmRecord = sample(4, 4.0f);
    qint64 n = 1;
    for (AlarmZone which : kAlarmZones) {
        // The view returned by zone() must refer to the members of s, since the assignments are
        // made through this local variable. If it held copies, s would stay empty.
        auto zone = s.zone(which);
        zone.State = n % 2;
        zone.StartTime = QDateTime(QDate(2024, 5, 1), QTime(11, int(n)), Qt::LocalTime);
        // With n running from 1 to 7 in the order of kAlarmZones, TH1 gets 600 s and count 1, TH2
        // 1200 s and count 2, and HL 4200 s and count 7. Later tests rely on these numbers.
        zone.Times = 600 * n;
        zone.Count = n;
        ++n;
    }
    s.TempNormal = 3600;
    s.HumiNormal = 7200;
    s.tagRecord1 = sample(5, 5.0f);
    s.tagRecord10 = sample(6, 6.0f);
    s.TagRecordList = DeviceDataRecordList{sample(7, 7.0f)};
    return s;
}

// Keeps the order in which the fields are stored, so that comparing two lists checks the order of
// the keys as well as their names.
QStringList keysOf(const ArchiveObject &object)
{
    QStringList keys;
    for (const auto &field : object.fields())
        keys << field.first;
    return keys;
}

} // namespace

class TestDeviceStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void newObjectIsEmpty();
    void isAnyAlert_data();
    void isAnyAlert();
    void copyIsDeep();
    void copyOfAbsentTagListIsEmpty();
    void archiveWritesThe45KeysInOrder();
    void archiveRoundTrip();
    void archiveReadsStartRecordTimeWithTrailingBlank();
    void archiveMissingKeysStayAbsent();
    void keyedArchiveRoundTrip();
};

void TestDeviceStatistics::newObjectIsEmpty()
{
    const DeviceStatistics s;
    QVERIFY(!s.config);
    QVERIFY(!s.StartTime && !s.RecordCount && !s.MaxTemp && !s.tempAlarmRecord && !s.TagRecordList);
    for (AlarmZone which : kAlarmZones) {
        const auto zone = s.zone(which);
        QVERIFY(!zone.State && !zone.StartTime && !zone.Times && !zone.Count);
    }
    QVERIFY(!s.isAnyAlert());
}

void TestDeviceStatistics::isAnyAlert_data()
{
    QTest::addColumn<QList<int>>("states"); // per zone, -1 absent
    QTest::addColumn<bool>("alert");
    QTest::newRow("all absent") << QList<int>{-1, -1, -1, -1, -1, -1, -1} << false;
    QTest::newRow("all zero") << QList<int>{0, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("HL alone") << QList<int>{0, 0, -1, -1, -1, -1, 1} << true;
    QTest::newRow("TH1 alone") << QList<int>{1, 0, 0, 0, 0, 0, 0} << true;
    // The check is for any value other than zero, not for exactly 1.
    QTest::newRow("any non-zero counts") << QList<int>{0, 0, 0, 2, 0, 0, 0} << true;
}

void TestDeviceStatistics::isAnyAlert()
{
    QFETCH(QList<int>, states);
    QFETCH(bool, alert);
    DeviceStatistics s;
    for (size_t i = 0; i < kAlarmZones.size(); ++i) {
        // The list follows the order of kAlarmZones. A -1 leaves the state absent, which must be
        // treated like zero and not as an alert.
        if (states[qsizetype(i)] >= 0)
            s.zone(kAlarmZones[i]).State = states[qsizetype(i)];
    }
    QCOMPARE(s.isAnyAlert(), alert);
}

void TestDeviceStatistics::copyIsDeep()
{
    DeviceStatistics source = everythingSet();
    // Set only on the source, to show that copying a record does not carry this flag over. The
    // archived fields of the two objects still compare equal.
    source.tempAlarmRecord->missingProbe = true;
    DeviceStatistics copy = source.copy();

    QCOMPARE(copy.toArchiveObject()->fields(), source.toArchiveObject()->fields());
    // These three are not archived, so comparing the archives above would not notice if copy()
    // left them out.
    QCOMPARE(copy.StartTime, source.StartTime);
    QCOMPARE(copy.PreShadowData, source.PreShadowData);
    QCOMPARE(copy.MeanKineticHumi, source.MeanKineticHumi);
    QVERIFY(copy.tagRecord1 && copy.tagRecord10 && !copy.tagRecord2);
    QCOMPARE(copy.TagRecordList->size(), 1);
    QVERIFY(!copy.tempAlarmRecord->missingProbe);

    // Each kind of nested record is changed in the copy: an alarm record, a tag record and a list
    // element. If any of them were shared, the source would show 99 as well.
    copy.tempAlarmRecord->Temperature = 99.0f;
    copy.tagRecord1->Temperature = 99.0f;
    (*copy.TagRecordList)[0].Temperature = 99.0f;
    copy.TH1Count = 1000;
    QCOMPARE(source.tempAlarmRecord->Temperature, 3.0f);
    QCOMPARE(source.tagRecord1->Temperature, 5.0f);
    QCOMPARE(source.TagRecordList->at(0).Temperature, 7.0f);
    QCOMPARE(source.TH1Count, std::optional<qint64>(1));
}

void TestDeviceStatistics::copyOfAbsentTagListIsEmpty()
{
    const DeviceStatistics copy = DeviceStatistics().copy();
    // An absent list comes back present but empty, so a copy no longer tells whether the source
    // had a list at all.
    QVERIFY(copy.TagRecordList);
    QVERIFY(copy.TagRecordList->isEmpty());
}

void TestDeviceStatistics::archiveWritesThe45KeysInOrder()
{
    const ArchiveObjectPtr object = everythingSet().toArchiveObject();
    QCOMPARE(object->className(), QStringLiteral("DeviceStatistics"));
    QStringList expected = {"StartRecordTime", "StopRecordTime", "Record1", "RecordCount", "MeanKineticTemp",
                            "ElapsedTime", "MaxTemp", "MinTemp", "AvgTemp", "MaxHumi", "MinHumi", "AvgHumi",
                            "lastRecord"};
    // The zone keys are built in the fixed order State, StartTime, Times, Count within each zone,
    // giving 7 * 4 = 28 keys.
    for (const char *zone : {"TH1", "TH2", "TH3", "TL1", "TL2", "HH", "HL"}) {
        for (const char *part : {"State", "StartTime", "Times", "Count"})
            expected << QString::fromLatin1(zone) + QString::fromLatin1(part);
    }
    expected << "TempNormal" << "HumiNormal" << "TempAlarmRecord" << "HumiAlarmRecord";
    // 13 leading keys, 28 zone keys and 4 trailing ones. This guards the expected list itself
    // before it is used for the comparison.
    QCOMPARE(expected.size(), 45);
    QCOMPARE(keysOf(*object), expected);

    // Every key is written even when its property is absent.
    QCOMPARE(keysOf(*DeviceStatistics().toArchiveObject()), expected);
    // An absent property is written as a null value under its key; the key is not left out.
    QVERIFY(DeviceStatistics().toArchiveObject()->get("TempAlarmRecord").isNull());

    QCOMPARE(object->get("MaxTemp"), ArchiveValue::fromReal32(888.8f));
    QCOMPARE(object->get("RecordCount"), ArchiveValue::fromInteger(1440));
    QCOMPARE(object->get("TempAlarmRecord").object()->className(), QStringLiteral("DeviceDataRecord"));
    // The nested record was built with sample(2, 2.0f), so this value shows that lastRecord was
    // not mixed up with Record1 or an alarm record.
    QCOMPARE(object->get("lastRecord").object()->get("Temperature"), ArchiveValue::fromReal32(2.0f));
}

void TestDeviceStatistics::archiveRoundTrip()
{
    const DeviceStatistics source = everythingSet();
    const DeviceStatistics back = DeviceStatistics::fromArchiveObject(*source.toArchiveObject());
    // Archiving the object that was read back compares all 45 keys at once. A property lost by
    // both writing and reading would go unnoticed, so a few members are also checked by value.
    QCOMPARE(back.toArchiveObject()->fields(), source.toArchiveObject()->fields());
    QCOMPARE(back.MaxTemp, std::optional<float>(888.8f));
    // HL is the seventh zone: 7 * 600 = 4200.
    QCOMPARE(back.HLTimes, std::optional<qint64>(4200));
    QCOMPARE(back.tempAlarmRecord->Temperature, 3.0f);
    // Not archived: absent after reading.
    QVERIFY(!back.config && !back.StartTime && !back.MeanKineticHumi && !back.PreShadowData);
    // The source had the first and tenth tag records set, so empty slots here mean that the
    // archive does not carry them.
    for (const auto *slot : back.tagRecordSlots())
        QVERIFY(!*slot);
    QVERIFY(!back.TagRecordList);
}

void TestDeviceStatistics::archiveReadsStartRecordTimeWithTrailingBlank()
{
    const QDateTime when(QDate(2023, 7, 8), QTime(6, 5, 4), Qt::LocalTime);
    ArchiveObject blank(QStringLiteral("DeviceStatistics"));
    // The blank at the end of the key is intended: reading has to accept this spelling when the
    // exact key is missing.
    blank.set("StartRecordTime ", ArchiveValue::fromDate(when));
    QCOMPARE(DeviceStatistics::fromArchiveObject(blank).StartRecordTime, std::optional<QDateTime>(when));

    // The exact key wins when both are present.
    const QDateTime exact = when.addSecs(60);
    blank.set("StartRecordTime", ArchiveValue::fromDate(exact));
    // The key with the blank was set first and is still there, a minute earlier, so the result
    // must not depend on the order of the keys.
    QCOMPARE(DeviceStatistics::fromArchiveObject(blank).StartRecordTime, std::optional<QDateTime>(exact));
}

void TestDeviceStatistics::archiveMissingKeysStayAbsent()
{
    ArchiveObjectPtr object = everythingSet().toArchiveObject();
    ArchiveObject partial(QStringLiteral("DeviceStatistics"));
    for (const auto &field : object->fields()) {
        // Leaves out one nested record and one plain number, while their neighbours stay in. A
        // missing key must clear only its own property and not shift or reject the others.
        if (field.first != QLatin1String("TempAlarmRecord") && field.first != QLatin1String("TH2Count"))
            partial.set(field.first, field.second);
    }
    const DeviceStatistics back = DeviceStatistics::fromArchiveObject(partial);
    QVERIFY(!back.tempAlarmRecord);
    QVERIFY(!back.TH2Count);
    QVERIFY(back.humiAlarmRecord);
    QCOMPARE(back.TH2Times, std::optional<qint64>(1200));
}

void TestDeviceStatistics::keyedArchiveRoundTrip()
{
    // This test is the only one that goes through the byte archive; the others call
    // toArchiveObject and fromArchiveObject directly and do without registration.
    DeviceStatistics::registerArchiveClass();
    const DeviceStatistics source = everythingSet();
    DeviceDataRecordList records = {*source.Record1, *source.lastRecord};
    // Gives the second record non-zero pause fields, so that the comparison at the end covers more
    // than default values.
    records[1].numberOfPauseBit = 3;
    records[1].PauseFlagBit = 1;

    ArchiveValue::Array list;
    for (const DeviceDataRecord &r : records)
        list.append(ArchiveValue::fromObject(r.toArchiveObject()));
    // The root is an array of two: the statistics object first, then the list of records. The
    // reading side below takes them by the same positions.
    const ArchiveValue tree = ArchiveValue::fromArray({ArchiveValue::fromObject(source.toArchiveObject()),
                                                      ArchiveValue::fromArray(list)});
    QString error;
    const QByteArray data = KeyedArchiver::archivedData(tree, &error);
    QVERIFY2(!data.isEmpty(), qPrintable(error));
    const auto back = KeyedUnarchiver::unarchive(data, &error);
    QVERIFY2(back, qPrintable(error));
    const ArchiveValue::Array *top = back->array();
    // Checked before the elements are used, since a failed QVERIFY leaves the test here and at(0)
    // on a shorter list would be out of range.
    QVERIFY(top && top->size() == 2);

    const DeviceStatistics stats = DeviceStatistics::fromArchiveObject(*top->at(0).object());
    QCOMPARE(stats.toArchiveObject()->fields(), source.toArchiveObject()->fields());
    const ArchiveValue::Array *recordValues = top->at(1).array();
    QVERIFY(recordValues && recordValues->size() == 2);
    const DeviceDataRecord second = DeviceDataRecord::fromArchiveObject(*recordValues->at(1).object());
    QCOMPARE(second.toArchiveObject()->fields(), records[1].toArchiveObject()->fields());

    // A file that names the first record time with a trailing blank is accepted.
    const ArchiveObjectPtr original = source.toArchiveObject();
    ArchiveObjectPtr renamed = ArchiveObject::create(QStringLiteral("DeviceStatistics"));
    // Copies all fields in order and changes a single key, so the object differs from a normal
    // archive only by the blank. Passing it through bytes shows that the blank survives in the
    // stored key.
    for (const auto &field : original->fields())
        renamed->set(field.first == QLatin1String("StartRecordTime") ? QStringLiteral("StartRecordTime ") : field.first,
                     field.second);
    const auto fromElsewhere =
        KeyedUnarchiver::unarchive(KeyedArchiver::archivedData(ArchiveValue::fromObject(renamed)), &error);
    QVERIFY2(fromElsewhere, qPrintable(error));
    QCOMPARE(DeviceStatistics::fromArchiveObject(*fromElsewhere->object()).StartRecordTime, source.StartRecordTime);
}

CORVANE_TEST_GUILESS_MAIN(TestDeviceStatistics)
#include "tst_devicestatistics.moc"
