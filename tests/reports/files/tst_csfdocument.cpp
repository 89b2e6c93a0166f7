/*
 * Checks the JSON document that QVCommonFileCreator builds from a Device, and the CSF file it
 * writes from that document. Tests prepare a reading, take its document through documentOf and
 * look into one part of it through section; the smaller ones call a single export method directly.
 * Tests that export a whole document or file first open a StoreTestProfile, because the export
 * also reads signatures and audit entries from LocalStore::shared(). Rows meant to appear in the
 * document therefore have to be saved before the export runs.
 */
#include "ReadingFixture.h"

#include "foundation/store/SignatureBinding.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using ReadingFixture::local;

namespace {

// Leaves digest unset. A test that wants the signature bound to a reading has to fill it in before
// saving, as documentOfAFullReading does for two of its three signatures.
DeviceLabel signature(const QString &logid, const QString &user, const QString &name, const QString &meaning,
                      const QDateTime &when)
{
    DeviceLabel s;
    s.logid = logid;
    s.username = user;
    s.name = name;
    s.label = meaning;
    s.createTime = when;
    return s;
}

// The fixed values matter to the log test: opttype 25 is the one it expects to come out as the
// action EXPORT_DATA, and the user and logid are compared too. A test that needs another operation
// overwrites opttype before saving. The imported flag is touched only when asked for, so other
// entries keep its default.
UserLog auditEntry(const QString &session, const QDateTime &when, const QString &detail, bool imported = false)
{
    UserLog e;
    e.loginid = session;
    e.createTime = when;
    e.detail = detail;
    e.username = QStringLiteral("qa");
    e.opttype = 25;
    e.type = 1;
    e.logid = QStringLiteral("log-golden");
    if (imported)
        e.imported = true;
    return e;
}

// Ends the whole test program when the export fails, with the exporter's own message. QVERIFY
// cannot be used here, since it leaves the function with a plain return and this one has to return
// an object.
QJsonObject documentOf(const Device &device)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(device, &error);
    if (!document)
        qFatal("no document: %s", qPrintable(error));
    return *document;
}

// A section that is missing or is no object comes back as an empty object. Comparisons with
// non-empty values then fail as they should, but a check that a key is absent would pass, so such
// checks need a positive one on the same section beside them.
QJsonObject section(const QJsonObject &document, const char *name)
{
    return document.value(QLatin1StringView(name)).toObject();
}

