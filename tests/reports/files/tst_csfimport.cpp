/*
 * Checks the import of CSF documents: a JSON document goes through
 * QVCommonFileCreator::convertToModelWithDictionary, and the tests compare the resulting Device,
 * and the signatures and audit entries left in LocalStore, with what the document says. Many cases
 * take the golden.json fixture, swap members in it with withMember and hand the result to import;
 * the round-trip cases build a Device and export it first. LocalStore is shared by the whole
 * process, so each test that imports sets up a StoreTestProfile before its first import, and
 * signatures() and auditEntries() then read back what was stored.
 */
#include "ReadingFixture.h"

#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/ClaimedDataSet.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/ZoneScope.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using ReadingFixture::local;

namespace {

// Builds a new creator for each call, so limits set on another creator have no effect here. A null
// result means nothing was imported; the reason, where there is one, is in error.
std::shared_ptr<Device> import(const QJsonObject &document, QString *error)
{
    return QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), error);
}

// The object comes back by value, so a test may change its copy without affecting the copies other
// tests hold.
QJsonObject importGoldenDocument()
{
    return ReadingFixture::jsonFixture(QStringLiteral("golden.json"));
}

// Sets one member at a dotted path and returns the changed copy. For "Parameter.Interval" the head
// is "Parameter": its object is taken out, the call repeats on it with "Interval", and the result
// is put back under "Parameter". A head that is missing or no object starts as an empty object, so
// its former value is replaced. An undefined value removes the member, as QJsonObject::insert
// does. A key that itself holds a dot cannot be reached.
QJsonObject withMember(QJsonObject object, const QString &path, const QJsonValue &value)
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        object.insert(path, value);
        return object;
    }
    const QString head = path.left(dot);
    object.insert(head, withMember(object.value(head).toObject(), path.mid(dot + 1), value));
    return object;
}

// Stops the whole test program when the export fails, since a helper that returns a document has
// no way to fail just the running test. The dereference at the end is therefore reached only with
// a document.
QJsonObject exported(const Device &device)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(device, &error);
    if (!document)
        qFatal("no document: %s", qPrintable(error));
    return *document;
}

// Sorted by creation time, oldest first, because tests that expect several entries address them by
// position. The list holds the program's own entries as well as imported ones.
QList<UserLog> auditEntries()
{
    return LocalStore::shared().findAll<UserLog>(StoreQuery().orderBy(QStringLiteral("createTime"))).value;
}

// No order is asked for, so the tests look at the count, or at the first signature once they know
// there is exactly one.
QList<DeviceLabel> signatures()
{
    return LocalStore::shared().findAll<DeviceLabel>().value;
}

// The code 18 and the action "LOGIN" disagree on purpose of the checks: an import that goes by the
// code stores 18, as auditEntryTimes expects, and one that goes by the action stores 7, as
// otherPlatformActions expects. An undefined zone leaves "TimeZone" out, which is a different case
// from an empty text.
QJsonObject auditObject(const QString &createdAt, const QJsonValue &zone)
{
    QJsonObject entry{{QStringLiteral("CreatedAt"), createdAt},
                      {QStringLiteral("Details"), QStringLiteral("detail")},
                      {QStringLiteral("Username"), QStringLiteral("qa")},
                      {QStringLiteral("loginid"), QStringLiteral("session-1")},
                      {QStringLiteral("opttype"), 18},
                      {QStringLiteral("type"), 1},
                      {QStringLiteral("Action"), QStringLiteral("LOGIN")}};
    if (!zone.isUndefined())
        entry.insert(QStringLiteral("TimeZone"), zone);
    return entry;
}

} // namespace

// Qt Test runs initTestCase once, then the other private slots in the order they are declared. A
// slot whose name ends in _data is not a test itself: it fills the table for the test of the same
// name, which then runs once for each row.
class tst_CsfImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Takes the one stored CSF file through decoding and conversion and checks the outcome from
    // the outside in: the device, its parameters, its statistics, its records and marks, and last
    // what the import wrote to the store.
    void goldenFileImports()
    {
        StoreTestProfile profile;
        QString error;
        const std::optional<QJsonValue> decoded =
            QVCommonFileCreator::decodeCSFFile(TestSupport::testDataPath(QStringLiteral("data/files/golden.csf")), &error);
        // QVERIFY2 returns from the test when it fails, so everything after it may rely on a
        // decoded document, and the decoder's own reason appears in the test output.
        QVERIFY2(decoded, qPrintable(error));
        const std::shared_ptr<Device> device = QVCommonFileCreator().convertToModelWithDictionary(decoded, &error);
        QVERIFY2(device, qPrintable(error));
        QCOMPARE(device->className(), QStringLiteral("KQ5"));
        // Nothing is stored here under the id it names: it takes one of its own.
        QCOMPARE(device->logid, ClaimedDataSet::idOfItsOwn(device->signatureBinding));
        // The binding is worked out a second time from the finished device, with the times as
        // written and the signatures the file carried. The import has to use the same inputs, or
        // the two values, and the id derived from the binding, would part.
        QCOMPARE(device->signatureBinding,
                 ClaimedDataSet::fileBinding(*device, ReadingFingerprint::Times::AsWritten,
                                             DataSetEntries::carriedSignatures(*device)));
        QCOMPARE(device->loginid, QStringLiteral("session-golden"));

        const DeviceConfig &c = *device->config;
        QCOMPARE(c.StopMode, 2); // "StopModeSetByButton" decides over "ButtonStopAllow"
        QCOMPARE(c.FirmwareVer, 1.3);
        QCOMPARE(c.FirmwareVerDesc, QStringLiteral("V1.3"));
        QCOMPARE(c.protolVerNum, 40);
        QCOMPARE(c.Serial, QStringLiteral("EF12345678"));
        QCOMPARE(c.Power, 80);
        QCOMPARE(c.deviceTime, local(5, 2, 9, 15, 30));
        QCOMPARE(c.ConfigureTime, local(4, 30, 17, 5));
        QCOMPARE(c.timingSettings, local(4, 30, 17, 0));
        QCOMPARE(c.StartTime, local(5, 1, 8, 0));
        QCOMPARE(c.TempAlarmHigh1, 8.0);
        QCOMPARE(c.TempAlarmHigh2, 400.0);
        QCOMPARE(c.TempAlarmHigh3, 25.3);
        QCOMPARE(c.TempAlarmLow2, -400.0);
        // 400 and -400 stand for a limit that is switched off, so they must be kept as figures and
        // still count as not in use. The 25.3 of the third upper limit is the counterexample, a
        // limit that is in use.
        QVERIFY(!c.isLimitInUse(c.TempAlarmHigh2) && !c.isLimitInUse(c.TempAlarmLow2));
        QVERIFY(c.isLimitInUse(c.TempAlarmHigh3));
        QCOMPARE(c.HumiAlarmHigh, 70.0);
        QCOMPARE(c.CalibrationHumi, -1.5);
        QCOMPARE(c.TH3Type, 1);
        QCOMPARE(c.TL3Type, 0);
        QCOMPARE(c.TempAlarmHighDelay3, 1800);
        QCOMPARE(c.HumiAlarmType, 1);
        QCOMPARE(c.TimeZone, 8);
        QCOMPARE(c.deviceName, QStringLiteral("Truck 7"));
        QCOMPARE(c.Password, QStringLiteral("123456"));
        QCOMPARE(c.TravelNum, QStringLiteral("T-4711"));
        QCOMPARE(c.customizedProductModel, QString());
        QCOMPARE(c.deviceProperties, 1);
        QVERIFY(!c.sensor && !c.mode); // not in the document

        const DeviceStatistics &s = *device->statistics;
        QCOMPARE(s.config, device->config);
        QCOMPARE(s.RecordCount, 3);
        QCOMPARE(s.StartRecordTime, local(5, 1, 8, 0));
        QCOMPARE(s.StopRecordTime, local(5, 1, 8, 20));
        // The expected figures are float literals because 9.1 as a double is a different number: a
        // value held as float and compared exactly with the double would not match.
        QCOMPARE(s.MaxTemp, 9.1f);
        QCOMPARE(s.AvgHumi, 55.1f);
        QVERIFY(!s.MeanKineticTemp); // computed again when needed
        // The alarm is dated 08:10, the time of the second record, whose 9.1 lies above the first
        // upper limit of 8.0.
        QCOMPARE(s.tempAlarmRecord->date, local(5, 1, 8, 10));
        // A humidity alarm record without a date is not the same as no record. Code that reads the
        // date has to check for both.
        QVERIFY(s.humiAlarmRecord && !s.humiAlarmRecord->date);
        QCOMPARE(s.TH1State, 1);
        QCOMPARE(s.TH1Times, 600);
        QCOMPARE(s.TH3Count, 0);
        QCOMPARE(s.HLState, 0);
        QVERIFY(s.isAnyAlert());
        // Groups the file writes in full although no zone of them is in use.
        QCOMPARE(c.HumiAlarmLow, -400.0);
        QCOMPARE(c.HLType, 0);
        QCOMPARE(c.HumiAlarmLowDelay, 0);
        QCOMPARE(s.TL2State, 0);
        QCOMPARE(s.TL2Times, 0);
        QCOMPARE(s.HLCount, 0);

        QCOMPARE(device->RecordList.size(), 3);
        const DeviceDataRecord &second = device->RecordList.at(1);
        QCOMPARE(second.date, local(5, 1, 8, 10));
        QCOMPARE(second.Temperature, 9.1f);
        QCOMPARE(second.Humidity, -1000.0f); // the mark of a missing value
        QCOMPARE(second.SignBit, 1);
        QCOMPARE(second.shakeSymbolBit, 1);
        QCOMPARE(device->RecordList.at(2).StopBit, 1);
        QCOMPARE(device->TagRecordList.size(), 1);
        QCOMPARE(device->TagRecordList.at(0).date, local(5, 1, 8, 10));
        // The marks can be reached from the device and from its statistics, and the import has to
        // fill both.
        QCOMPARE(s.TagRecordList->size(), 1);

        const QList<DeviceLabel> labels = signatures();
        QCOMPARE(labels.size(), 1);
        // The signature is tied to the id the reading took, so it can be found from the imported
        // device.
        QCOMPARE(labels.at(0).logid, *device->logid);
        QCOMPARE(labels.at(0).name, QStringLiteral("QA Manager"));
        QCOMPARE(labels.at(0).label, QStringLiteral("审核"));
        QCOMPARE(labels.at(0).createTime, local(5, 1, 9, 0));
        QCOMPARE(labels.at(0).imported, true);
        const QList<UserLog> entries = auditEntries();
        QCOMPARE(entries.size(), 1);
        // QDateTime compares instants, so this holds in whatever zone the store hands the time
        // back.
        QCOMPARE(entries.at(0).createTime, QDateTime(QDate(2024, 5, 1), QTime(0, 30), Qt::UTC));
        QCOMPARE(entries.at(0).loginid, QStringLiteral("session-golden"));
        // The data set its data settled on, not the one the file names (stored nowhere here).
        QCOMPARE(entries.at(0).logid, *device->logid);
        QCOMPARE(entries.at(0).opttype, qint16(25));
        QCOMPARE(entries.at(0).type, qint16(1));
        QCOMPARE(entries.at(0).detail, QStringLiteral("KQ- 5导出数据"));
        QCOMPARE(entries.at(0).imported, true);
    }

    // A row has one of three outcomes: a class name and no error, an error and no class, or
    // neither. An empty class name means that no device is expected.
    void modelCodeChoosesTheClass_data()
    {
        QTest::addColumn<QJsonValue>("document");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("error");
        const QString unrecognised = QStringLiteral("未识别当前导入设备型号");
        // Replaces the whole "Device" section, so nothing the golden document says about its
        // device can help a row along.
        const auto device = [](const QJsonObject &info) {
            return QJsonValue(withMember(importGoldenDocument(), QStringLiteral("Device"), info));
        };
        // A null name leaves "ModelDesc" out, while an empty name that is not null would be
        // written as an empty text. The default argument is a null QString, which is how "0
        // without a name" gets a section with the code alone.
        const auto model = [&](const QJsonValue &code, const QString &name = QString()) {
            QJsonObject info{{QStringLiteral("Model"), code}};
            if (!name.isNull())
                info.insert(QStringLiteral("ModelDesc"), name);
            return device(info);
        };
        // Code 19 belongs to more than one class. Without a name the first one is taken, and in
        // the next row the name "DA-19N" picks the other.
        QTest::newRow("19, first of two") << model(19) << "KQ19" << "";
        QTest::newRow("19, named") << model(19, QStringLiteral("DA-19N")) << "KQ19N" << "";
        QTest::newRow("80, named") << model(80, QStringLiteral("HDQ-8")) << "HDQ8" << "";
        // A code written as text is accepted when the text holds a number.
        QTest::newRow("code as text") << model(QStringLiteral("4116")) << "SunVik20" << "";
        // Code 0 does not settle the class by itself: here the name decides, and the rows further
        // down show that an unknown or missing name is refused.
        QTest::newRow("0 with a model name") << model(0, QStringLiteral("HDQ-6 Pro")) << "HDQ6GPro" << "";
        QTest::newRow("0, MirEx 8F") << model(0, QStringLiteral("MirEx 8F")) << "Mirex8Device" << "";
        // Here the name comes with "ProductProperty" and "CustomModellDesc", and a class is found
        // for it. The row "0, unknown name" has neither member and is refused.
        QJsonObject customised{{QStringLiteral("Model"), 0},
                               {QStringLiteral("ModelDesc"), QStringLiteral("ACME Fresh")},
                               {QStringLiteral("ProductProperty"), 2},
                               {QStringLiteral("CustomModellDesc"), QStringLiteral("ACME Fresh")}};
        QTest::newRow("0, customised name") << device(customised) << "MirEx1Fresh" << "";
        QTest::newRow("0, unknown name") << model(0, QStringLiteral("Nothing")) << "" << unrecognised;
        QTest::newRow("0 without a name") << model(0) << "" << unrecognised;
        QTest::newRow("unknown code") << model(99999) << "" << unrecognised;
        QTest::newRow("no model") << device(QJsonObject{}) << "" << unrecognised;
        // From here on the kind is wrong at one level after another: the code, the section, the
        // document, and finally no document at all. Each gives the same refusal as a missing
        // model.
        QTest::newRow("model is an object") << model(QJsonObject{}) << "" << unrecognised;
        QTest::newRow("device is text") << QJsonValue(withMember(importGoldenDocument(), QStringLiteral("Device"), QStringLiteral("x")))
                                       << "" << unrecognised;
        QTest::newRow("document is an array") << QJsonValue(QJsonArray{importGoldenDocument()}) << "" << unrecognised;
        QTest::newRow("no document") << QJsonValue(QJsonValue::Undefined) << "" << unrecognised;
        // A model of the format this program has no class for: nothing, and no reason.
        QTest::newRow("row without a class") << model(12296) << "" << "";
    }
    void modelCodeChoosesTheClass()
    {
        QFETCH(QJsonValue, document);
        QFETCH(QString, className);
        QFETCH(QString, error);
        StoreTestProfile profile;
        QString reason;
        // The table holds QJsonValue, so an undefined value stands for the empty optional there
        // and is turned back into one here. The creator is called directly for the same reason, as
        // import() would wrap whatever it gets in a value.
        const std::optional<QJsonValue> input = document.isUndefined() ? std::nullopt : std::optional(document);
        // This has to be announced before the conversion. Qt Test also fails the test when an
        // announced message never arrives, so the row checks that the warning is given where no
        // reason is returned.
        if (className.isEmpty() && error.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no class")));
        const std::shared_ptr<Device> device = QVCommonFileCreator().convertToModelWithDictionary(input, &reason);
        QCOMPARE(device ? device->className() : QString(), className);
        // The reason starts empty, so this also checks that a successful import leaves it
        // untouched.
        QCOMPARE(reason, error);
        // The file's signatures and audit entries are stored only with an imported reading.
        QCOMPARE(signatures().size(), device ? 1 : 0);
        QCOMPARE(auditEntries().size(), device ? 1 : 0);
    }

    // Written and read back, every model's reading carries the same document: parameters,
    // statistics (but for the mean kinetic temperature), records and marks.
    void everyModelReadsBack_data()
    {
        QTest::addColumn<QString>("className");
        // The rows come from the program's own list of model classes, so a class added to that
        // list is tested without a change here.
        for (const QString &name : DeviceClasses::modelClassNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyModelReadsBack()
    {
        QFETCH(QString, className);
        StoreTestProfile profile;
        const std::shared_ptr<Device> source = ReadingFixture::reading(className);
        QJsonObject written = exported(*source);
        QString error;
        const std::shared_ptr<Device> imported = import(written, &error);
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(imported->className(), className);
        QJsonObject again = exported(*imported);
        // Both documents lose the same two members before they are compared. value() returns a
        // copy, so each section has to be inserted again after the removal, or the change would be
        // lost.
        for (QJsonObject *document : {&written, &again}) {
            QJsonObject statistics = document->value(QStringLiteral("Statistics")).toObject();
            statistics.remove(QStringLiteral("MKT"));
            document->insert(QStringLiteral("Statistics"), statistics);
            // Not stored here, the reading takes an id of its own.
            QJsonObject parameter = document->value(QStringLiteral("Parameter")).toObject();
            parameter.remove(QStringLiteral("logid"));
            document->insert(QStringLiteral("Parameter"), parameter);
        }
        // Comparing section by section puts the name of the differing section in the failure
        // message, which one comparison of the whole documents would not give.
        for (const QString &key : written.keys())
            QVERIFY2(again.value(key) == written.value(key), qPrintable(key));
        // The sizes are compared first because the loop reads both lists by the source's index,
        // and at() must not go past the end of a shorter list.
        QCOMPARE(imported->RecordList.size(), source->RecordList.size());
        for (qsizetype i = 0; i < source->RecordList.size(); ++i)
            QCOMPARE(imported->RecordList.at(i).date, source->RecordList.at(i).date);
        QCOMPARE(imported->RecordList.at(0).Humidity, source->RecordList.at(0).Humidity);
    }

    // The document does not carry the protocol generation, so an imported reading has the
    // smallest switched-off value; every limit written switched off stays switched off.
    void switchedOffLimitsStayOff_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<quint32>("protolVer");
        // The value types have to match the columns exactly, as Qt Test checks them when a row is
        // filled: a plain 0 is an int and would not fit the quint32 column, hence the u. A text
        // literal is accepted for a QString column.
        QTest::newRow("generation 0") << "KQ5" << 0u;
        QTest::newRow("generation 2") << "KQ5" << 2u;
        QTest::newRow("generation 3") << "HDQ_8A" << 3u;
        QTest::newRow("model off at 400") << "MirEx6PT" << 0u;
        QTest::newRow("serial") << "HDQ6" << 0u;
    }
    void switchedOffLimitsStayOff()
    {
        QFETCH(QString, className);
        QFETCH(quint32, protolVer);
        StoreTestProfile profile;
        const std::shared_ptr<Device> source = DeviceClasses::create(className);
        DeviceConfig &c = *source->config;
        // The generation is set before the device is asked for its switched-off values, because
        // those values go with the generation.
        c.protolVer = protolVer;
        c.TempAlarmHigh1 = source->alarmNoMax();
        // The two real limits, 30 and -20, sit between the switched-off ones, so an import that
        // simply switched off every limit would be caught.
        c.TempAlarmHigh2 = 30.0;
        c.TempAlarmLow1 = source->alarmNoMin();
        c.TempAlarmLow2 = -20.0;
        c.HumiAlarmHigh = source->alarmNoMax();
        c.HumiAlarmLow = source->alarmNoMin(); // lower limits after a USB write
        QString error;
        const std::shared_ptr<Device> imported = import(exported(*source), &error);
        QVERIFY2(imported, qPrintable(error));
        const DeviceConfig &i = *imported->config;
        // The imported reading's own isLimitInUse is asked, since its generation may differ from
        // the source's. TempAlarmHigh3 was never set on the source and has to come out as switched
        // off too.
        for (const auto &limit : {i.TempAlarmHigh1, i.TempAlarmHigh3, i.TempAlarmLow1, i.HumiAlarmHigh, i.HumiAlarmLow})
            QVERIFY(!i.isLimitInUse(limit));
        QVERIFY(i.isLimitInUse(i.TempAlarmHigh2) && i.isLimitInUse(i.TempAlarmLow2));
        QCOMPARE(i.TempAlarmHigh2, 30.0);
    }

    // A reading that has no limit, type, delay or zone figure at all: every group goes
    // through the file in full and comes back switched off, position by position.
    void emptyGroupsReadBackInFull()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.csf"));
        // Nothing is set apart from the generation, so whatever figures come back for limits,
        // types, delays and zones were filled in on the way out or on the way in. This test goes
        // through a real file, so encoding and decoding take part as well.
        const std::shared_ptr<Device> source = DeviceClasses::create(QStringLiteral("KQ51H"));
        source->config->protolVer = 2;
        QString error;
        QVERIFY2(QVCommonFileCreator().exportCommonFile(path, *source, &error), qPrintable(error));
        const std::optional<QJsonValue> decoded = QVCommonFileCreator::decodeCSFFile(path, &error);
        QVERIFY2(decoded, qPrintable(error));
        const std::shared_ptr<Device> imported = QVCommonFileCreator().convertToModelWithDictionary(decoded, &error);
        QVERIFY2(imported, qPrintable(error));

        const DeviceConfig &c = *imported->config;
        // Upper limits return as 400 and lower ones as -400, the same figures goldenFileImports
        // finds to be not in use.
        for (const auto &limit : {c.TempAlarmHigh1, c.TempAlarmHigh2, c.TempAlarmHigh3, c.HumiAlarmHigh})
            QCOMPARE(limit, 400.0);
        for (const auto &limit : {c.TempAlarmLow1, c.TempAlarmLow2, c.HumiAlarmLow})
            QCOMPARE(limit, -400.0);
        // Types and delays must be present with the value 0. A missing value would not compare
        // equal to 0.
        for (const auto &value : {c.TH1Type, c.TH2Type, c.TH3Type, c.TL1Type, c.TL2Type, c.TL3Type, c.HHType, c.HLType,
                                  c.TempAlarmHighDelay1, c.TempAlarmHighDelay2, c.TempAlarmHighDelay3,
                                  c.TempAlarmLowDelay1, c.TempAlarmLowDelay2, c.HumiAlarmHighDelay, c.HumiAlarmLowDelay})
            QCOMPARE(value, 0);
        const DeviceStatistics &s = *imported->statistics;
        // Runs over kAlarmZones instead of naming the fields, so no zone in that list is left out.
        for (AlarmZone zone : kAlarmZones) {
            const DeviceStatistics::ConstZone z = s.zone(zone);
            QCOMPARE(z.State, 0);
            QCOMPARE(z.Times, 0);
            QCOMPARE(z.Count, 0);
        }
        QVERIFY(!s.isAnyAlert());
    }

    void auditEntryTimes_data()
    {
        QTest::addColumn<QJsonValue>("zone");
        QTest::addColumn<QDateTime>("utc");
        // "CreatedAt" is 08:30 in the zone the entry names, and the stored instant is that time
        // less the offset. At -05:00 it is 08:30 plus 5 hours, 13:30 UTC; at +05:30 it is 03:00
        // UTC. With an empty or missing zone the time is taken as UTC.
        const QDateTime base(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
        QTest::newRow("UTC -05:00") << QJsonValue(QStringLiteral("UTC -05:00")) << base.addSecs(5 * 3600);
        QTest::newRow("UTC +05:30") << QJsonValue(QStringLiteral("UTC +05:30")) << base.addSecs(-5 * 3600 - 1800);
        QTest::newRow("empty") << QJsonValue(QStringLiteral("")) << base;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << base;
    }
    void auditEntryTimes()
    {
        QFETCH(QJsonValue, zone);
        QFETCH(QDateTime, utc);
        StoreTestProfile profile;
        // The golden document's own entries are replaced, so the single stored entry can only be
        // this one.
        const QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Parameter.Logs"),
                                                QJsonArray{auditObject(QStringLiteral("2024-05-01T08:30:00"), zone)});
        QString error;
        QVERIFY2(import(document, &error), qPrintable(error));
        const QList<UserLog> entries = auditEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).createTime->toUTC(), utc);
        QCOMPARE(entries.at(0).opttype, qint16(18)); // not from the other platform: its own codes
        QCOMPARE(entries.at(0).type, qint16(1));
    }

    // An invalid QVariant in the type column means that the entry is expected to have no type at
    // all, as for an action that is not known, which gets code 0.
    void otherPlatformActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("opttype");
        QTest::addColumn<QVariant>("type");
        QTest::newRow("unknown") << "NOT_A_KEY" << 0 << QVariant();
        QTest::newRow("system event") << "SYSTEM_EVENT" << 1 << QVariant(2);
        QTest::newRow("login") << "LOGIN" << 7 << QVariant(0);
        QTest::newRow("change options") << "CHANGE_SYSTEM_OPTINOS" << 15 << QVariant(0);
        QTest::newRow("configure") << "CONFIGURE_DEVICE" << 16 << QVariant(2);
        QTest::newRow("export") << "EXPORT_DATA" << 25 << QVariant(1);
        // Refusals and forced logouts are security events, whatever their code's place.
        QTest::newRow("refused action") << "REFUSED_ACTION" << 28 << QVariant(0);
        QTest::newRow("forced logout") << "FORCED_LOGOUT" << 29 << QVariant(0);
    }
    void otherPlatformActions()
    {
        QFETCH(QString, action);
        QFETCH(int, opttype);
        QFETCH(QVariant, type);
        StoreTestProfile profile;
        QJsonObject entry = auditObject(QStringLiteral("2024-05-01T08:30:00"), QStringLiteral("UTC +08:00"));
        entry.insert(QStringLiteral("Action"), action);
        QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Parameter.Logs"), QJsonArray{entry});
        // With this platform named, the action decides. The entry still says code 18 and type 1,
        // and neither may show through: "LOGIN" has to give 7 and 0.
        document = withMember(document, QStringLiteral("GenInfo.Platform"), QStringLiteral("Windows"));
        QString error;
        QVERIFY2(import(document, &error), qPrintable(error));
        const QList<UserLog> entries = auditEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).opttype, qint16(opttype));
        // Whether there is a type is compared before its value, because reading the value of an
        // empty optional is undefined.
        QCOMPARE(entries.at(0).type.has_value(), type.isValid());
        if (type.isValid())
            QCOMPARE(int(*entries.at(0).type), type.toInt());
    }

    // Signatures and audit entries are stored once, whether they come twice in one file,
    // in two imports, or are this installation's own already.
    void entriesAreStoredOnce()
    {
        StoreTestProfile profile;
        UserLog own;
        own.username = QStringLiteral("qa");
        own.loginid = QStringLiteral("session-1");
        // Stored here to the millisecond; the file names its whole second.
        own.createTime = QDateTime(QDate(2024, 5, 1), QTime(0, 30, 0, 250), Qt::UTC);
        own.opttype = 18;
        own.detail = QStringLiteral("own entry");
        QVERIFY(LocalStore::shared().save(own));

        // 08:30 at +08:00 is 00:30:00 UTC, the second in which the installation's own entry was
        // stored. With the same details, ownAgain must therefore be recognised as that entry,
        // although the stored time has 250 milliseconds more.
        const QJsonObject first = auditObject(QStringLiteral("2024-05-01T08:30:00"), QStringLiteral("UTC +08:00"));
        QJsonObject twin = first;
        QJsonObject ownAgain = first;
        ownAgain.insert(QStringLiteral("Details"), QStringLiteral("own entry"));
        QJsonObject later = first;
        later.insert(QStringLiteral("CreatedAt"), QStringLiteral("2024-05-01T08:31:00"));
        // Four entries and two values that are no entries. first and twin make one, ownAgain is
        // already stored, and later makes another by its minute alone, so two are added to the one
        // stored before: three in all.
        QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Parameter.Logs"),
                                          QJsonArray{first, twin, ownAgain, later, 7, QStringLiteral("x")});
        QJsonArray signs = importGoldenDocument().value(QStringLiteral("Parameter")).toObject().value(QStringLiteral("Signs")).toArray();
        // Repeats the fixture's first signature, which has to exist for this. One signature is
        // expected in the end, so the fixture must not hold a second, different one.
        signs.append(signs.at(0));
        document = withMember(document, QStringLiteral("Parameter.Signs"), signs);
        QString error;
        QVERIFY2(import(document, &error), qPrintable(error));
        // The first import meets the duplicates within one file, and the second meets everything
        // it brings already in the store.
        QVERIFY2(import(document, &error), qPrintable(error));
        QCOMPARE(signatures().size(), 1);
        const QList<UserLog> entries = auditEntries();
        QCOMPARE(entries.size(), 3);
        // Oldest first: the file's entry of 00:30:00, the installation's own of 00:30:00.250
        // (which stays its own), the file's of 00:31:00.
        QCOMPARE(entries.at(0).imported, true);
        QCOMPARE(entries.at(1).detail, QStringLiteral("own entry"));
        QCOMPARE(entries.at(1).imported, std::nullopt);
        QCOMPARE(entries.at(2).detail, QStringLiteral("detail"));
        QCOMPARE(entries.at(2).imported, true);
    }

    // A data set id or session that is blank, or no text at all, gives a fresh one; the
    // signatures and entries that name none take it. Imported again, the file is the data
    // set and session its first import stored them under, and nothing is stored twice.
    void blankIdentifiers_data()
    {
        QTest::addColumn<QJsonValue>("logid");
        QTest::addColumn<QJsonValue>("loginid");
        // Each row makes both identifiers unusable at once. Undefined means the member is left
        // out, whereas null is written as a JSON null.
        QTest::newRow("empty and white space") << QJsonValue(QStringLiteral("")) << QJsonValue(QStringLiteral("  "));
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
        QTest::newRow("boolean") << QJsonValue(true) << QJsonValue(false);
        QTest::newRow("object and array") << QJsonValue(QJsonObject{{QStringLiteral("id"), 1}})
                                          << QJsonValue(QJsonArray{QStringLiteral("session")});
    }
    void blankIdentifiers()
    {
        QFETCH(QJsonValue, logid);
        QFETCH(QJsonValue, loginid);
        StoreTestProfile profile;
        QJsonObject entry = auditObject(QStringLiteral("2024-05-01T08:30:00"), QStringLiteral("UTC +08:00"));
        // The entry loses its session and the signature its data set id, so both have to take what
        // the reading settles on.
        entry.remove(QStringLiteral("loginid"));
        QJsonObject parameter = importGoldenDocument().value(QStringLiteral("Parameter")).toObject();
        QJsonObject sign = parameter.value(QStringLiteral("Signs")).toArray().at(0).toObject();
        sign.remove(QStringLiteral("logid"));
        parameter.remove(QStringLiteral("logid"));
        parameter.remove(QStringLiteral("loginid"));
        // Both members were removed above, so an undefined row value leaves them absent and any
        // other value is written as it is.
        if (!logid.isUndefined())
            parameter.insert(QStringLiteral("logid"), logid);
        if (!loginid.isUndefined())
            parameter.insert(QStringLiteral("loginid"), loginid);
        parameter.insert(QStringLiteral("Logs"), QJsonArray{entry});
        parameter.insert(QStringLiteral("Signs"), QJsonArray{sign});
        QJsonObject document = importGoldenDocument();
        document.insert(QStringLiteral("Parameter"), parameter);
        QString error;
        const std::shared_ptr<Device> device = import(document, &error);
        QVERIFY2(device, qPrintable(error));
        // Exactly 32 lower-case hexadecimal digits. The anchors at both ends rule out braces,
        // hyphens and a blank or longer text.
        const QRegularExpression fresh(QStringLiteral("^[0-9a-f]{32}$"));
        QVERIFY(device->logid && fresh.match(*device->logid).hasMatch());
        QVERIFY(device->loginid && fresh.match(*device->loginid).hasMatch());
        // One generated value must not serve as both the data set and the session.
        QVERIFY(*device->logid != *device->loginid);
        QCOMPARE(signatures().size(), 1);
        QCOMPARE(signatures().at(0).logid, *device->logid);
        QCOMPARE(auditEntries().size(), 1);
        // The entry is of the data set the file's data settled on.
        QCOMPARE(auditEntries().at(0).logid, *device->logid);
        QCOMPARE(auditEntries().at(0).loginid, *device->loginid);

        const std::shared_ptr<Device> again = import(document, &error);
        QVERIFY2(again, qPrintable(error));
        // The document still names neither identifier, so an import that simply drew new ones each
        // time would fail here and would store the signature and the entry a second time.
        QCOMPARE(again->logid, device->logid);
        QCOMPARE(again->loginid, device->loginid);
        QCOMPARE(signatures().size(), 1);
        QCOMPARE(auditEntries().size(), 1);
    }

    // Members of unexpected kinds count as absent; the reading is still imported.
    void unexpectedKindsAreAbsent()
    {
        StoreTestProfile profile;
        QJsonObject document = importGoldenDocument();
        document = withMember(document, QStringLiteral("Parameter.Interval"), QStringLiteral("900"));
        // Each change below gives a member a value of another kind or range, and the checks
        // further down say what becomes of it. A whole-number field does not take 1.5, and a
        // single value does not accept an array that holds one.
        document = withMember(document, QStringLiteral("Parameter.DelayTime"), QJsonArray{1});
        document = withMember(document, QStringLiteral("Parameter.RegulateT"), QJsonValue::Null);
        document = withMember(document, QStringLiteral("Parameter.KeyToneAllow"), true);
        document = withMember(document, QStringLiteral("Parameter.StartModel"), 1.5);
        document = withMember(document, QStringLiteral("Parameter.UpperLimitTemp"), QJsonObject{{QStringLiteral("0"), 8}});
        // Positions are judged one by one: the text in the first place leaves the first lower
        // limit absent, and the number in the second place still arrives as the second limit.
        document = withMember(document, QStringLiteral("Parameter.LowerLimitTemp"), QJsonArray{QStringLiteral("x"), 1e300});
        document = withMember(document, QStringLiteral("Parameter.TravelNum"), 4711);
        document = withMember(document, QStringLiteral("Parameter.TimingStart"), QStringLiteral("1 May 2024"));
        document = withMember(document, QStringLiteral("Parameter.Logs"), QJsonObject{});
        document = withMember(document, QStringLiteral("Parameter.Signs"), QJsonArray{1, QJsonValue::Null});
        document = withMember(document, QStringLiteral("Statistics.MarkRecords"), QStringLiteral("none"));
        // 1e300 is far beyond the range of a float, which ends near 3.4e38, so it counts as absent
        // here. The same figure given as a limit above is kept.
        document = withMember(document, QStringLiteral("Statistics.MaxTem"), 1e300);
        // Of the three items only the object is a record. It is kept with its unusable members
        // left absent, so one record without temperature or sign bit remains.
        document.insert(QStringLiteral("Records"), QJsonArray{1, QStringLiteral("x"), QJsonObject{{QStringLiteral("P1"), QStringLiteral("warm")}, {QStringLiteral("Mark"), 300}}});
        QString error;
        const std::shared_ptr<Device> device = import(document, &error);
        QVERIFY2(device, qPrintable(error));
        const DeviceConfig &c = *device->config;
        QCOMPARE(c.Interval, 900); // a text holding a number is that number
        QCOMPARE(c.KeyTone, 1);     // and a switch written as a boolean is 0 or 1
        QVERIFY(!c.StartDelay && !c.CalibrationTemp && !c.StartMode && !c.TempAlarmHigh1 && !c.TempAlarmLow1);
        QCOMPARE(c.TempAlarmLow2, 1e300);
        QCOMPARE(c.TravelNum, QStringLiteral("4711"));
        QVERIFY(!c.StartTime);
        QVERIFY(!device->statistics->MaxTemp);
        QVERIFY(device->TagRecordList.isEmpty());
        QCOMPARE(device->RecordList.size(), 1);
        QVERIFY(!device->RecordList.at(0).Temperature && !device->RecordList.at(0).SignBit);
        QVERIFY(signatures().isEmpty() && auditEntries().isEmpty());

        // Missing sections leave an empty parameter set and statistics.
        const std::shared_ptr<Device> bare = import(QJsonObject{{QStringLiteral("Device"), QJsonObject{{QStringLiteral("Model"), 51}}}}, &error);
        QVERIFY(bare);
        // Comparing with a default-built parameter set would reveal a field that the import fills
        // in by itself when the section is missing.
        QCOMPARE(*bare->config, DeviceConfig());
        QVERIFY(bare->RecordList.isEmpty());
    }

    // More records than a data set may hold: refused with the bound, before anything is
    // stored. Entries that are no records do not count.
    void recordsBeyondTheBoundAreRefused()
    {
        StoreTestProfile profile;
        // The creator is kept in a variable because the limit belongs to it. The import() helper
        // would build a new one with the default limits.
        QVCommonFileCreator creator;
        CsfLimits limits;
        limits.maxRecords = 2;
        creator.setLimits(limits);
        QString error;
        // The golden document has three records, one more than the limit of two.
        QVERIFY(!creator.convertToModelWithDictionary(QJsonValue(importGoldenDocument()), &error));
        QVERIFY2(error.contains(QStringLiteral("记录超过")) && error.contains(QStringLiteral("2")), qPrintable(error));
        QVERIFY(signatures().isEmpty() && auditEntries().isEmpty());

        // Taking one record away leaves two, and the number and the text bring the array to four
        // items. A bound applied to the array's length would refuse this document, while one
        // applied to the records accepts it.
        QJsonArray records = importGoldenDocument().value(QStringLiteral("Records")).toArray();
        records.removeLast();
        records.append(0);
        records.append(QStringLiteral("not a record"));
        const QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Records"), records);
        const std::shared_ptr<Device> device = creator.convertToModelWithDictionary(QJsonValue(document), &error);
        QVERIFY2(device, qPrintable(error));
        QCOMPARE(device->RecordList.size(), 2);
    }

    void storeFailureFailsTheImport()
    {
        StoreTestProfile profile;
        // Closed only after the profile has been set up, so that the import itself is the first to
        // find the store shut.
        LocalStore::shared().close();
        QString error;
        QVERIFY(!import(importGoldenDocument(), &error));
        // The first thing the import asks the store is whether it holds the data set the
        // file names.
        QVERIFY2(error.startsWith(QStringLiteral("读取历史数据失败: ")), qPrintable(error));
    }

    void importIsAudited()
    {
        StoreTestProfile profile;
        // With this setting on, the import writes an audit entry of its own besides those in the
        // file.
        QSettings().setValue(QStringLiteral("fda"), true);
        QString error;
        QVERIFY2(import(importGoldenDocument(), &error), qPrintable(error));
        // Selecting by the running session separates the program's own entry from the file's,
        // which carries another session. The total of two at the end is one of each.
        const QList<UserLog> own = LocalStore::shared().findAll<UserLog>(QStringLiteral("loginid"), Constants::getInstance()->loginid()).value;
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.at(0).opttype, qint16(20));
        QCOMPARE(own.at(0).type, qint16(1));
        QCOMPARE(own.at(0).detail, QStringLiteral("DE-5+导入数据"));
        QCOMPARE(own.at(0).imported, std::nullopt);
        QCOMPARE(auditEntries().size(), 2);
    }

    // Times in the hour that repeats when summer time ends come back in record order, in
    // every zone of the zone database that turns its clocks back in 2024: Dublin's winter
    // time is its "negative summer time", Troll repeats two hours, Lord Howe half an hour.
    // The texts are written from instants through each zone's own rules; the first ambiguous
    // text is the first pass (whatever Qt would resolve a bare wall time to there), the
    // texts after the clocks went back the second.
    void repeatedHourKeepsRecordOrder()
    {
        const QDateTime yearStart(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime yearEnd(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        StoreTestProfile profile;
        // Faults are collected instead of ending the test at the first, so one run names every
        // zone that fails.
        QStringList faults;
        int zones = 0;
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QTimeZone rules(id);
            QDateTime change;
            // Walks the zone's transitions within 2024. When there are no more, nextTransition
            // gives an invalid time, which ends the loop like a transition in the next year does.
            for (QTimeZone::OffsetData next = rules.nextTransition(yearStart);
                 next.atUtc.isValid() && next.atUtc < yearEnd; next = rules.nextTransition(next.atUtc)) {
                // The clocks go back when the whole offset from UTC is smaller than it was one
                // second earlier. Using the whole offset, not the daylight part, is what makes the
                // test fit zones whose winter time is the adjusted one.
                if (next.offsetFromUtc < rules.offsetFromUtc(next.atUtc.addSecs(-1))) {
                    change = next.atUtc;
                    break;
                }
            }
            if (!change.isValid())
                continue;
            ++zones;
            // Declared inside the loop, so it lasts for one zone: the import and the reading back
            // of its records run under the zone whose rules gave the texts.
            const ZoneScope inZone(id);
            // From 80 minutes before the change, every 20 minutes, for four hours.
            const QDateTime start = change.addSecs(-80 * 60);
            QJsonArray records;
            QStringList texts;
            for (int i = 0; i < 12; ++i) {
                // The pattern has no offset, so the text alone does not say which pass of the
                // repeated hour it belongs to.
                texts << start.addSecs(i * 1200).toTimeZone(rules).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
                records.append(QJsonObject{{QStringLiteral("Time"), texts.last()}, {QStringLiteral("P1"), i}});
            }
            QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Records"), records);
            // 1200 seconds matches the 20 minutes between the records, so the document's interval
            // and its times agree.
            document = withMember(document, QStringLiteral("Parameter.Interval"), 1200);
            QString error;
            const std::shared_ptr<Device> device = import(document, &error);
            if (!device || device->RecordList.size() != 12) {
                faults << QStringLiteral("%1: not imported whole: %2").arg(QString::fromLatin1(id), error);
                continue;
            }
            for (int i = 0; i < 12; ++i) {
                const QDateTime read = device->RecordList.at(i).date->toUTC();
                // Compared as instants in UTC, since two passes of the repeated hour look alike in
                // local time. The first wrong record is enough for a zone, as those after it are
                // likely to follow from it.
                if (read != start.addSecs(i * 1200)) {
                    faults << QStringLiteral("%1: record %2 (%3) read as %4")
                                  .arg(QString::fromLatin1(id))
                                  .arg(i)
                                  .arg(texts.at(i), read.toString(Qt::ISODate));
                    break;
                }
            }
        }
        // Without a minimum, a system whose zone database is small or absent would pass with
        // hardly a zone tried.
        QVERIFY2(zones >= 50, "the zone database gives too few zones that turn their clocks back");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A file written per record in Berlin's local time across a summer-time night, at the
    // logger's interval: each record at its own instant, the recording as long as it was.
    // At an hourly interval the repeated hour's time stands still rather than going back;
    // the spring jump may follow a step other than the interval.
    void localTimeFileAcrossTheNight_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("utc");
        // Berlin leaves UTC+2 for UTC+1 at 01:00 UTC. The first 02:00 is therefore 00:00 UTC and
        // the second 01:00 UTC, and the five records stay one hour apart.
        QTest::newRow("autumn, hourly")
            << QDate(2024, 10, 27) << 3600 << QStringList{"00:00", "01:00", "02:00", "02:00", "03:00"}
            << QStringList{"2024-10-26T22:00", "2024-10-26T23:00", "2024-10-27T00:00", "2024-10-27T01:00", "2024-10-27T02:00"};
        // The step from 01:00 to 01:50 is 50 minutes although the interval is 20. From 01:50 to
        // 03:10 the clock shows 80 minutes, but the hour from 02:00 is skipped that night, so 20
        // minutes pass: 00:50 to 01:10 UTC.
        QTest::newRow("spring, after a longer step")
            << QDate(2024, 3, 31) << 1200 << QStringList{"01:00", "01:50", "03:10", "03:30", "03:50", "04:10", "04:30"}
            << QStringList{"2024-03-31T00:00", "2024-03-31T00:50", "2024-03-31T01:10", "2024-03-31T01:30",
                           "2024-03-31T01:50", "2024-03-31T02:10", "2024-03-31T02:30"};
    }

    void localTimeFileAcrossTheNight()
    {
        QFETCH(QDate, day);
        QFETCH(int, interval);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, utc);
        const ZoneScope inBerlin("Europe/Berlin");
        StoreTestProfile profile;
        QJsonArray records;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Written without an offset, so the import has to find the instant from the local zone
            // and the neighbouring records.
            const QString time = day.toString(Qt::ISODate) + QLatin1Char('T') + texts.at(i) + QStringLiteral(":00");
            records.append(QJsonObject{{QStringLiteral("Time"), time}, {QStringLiteral("P1"), int(i)}});
        }
        QJsonObject document = withMember(importGoldenDocument(), QStringLiteral("Records"), records);
        document = withMember(document, QStringLiteral("Parameter.Interval"), interval);
        QString error;
        const std::shared_ptr<Device> device = import(document, &error);
        QVERIFY2(device, qPrintable(error));
        QStringList placed;
        for (const DeviceDataRecord &record : device->RecordList)
            placed << record.date->toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
        // The whole list is compared at once, which checks the number of records along with their
        // instants.
        QCOMPARE(placed, utc);
        QVERIFY(!device->recordingClock());
    }
};

// The moc output included after this needs the complete class, so it has to stay below the
// definition. A class with Q_OBJECT in a source file has no header through which that output could
// be compiled separately.
CORVANE_TEST_GUILESS_MAIN(tst_CsfImport)
#include "tst_csfimport.moc"