// "UTC +08:00" for the machine's offset at `when`, worked out here from the offset itself.
QString offsetText(const QDateTime &when)
{
    // offsetFromUtc counts seconds. The sign is split off before hours and minutes are taken, so
    // that both are padded as positive numbers: 28800 gives 480 minutes and "UTC +08:00", and
    // -12600 gives -210 minutes and "UTC -03:30".
    const int minutes = when.offsetFromUtc() / 60;
    return QStringLiteral("UTC %1%2:%3")
        .arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once for each row. initTestCase runs
// once, before the tests.
class tst_CsfDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Every key name, value and form of a full reading, against a document written by hand.
    void documentOfAFullReading()
    {
        StoreTestProfile profile;
        DeviceLabel older = signature(QStringLiteral("log-golden"), QStringLiteral("op"), QStringLiteral("Operator"),
                                      QStringLiteral("批准"), local(5, 1, 8, 45));
        DeviceLabel newer = signature(QStringLiteral("log-golden"), QStringLiteral("qa"), QStringLiteral("QA Manager"),
                                      QStringLiteral("审核"), local(5, 1, 9, 0));
        // Carries another logid and gets no digest, so the store also holds a signature that does
        // not belong to the exported reading while the document is compared.
        DeviceLabel otherSet = signature(QStringLiteral("log-other"), QStringLiteral("qa"), QStringLiteral("QA Manager"),
                                         QStringLiteral("审核"), local(5, 1, 9, 30));
        // Made here on the reading stored under its id.
        DeviceLog stored;
        stored.logid = QStringLiteral("log-golden");
        // The stored data, the digest and the exported document each come from their own call of
        // reading(), so the test relies on the fixture giving the same content each time.
        stored.data = Device::archivedData(*ReadingFixture::reading());
        QVERIFY(LocalStore::shared().save(stored));
        // The digest is made from both the reading's content and its logid, and is set before the
        // saves so that the stored rows carry it. Both signatures are on the same reading, hence
        // one value for the two.
        older.digest = newer.digest =
            SignatureBinding::ofReading(ReadingFingerprint::signedDigest(*ReadingFixture::reading()), stored.logid);
        QVERIFY(LocalStore::shared().save(older));
        QVERIFY(LocalStore::shared().save(newer));
        QVERIFY(LocalStore::shared().save(otherSet));

        QJsonObject document = documentOf(*ReadingFixture::reading());
        // take() checks a value and removes it in one step. The program version, the login id and
        // the log list belong to the running program, so they cannot stand in a fixed expected
        // file and are taken out before the comparison.
        QCOMPARE(document.take(QStringLiteral("AppVersion")).toString(), QStringLiteral(CORVANE_VERSION));
        QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
        QCOMPARE(parameter.take(QStringLiteral("loginid")).toString(), Constants::getInstance()->loginid());
        QCOMPARE(parameter.take(QStringLiteral("Logs")).toArray(), QJsonArray());
        // The object held in parameter is a copy, so the two takes above did not change the
        // document. Without putting it back, loginid and Logs would still be there and the
        // Parameter comparison would fail.
        document.insert(QStringLiteral("Parameter"), parameter);

        const QJsonObject expected = ReadingFixture::jsonFixture(QStringLiteral("expected-kq51h.json"));
        // Compared key by key so that a failure names the section that differs instead of only
        // saying that two large documents are unequal.
        for (const QString &key : expected.keys())
            QVERIFY2(document.value(key) == expected.value(key), qPrintable(key));
        // The loop visits the expected keys only, so an additional top-level key in the document
        // would pass it unseen. This comparison catches that.
        QCOMPARE(document.keys(), expected.keys());
    }

    // Only the entries written during this run, newest first; entries taken over from
    // imported files are not this run's.
    void logsAreThisRunsOwnEntries()
    {
        StoreTestProfile profile;
        const QString run = Constants::getInstance()->loginid();
        // Half a year apart, so that on a machine with daylight saving time the two entries have
        // different UTC offsets. An export that used the present offset for both would then fail
        // on one of them.
        const QDateTime winter = local(1, 15, 10, 0);
        const QDateTime summer = local(7, 15, 10, 0);
        UserLog first = auditEntry(run, winter, QStringLiteral("first"));
        UserLog second = auditEntry(run, summer, QStringLiteral("second"));
        // An operation number without a name: the entry still has to be exported, with its number
        // kept and an empty Action.
        second.opttype = 99;
        // This entry has a foreign login id but is not imported, and the next one has this run's
        // id but is imported. Each breaks a single condition, so dropping either filter brings the
        // count below from 2 to 3.
        UserLog earlierRun = auditEntry(QStringLiteral("an-earlier-run"), summer, QStringLiteral("earlier"));
        UserLog imported = auditEntry(run, summer, QStringLiteral("imported"), true);
        for (UserLog *e : {&first, &second, &earlierRun, &imported})
            QVERIFY(LocalStore::shared().save(*e));

        const QJsonArray logs = section(documentOf(*ReadingFixture::reading()), "Parameter").value(QStringLiteral("Logs")).toArray();
        QCOMPARE(logs.size(), 2);
        const QJsonObject newest = logs.at(0).toObject();
        QCOMPARE(newest.value(QStringLiteral("Details")).toString(), QStringLiteral("second"));
        // The time is written as local time without an offset, which is why the offset has to
        // stand beside it in TimeZone.
        QCOMPARE(newest.value(QStringLiteral("CreatedAt")).toString(), QStringLiteral("2024-07-15T10:00:00"));
        QCOMPARE(newest.value(QStringLiteral("TimeZone")).toString(), offsetText(summer));
        QCOMPARE(newest.value(QStringLiteral("Action")).toString(), QString()); // no such operation
        QCOMPARE(newest.value(QStringLiteral("opttype")).toInt(), 99);
        const QJsonObject oldest = logs.at(1).toObject();
        QCOMPARE(oldest.value(QStringLiteral("TimeZone")).toString(), offsetText(winter));
        QCOMPARE(oldest.value(QStringLiteral("Action")).toString(), QStringLiteral("EXPORT_DATA"));
        QCOMPARE(oldest.value(QStringLiteral("type")).toInt(), 1);
        QCOMPARE(oldest.value(QStringLiteral("loginid")).toString(), run);
        QCOMPARE(oldest.value(QStringLiteral("logid")).toString(), QStringLiteral("log-golden"));
        QCOMPARE(oldest.value(QStringLiteral("Username")).toString(), QStringLiteral("qa"));
    }

    void readingWithoutRecordsOrSignatures_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("no records") << 0;
        QTest::newRow("one record") << 1;
    }
    // Uses a bare logger with nothing configured. Apart from the record list both rows expect the
    // same document, so one record must not start to produce statistics that need a span of time.
    void readingWithoutRecordsOrSignatures()
    {
        QFETCH(int, records);
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ5"));
        // The temperature is 0.0 and the humidity is absent, which tells a measured zero from a
        // missing value.
        if (records)
            device->RecordList.append(ReadingFixture::record(local(5, 1, 8, 0), 0.0f, std::nullopt, 0, 0, 0, 0));
        const QJsonObject document = documentOf(*device);
        const QJsonArray written = document.value(QStringLiteral("Records")).toArray();
        QCOMPARE(written.size(), records);
        if (records) {
            // Record numbers start at 1, not at the array index 0.
            QCOMPARE(written.at(0).toObject().value(QStringLiteral("Id")).toInt(), 1);
            QCOMPARE(written.at(0).toObject().value(QStringLiteral("P1")).toDouble(), 0.0); // 0 is a value
        }
        const QJsonObject statistics = section(document, "Statistics");
        // Holds for the row with one record as well: a single point in time has no duration to
        // show.
        QCOMPARE(statistics.value(QStringLiteral("ElapsedTimeDesc")).toString(), QStringLiteral("N/A"));
        QCOMPARE(statistics.value(QStringLiteral("MarkRecords")).toArray(), QJsonArray());
        QCOMPARE(statistics.value(QStringLiteral("MKT")).toDouble(), 0.0);
        QVERIFY(!statistics.contains(QStringLiteral("Id")));
        const QJsonObject parameter = section(document, "Parameter");
        QCOMPARE(parameter.value(QStringLiteral("Signs")).toArray(), QJsonArray());
        // Groups without any value are written in full, switched off.
        QCOMPARE(parameter.value(QStringLiteral("UpperLimitTemp")).toArray(), (QJsonArray{300, 300, 300}));
        // Upper limits have three positions and lower limits two, and the delays follow the same
        // counts.
        QCOMPARE(parameter.value(QStringLiteral("AlarmDelayLowerTemp")).toArray(), (QJsonArray{0, 0}));
        QCOMPARE(statistics.value(QStringLiteral("AlarmStatusUpTemp")).toArray(), (QJsonArray{0, 0, 0}));
        // Unlike the limits, these two have no filler value when nothing is set: the key itself is
        // left out.
        QVERIFY(!parameter.contains(QStringLiteral("AlarmModeHumi")));
        QVERIFY(!parameter.contains(QStringLiteral("logid")));
        // An unset firmware version is still written, as the number 0 and the text "V0.0".
        QCOMPARE(section(document, "Device").value(QStringLiteral("FirmwareVersion")).toInt(), 0);
        QCOMPARE(section(document, "Device").value(QStringLiteral("FirmwareVersionDesc")).toString(), QStringLiteral("V0.0"));
    }

    // A limit that is not set is written switched off for its logger, so that the reader,
    // which takes limits by position, keeps every later limit in its own zone.
    void limitPositionsAreKept_data()
    {
        QTest::addColumn<QString>("className");
        // The values streamed into a row must have the column's exact type, hence 0u for quint32
        // here and qint64(...) in other tables. Plain string literals are accepted for QString
        // columns.
        QTest::addColumn<quint32>("protolVer");
        QTest::addColumn<QJsonArray>("upper");
        QTest::addColumn<QJsonArray>("lower");
        // The off value depends on the logger: 300 for this class at protolVer 0, 400 for the same
        // class at protolVer 2, and 400 for MirEx6PT even at 0. Lower limits use the same number
        // with a minus sign.
        QTest::newRow("generation 0") << "KQ5" << 0u << QJsonArray{30.0, 300, 40.0} << QJsonArray{-300, -10.0};
        QTest::newRow("generation 2") << "KQ5" << 2u << QJsonArray{30.0, 400, 40.0} << QJsonArray{-400, -10.0};
        QTest::newRow("model off at 400") << "MirEx6PT" << 0u << QJsonArray{30.0, 400, 40.0} << QJsonArray{-400, -10.0};
    }
    void limitPositionsAreKept()
    {
        QFETCH(QString, className);
        QFETCH(quint32, protolVer);
        QFETCH(QJsonArray, upper);
        QFETCH(QJsonArray, lower);
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = DeviceClasses::create(className);
        device->config->protolVer = protolVer;
        // Sets the first and third upper limits and the second lower one, leaving gaps on purpose.
        // With 300 as the off value the arrays are 30, 300, 40 and -300, -10. Were the gap
        // dropped, 40 would move to the second place.
        device->config->TempAlarmHigh1 = 30.0;
        device->config->TempAlarmHigh3 = 40.0;
        device->config->TempAlarmLow2 = -10.0;
        // The delay belongs to the second upper limit, which is itself unset. It must still land
        // in the second place, giving 0, 600, 0.
        device->config->TempAlarmHighDelay2 = 600;
        device->config->TL3Type = 1;
        const QJsonObject parameter = section(documentOf(*device), "Parameter");
        QCOMPARE(parameter.value(QStringLiteral("UpperLimitTemp")).toArray(), upper);
        QCOMPARE(parameter.value(QStringLiteral("LowerLimitTemp")).toArray(), lower);
        QCOMPARE(parameter.value(QStringLiteral("AlarmDelayUpperTemp")).toArray(), (QJsonArray{0, 600, 0}));
        // The type list has three places although the lower limits have two, so TL3Type comes out
        // in the third.
        QCOMPARE(parameter.value(QStringLiteral("AlarmTypeLowerTemp")).toArray(), (QJsonArray{0, 0, 1}));
        // No humidity limit is set, so both are off. The expected off values are borrowed from the
        // gaps in the temperature arrays of the same row.
        QCOMPARE(parameter.value(QStringLiteral("UpperLimitHumi")).toArray(), QJsonArray{upper.at(1)});
        QCOMPARE(parameter.value(QStringLiteral("LowerLimitHumi")).toArray(), QJsonArray{lower.at(0)});
    }

    // An invalid QVariant in a column means that the field stays unset in the configuration or,
    // for alarmModeHumi, that the key must be absent from the document.
    void derivedParameterValues_data()
    {
        QTest::addColumn<QVariant>("timeZone");
        QTest::addColumn<QString>("zoneText");
        QTest::addColumn<QVariant>("humiHigh");
        QTest::addColumn<QVariant>("humiType");
        QTest::addColumn<QVariant>("alarmModeHumi");
        // A humidity limit without a type gives mode 1. A given type is written as it is, as the
        // next rows show: 2 together with a limit, and 0 without one. With neither, the key is
        // absent.
        QTest::newRow("east, limit without type") << QVariant(8) << "UTC +08:00" << QVariant(70.0) << QVariant() << QVariant(1);
        QTest::newRow("+12, type given") << QVariant(12) << "UTC +12:00" << QVariant(70.0) << QVariant(2) << QVariant(2);
        // Zones past 12 are counted from the other side: 13 - 24 = -11. At 24 the difference is 0
        // but the minus sign stays, so the text is "UTC -00:00" and differs from the "+00:00" of
        // an unset zone.
        QTest::newRow("13 is -11") << QVariant(13) << "UTC -11:00" << QVariant() << QVariant(0) << QVariant(0);
        QTest::newRow("24") << QVariant(24) << "UTC -00:00" << QVariant() << QVariant() << QVariant();
        QTest::newRow("no zone") << QVariant() << "UTC +00:00" << QVariant() << QVariant() << QVariant();
    }
    void derivedParameterValues()
    {
        QFETCH(QVariant, timeZone);
        QFETCH(QString, zoneText);
        QFETCH(QVariant, humiHigh);
        QFETCH(QVariant, humiType);
        QFETCH(QVariant, alarmModeHumi);
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ51H"));
        if (timeZone.isValid())
            device->config->TimeZone = timeZone.toLongLong();
        if (humiHigh.isValid())
            device->config->HumiAlarmHigh = humiHigh.toDouble();
        if (humiType.isValid())
            device->config->HumiAlarmType = humiType.toLongLong();
        const QJsonObject parameter = section(documentOf(*device), "Parameter");
        QCOMPARE(parameter.value(QStringLiteral("TimeZoneDesc")).toString(), zoneText);
        // Presence is checked separately because toInt() gives 0 for a missing key, which would
        // look the same as the mode 0 expected in one row.
        QCOMPARE(parameter.contains(QStringLiteral("AlarmModeHumi")), alarmModeHumi.isValid());
        if (alarmModeHumi.isValid())
            QCOMPARE(parameter.value(QStringLiteral("AlarmModeHumi")).toInt(), alarmModeHumi.toInt());
    }

    void modelAnswers_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("sensorType");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("protocolMode");
        QTest::addColumn<int>("collectionType");
        QTest::addColumn<int>("workMode");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("unitText");
        QTest::newRow("USB, no humidity") << "KQ5" << qint64(19) << 12293 << 0 << 1 << 2 << qint64(1) << "℉";
        QTest::newRow("serial") << "KQ4" << qint64(19) << 40 << 1 << 1 << 2 << qint64(19) << "℉";
        QTest::newRow("serial, Celsius") << "HDQ6" << qint64(19) << 62 << 1 << 0 << 2 << qint64(49) << "℃";
        // This row and the next use the same class and differ in sensorType alone: 21 gives
        // CollectionType 3 and 19 gives 0. The answer therefore depends on the configuration as
        // well as on the class.
        QTest::newRow("second temperature") << "HDQ6GPro" << qint64(21) << 0 << 0 << 3 << 2 << qint64(0) << "℃";
        QTest::newRow("humidity slot as humidity") << "HDQ6GPro" << qint64(19) << 0 << 0 << 0 << 2 << qint64(0) << "℃";
        // The one row with DeviceWorkMode 1. Model 0 is what a class without a code is written
        // with.
        QTest::newRow("single use, no code") << "MirEx1Fresh" << qint64(19) << 0 << 0 << 1 << 1 << qint64(0) << "℃";
        // A unit number that has no text, here 7, gives an empty description and does not stop the
        // export.
        QTest::newRow("two classes, one code") << "HDQ8" << qint64(19) << 80 << 1 << 0 << 2 << qint64(7) << "";
    }
    void modelAnswers()
    {
        QFETCH(QString, className);
        QFETCH(qint64, sensorType);
        QFETCH(int, model);
        QFETCH(int, protocolMode);
        QFETCH(int, collectionType);
        QFETCH(int, workMode);
        QFETCH(qint64, units);
        QFETCH(QString, unitText);
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = DeviceClasses::create(className);
        device->config->sensorType = sensorType;
        device->config->TempUnits = units;
        const QJsonObject document = documentOf(*device);
        const QJsonObject info = section(document, "Device");
        QCOMPARE(info.value(QStringLiteral("Model")).toInt(), model);
        // Name and capacity are expected as the device object itself reports them, so this checks
        // that they are passed on, not that they are right for the class.
        QCOMPARE(info.value(QStringLiteral("ModelDesc")).toString(), device->deviceName().value_or(QString()));
        QCOMPARE(info.value(QStringLiteral("DeviceProtocolMode")).toInt(), protocolMode);
        QCOMPARE(info.value(QStringLiteral("CollectionType")).toInt(), collectionType);
        QCOMPARE(info.value(QStringLiteral("DeviceWorkMode")).toInt(), workMode);
        QCOMPARE(info.value(QStringLiteral("DeviceCapacityMax")).toInt(), device->deviceCapaticy());
        QCOMPARE(section(document, "Parameter").value(QStringLiteral("TempUnitDesc")).toString(), unitText);
    }

    void firmwareVersion_data()
    {
        QTest::addColumn<double>("firmware");
        QTest::addColumn<int>("timesTen");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.3") << 1.3 << 13 << "V1.3";
        QTest::newRow("2.7") << 2.7 << 27 << "V2.7";
        // Ten times this value is 12.999999, so dropping the fraction would give 12. The number
        // has to be rounded.
        QTest::newRow("just below 1.3") << 1.2999999 << 13 << "V1.3";
        // Number and text are not made from each other: 0.05 gives the number 0 but the text
        // "V0.1".
        QTest::newRow("0.05") << 0.05 << 0 << "V0.1";
    }
    void firmwareVersion()
    {
        QFETCH(double, firmware);
        QFETCH(int, timesTen);
        QFETCH(QString, text);
        Device device;
        device.config->FirmwareVer = firmware;
        // Asks for the device part alone, which is why no StoreTestProfile is needed.
        const QJsonObject info = QVCommonFileCreator().exportDeviceInfoWithDevice(device);
        QCOMPARE(info.value(QStringLiteral("FirmwareVersion")).toInt(), timesTen);
        QCOMPARE(info.value(QStringLiteral("FirmwareVersionDesc")).toString(), text);
    }

    void elapsedTime_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        // 93784 seconds are 86400 + 7200 + 180 + 4, that is 1 day, 2 hours, 3 minutes and 4
        // seconds. When the end lies before the start, each part carries the minus sign.
        QTest::newRow("1D 2H 3M 4S") << qint64(93784000) << "1D 2H 3M 4S";
        QTest::newRow("fraction dropped") << qint64(59999) << "0D 0H 0M 59S";
        QTest::newRow("backwards") << qint64(-93784000) << "-1D -2H -3M -4S";
    }
    void elapsedTime()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        const QDateTime start = local(5, 1, 8, 0);
        QCOMPARE(QVCommonFileCreator().formatTime2(start, start.addMSecs(milliseconds)), text);
    }

    void recordObjects_data()
    {
        QTest::addColumn<QVariant>("temperature");
        QTest::addColumn<QVariant>("humidity");
        QTest::addColumn<QJsonValue>("p1");
        QTest::addColumn<QJsonValue>("p2");
        // -1000 stands for a value the record does not have, which keeps it apart from a measured
        // 0 in the next row.
        QTest::newRow("no values") << QVariant() << QVariant() << QJsonValue(-1000) << QJsonValue(-1000);
        QTest::newRow("zero is a value") << QVariant(0.0f) << QVariant(0.0f) << QJsonValue(0) << QJsonValue(0);
        // The float 25.3f widened to double is about 25.299999, which would not equal 25.3. The
        // export has to write the shortest decimal that stands for the float.
        QTest::newRow("shortest decimal") << QVariant(25.3f) << QVariant(-0.1f) << QJsonValue(25.3) << QJsonValue(-0.1);
        // Both numbers are written as they stand and are not replaced by the -1000 of an absent
        // value.
        QTest::newRow("the marker stays") << QVariant(-100.0f) << QVariant(400.0f) << QJsonValue(-100) << QJsonValue(400);
    }
    void recordObjects()
    {
        QFETCH(QVariant, temperature);
        QFETCH(QVariant, humidity);
        QFETCH(QJsonValue, p1);
        QFETCH(QJsonValue, p2);
        DeviceDataRecord record;
        if (temperature.isValid())
            record.Temperature = temperature.toFloat();
        if (humidity.isValid())
            record.Humidity = humidity.toFloat();
        const QJsonObject object = QVCommonFileCreator().exportRecordWithRecord(record);
        QCOMPARE(object.value(QStringLiteral("P1")), p1);
        QCOMPARE(object.value(QStringLiteral("P2")), p2);
        // Absent flags and times are left out, and the array writer numbers the records.
        QCOMPARE(object.keys(), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    }

    void fileIsWrittenWholeOrNotAtAll()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reading.csf"));
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        QString error;
        QVERIFY2(QVCommonFileCreator().exportCommonFile(path, *device, &error), qPrintable(error));
        const std::optional<QJsonValue> decoded = QVCommonFileCreator::decodeCSFFile(path, &error);
        QVERIFY2(decoded, qPrintable(error));
        // The written file is decoded again and its records are compared with those of a document
        // built directly, so encoding and decoding must lose nothing from them.
        QCOMPARE(decoded->toObject().value(QStringLiteral("Records")),
                 documentOf(*device).value(QStringLiteral("Records")));

        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        // Closed because the same QFile is opened again below, and open() fails on a file that is
        // already open. The second reading then shows what is on disk after the failed export.
        earlier.close();
        // The store cannot be read: no file, and the earlier one stays as it was.
        LocalStore::shared().close();
        QVERIFY(!QVCommonFileCreator().exportCommonFile(path, *device, &error));
        // The message must speak of failing to read signatures and audit entries, which shows that
        // the export failed at the store and not at the destination.
        QVERIFY2(error.contains(QStringLiteral("读取签名和审计记录失败")), qPrintable(error));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), before);
        // Hidden files are listed too, so a temporary file left behind by the failed export would
        // be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("reading.csf")});
    }

    // A reading this program could not import again (a text beyond what the reader takes,
    // which only a hand-made archive brings) is not written: no file looks like an export
    // that will not come back.
    void writesNothingItsReaderWouldRefuse()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reading.csf"));
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        // One character past the bound. The letter takes one byte in UTF-8, so with the bound of
        // 4096 named in the message the text has 4097 bytes.
        device->config->TravelDesc = QString(int(CsfLimits().maxStringBytes) + 1, u'd');
        QString error;
        QVERIFY(!QVCommonFileCreator().exportCommonFile(path, *device, &error));
        QVERIFY2(error.contains(QStringLiteral("4096字节")), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    void unwritableDestinationFails()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        QString error;
        // The destination is an existing directory, so it cannot be written as a file, and the
        // message has to name it. The second case has a missing parent folder, which the export
        // must not create on the way.
        QVERIFY(!QVCommonFileCreator().exportCommonFile(dir.path(), *ReadingFixture::reading(), &error));
        QVERIFY2(error.contains(dir.path()), qPrintable(error));
        const QString missing = dir.filePath(QStringLiteral("missing/reading.csf"));
        QVERIFY(!QVCommonFileCreator().exportCommonFile(missing, *ReadingFixture::reading(), &error));
        QVERIFY(!QFile::exists(missing));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it.
CORVANE_TEST_GUILESS_MAIN(tst_CsfDocument)
#include "tst_csfdocument.moc"
