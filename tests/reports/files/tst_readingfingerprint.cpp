// A reading and its data file imported again are one reading, whatever a file cannot keep;
// a file whose records, marks, settings, statistics or logger differ in anything it shows is
// another. And which data set a file's reading is, when it names one stored here.

#include "ReadingFixture.h"
#include "ReportFixtures.h"

#include "devices/DeviceClasses.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/ClaimedDataSet.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/EarlierBuilds.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/ZoneScope.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

std::shared_ptr<Device> fixtureReading(const QString &name)
{
    if (name == u"humidity logger")
        return ReadingFixture::reading();
    if (name == u"HID logger")
        return ReportFixtures::usbReading(300);
    if (name == u"serial logger")
        return ReportFixtures::serialReading(300);
    if (name == u"HDQ-6 Pro")
        return ReportFixtures::hdq6ProReading(300);
    if (name == u"records only") {
        std::shared_ptr<Device> reading = DeviceClasses::create(QStringLiteral("KQ51H"));
        reading->RecordList = ReadingFixture::reading()->RecordList;
        return reading;
    }
    if (name == u"generation 2, no humidity limits") {
        // Switched off at 400, and nothing set for the humidity: files of earlier builds
        // wrote such a group as an empty array, which reads back off at 300.
        std::shared_ptr<Device> reading = ReportFixtures::usbReading(30);
        reading->config->protolVer = 2;
        reading->config->HumiAlarmHigh.reset();
        reading->config->HumiAlarmLow.reset();
        return reading;
    }
    // On the logger's clock, five and a half hours east, with fractions of a second.
    std::shared_ptr<Device> reading = ReportFixtures::usbReading(120);
    const RecordingClock clock(5 * 3600 + 1800);
    reading->forEachRecordingTime([&clock](std::optional<QDateTime> &time) {
        if (time)
            time = clock.sameWallTime(*time).addMSecs(250);
    });
    reading->TagRecordList = {reading->RecordList.at(7), reading->RecordList.at(90)};
    return reading;
}

const QStringList kReadings{QStringLiteral("humidity logger"),       QStringLiteral("HID logger"),
                            QStringLiteral("serial logger"),         QStringLiteral("HDQ-6 Pro"),
                            QStringLiteral("on the logger's clock"), QStringLiteral("generation 2, no humidity limits"),
                            QStringLiteral("records only")};

// The file of a reading as this build writes it, through its bytes.
QJsonObject fileOf(const Device &reading)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(reading, &error);
    if (!document)
        qFatal("no document: %s", qPrintable(error));
    const std::optional<QByteArray> bytes = QVCommonFileCreator::encodeCSF(*document, &error);
    const std::optional<QJsonValue> decoded = bytes ? QVCommonFileCreator::decodeCSF(*bytes, &error) : std::nullopt;
    if (!decoded)
        qFatal("file unreadable: %s", qPrintable(error));
    return decoded->toObject();
}

std::shared_ptr<Device> importedFile(const QJsonObject &document)
{
    QString error;
    std::shared_ptr<Device> reading = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), &error);
    if (!reading)
        qFatal("not imported: %s", qPrintable(error));
    return reading;
}

QJsonObject sectionEdited(QJsonObject document, const QString &section, const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject object = document.value(section).toObject();
    edit(object);
    document.insert(section, object);
    return document;
}

QJsonObject recordsEdited(QJsonObject document, const std::function<void(QJsonArray &)> &edit)
{
    QJsonArray records = document.value(QStringLiteral("Records")).toArray();
    edit(records);
    document.insert(QStringLiteral("Records"), records);
    return document;
}

QJsonObject recordEdited(const QJsonObject &document, qsizetype index, const QString &key, const QJsonValue &value)
{
    return recordsEdited(document, [&](QJsonArray &records) {
        QJsonObject record = records.at(index).toObject();
        record.insert(key, value);
        records.replace(index, record);
    });
}

// A reading stored here from a logger, as the history keeps it.
void storeReading(const QString &logid, const QByteArray &archive)
{
    DeviceLog log;
    log.logid = logid;
    log.data = archive;
    QVERIFY(LocalStore::shared().save(log));
}

void storeSignature(const QString &logid, bool imported)
{
    DeviceLabel signature;
    signature.logid = logid;
    signature.username = QStringLiteral("qa");
    signature.name = QStringLiteral("QA");
    signature.label = QStringLiteral("批准");
    signature.createTime = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    signature.imported = imported;
    QVERIFY(LocalStore::shared().save(signature));
}

// The data file 623c6e6 wrote of a reading: this build's file with the times that build
// wrote (its `.shown`: each record, the first and the last).
QJsonObject fileAsWrittenBy623c6e6(const Device &stored, const EarlierBuilds::Shown &shown)
{
    QJsonObject file = recordsEdited(fileOf(stored), [&shown](QJsonArray &records) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            QJsonObject record = records.at(i).toObject();
            record.insert(QStringLiteral("Time"), shown.records.at(i));
            records.replace(i, record);
        }
    });
    file = sectionEdited(file, QStringLiteral("Device"), [&shown](QJsonObject &d) {
        d.insert(QStringLiteral("StartTime"), shown.first);
        d.insert(QStringLiteral("StopTime"), shown.last);
    });
    return sectionEdited(file, QStringLiteral("Statistics"), [&shown](QJsonObject &s) {
        s.insert(QStringLiteral("FirstRecordTime"), shown.first);
        s.insert(QStringLiteral("LastRecordTime"), shown.last);
    });
}

} // namespace

class tst_ReadingFingerprint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Through its CSF file, its ACVN file and the CSF file written from that, a reading stays
    // the reading the store keeps: written from the logger object as read, from the copy an
    // export makes, or from the stored reading. Seconds' fractions, a value's digits, the mean
    // kinetic temperature and the logger's configuration times are what the files cannot be
    // told apart by.
    void sameReadingThroughItsFiles_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("route");
        for (const QString &reading : kReadings) {
            for (const char *from : {"as read", "a copy", "stored"}) {
                for (const char *route : {"CSF", "ACVN", "ACVN then CSF", "CSF of an earlier build"})
                    QTest::addRow("%s, %s, %s", qPrintable(reading), from, route)
                        << reading << QString::fromLatin1(from) << QString::fromLatin1(route);
            }
        }
    }
    void sameReadingThroughItsFiles()
    {
        QFETCH(QString, reading);
        QFETCH(QString, from);
        QFETCH(QString, route);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const std::shared_ptr<Device> asRead = fixtureReading(reading);
        asRead->logid = QStringLiteral("log-round-trip");
        QString why;
        const std::shared_ptr<Device> stored = Device::unarchive(Device::archivedData(*asRead), &why);
        QVERIFY2(stored, qPrintable(why));
        stored->logid = asRead->logid;
        std::shared_ptr<Device> source = from == u"as read" ? asRead : from == u"stored" ? stored : asRead->copy();
        std::shared_ptr<Device> back;
        if (route.startsWith(u"ACVN")) {
            QString error;
            const QString path = dir.filePath(QStringLiteral("reading.acvn"));
            QVERIFY2(AcvnFile::exportAcvn(path, *source, source->RecordList, &error), qPrintable(error));
            back = AcvnFile::read(path, &error);
            QVERIFY2(back, qPrintable(error));
            if (route.endsWith(u"CSF"))
                back = importedFile(fileOf(*back));
        } else if (route == u"CSF") {
            back = importedFile(fileOf(*source));
        } else {
            // Values in all their digits, no mean kinetic temperature, every group without a
            // value as an empty array, and the configuration times of another zone.
            QJsonObject file = fileOf(*source);
            file = recordsEdited(file, [](QJsonArray &records) {
                for (qsizetype i = 0; i < records.size(); ++i) {
                    QJsonObject record = records.at(i).toObject();
                    const float p1 = float(record.value(QStringLiteral("P1")).toDouble());
                    record.insert(QStringLiteral("P1"), QString::number(double(p1), 'g', 17).toDouble());
                    records.replace(i, record);
                }
            });
            file = sectionEdited(file, QStringLiteral("Statistics"),
                                 [](QJsonObject &s) { s.remove(QStringLiteral("MKT")); });
            file = sectionEdited(file, QStringLiteral("Device"), [](QJsonObject &d) {
                d.insert(QStringLiteral("DeviceClock"), QStringLiteral("2024-05-02T02:15:30"));
                d.remove(QStringLiteral("ConfigurationTime"));
            });
            file = sectionEdited(file, QStringLiteral("Parameter"), [&source](QJsonObject &p) {
                p.insert(QStringLiteral("ConfigurationTime"), QStringLiteral("2024-04-30T11:00:00"));
                p.remove(QStringLiteral("TimingStart"));
                const double off = source->alarmNoMax();
                for (const char *group : {"UpperLimitTemp", "LowerLimitTemp", "UpperLimitHumi", "LowerLimitHumi"}) {
                    const QJsonArray limits = p.value(QLatin1StringView(group)).toArray();
                    if (std::all_of(limits.begin(), limits.end(), [off](const QJsonValue &v) {
                            return std::abs(v.toDouble()) == off;
                        }))
                        p.insert(QLatin1StringView(group), QJsonArray());
                }
            });
            back = importedFile(file);
        }
        QVERIFY(ReadingFingerprint::sameReading(*stored, *back));
        QCOMPARE(ReadingFingerprint::signedDigest(*source), ReadingFingerprint::signedDigest(*stored));
    }

    // A reading on the logger's clock keeps its wall times in its file, so the file written
    // before the computer moved to another zone is the same reading after the move. (One
    // kept in local time: theReadingOnAnotherClock.)
    void loggerClockSurvivesAZoneChange()
    {
        StoreTestProfile profile;
        QByteArray archive;
        QJsonObject file;
        {
            const ZoneScope shanghai("Asia/Shanghai");
            const std::shared_ptr<Device> asRead = fixtureReading(QStringLiteral("on the logger's clock"));
            archive = Device::archivedData(*asRead);
            file = fileOf(*asRead->copy());
        }
        const ZoneScope newYork("America/New_York");
        QString why;
        const std::shared_ptr<Device> stored = Device::unarchive(archive, &why);
        QVERIFY2(stored, qPrintable(why));
        QVERIFY(ReadingFingerprint::sameReading(*stored, *importedFile(file)));
    }

    // A data file of a reading stored here is that reading, and takes its id, whichever
    // clock either shows it on: the files 623c6e6 wrote of its own readings (through both
    // nights, from the skipped hour, and paused across the change), read in their zone and
    // in another; a reading kept in local time whose file was written in Berlin and is
    // imported in New York. Each file with a record moved by a minute, or by an hour, is
    // another reading.
    void theReadingOnAnotherClock_data()
    {
        QTest::addColumn<QString>("archive"); // 623c6e6's archive; none: a reading kept in local time
        QTest::addColumn<QByteArray>("importedIn");
        QTest::addColumn<bool>("paused");
        const QList<std::pair<const char *, QByteArray>> files{
            {"berlin-spring", "Europe/Berlin"}, {"berlin-autumn", "Europe/Berlin"},
            {"berlin-spring-from-skipped-hour", "Europe/Berlin"}, {"new-york-spring", "America/New_York"},
            {"new-york-autumn", "America/New_York"}, {"new-york-spring-from-skipped-hour", "America/New_York"}};
        for (const auto &[name, zone] : files) {
            const QByteArray other = zone == "Europe/Berlin" ? "America/New_York" : "Europe/Berlin";
            for (const QByteArray &in : {zone, other}) {
                for (const bool paused : {false, true})
                    QTest::addRow("623c6e6 %s%s, read in %s", name, paused ? ", paused" : "", in.constData())
                        << QString::fromLatin1(name) << in << paused;
            }
        }
        for (const char *in : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
            QTest::addRow("kept in local time in Berlin, read in %s", in) << QString() << QByteArray(in) << false;
            QTest::addRow("kept in local time in Berlin, paused, read in %s", in) << QString() << QByteArray(in) << true;
        }
    }
    void theReadingOnAnotherClock()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, importedIn);
        QFETCH(bool, paused);
        StoreTestProfile profile;
        const QString id = QStringLiteral("log-stored");
        QByteArray stored;
        QList<QJsonObject> files;
        {
            const QByteArray writtenIn = archive.isEmpty() ? QByteArray("Europe/Berlin") : QByteArray();
            std::optional<EarlierBuilds::Shown> shown;
            if (!archive.isEmpty()) {
                shown = EarlierBuilds::shownBeside(EarlierBuilds::folder() + QStringLiteral("/623c6e6/") + archive
                                                   + QStringLiteral(".acvn"));
                QVERIFY(shown);
            }
            const ZoneScope zone(archive.isEmpty() ? writtenIn : shown->zone);
            std::shared_ptr<Device> reading;
            if (archive.isEmpty()) {
                // Through Berlin's spring night, kept as instants shown in local time.
                reading = ReportFixtures::usbReading(60);
                const QDateTime start(QDate(2024, 3, 31), QTime(1, 0));
                for (qsizetype i = 0; i < reading->RecordList.size(); ++i)
                    reading->RecordList[i].date = start.addSecs(i * 120).toUTC();
                reading->TagRecordList = {reading->RecordList.at(3)};
                reading->statistics->StartRecordTime = reading->RecordList.constFirst().date;
                reading->statistics->StopRecordTime = reading->RecordList.constLast().date;
                reading->statistics->tempAlarmRecord.reset();
                reading->statistics->humiAlarmRecord.reset();
            } else {
                QFile file(EarlierBuilds::folder() + QStringLiteral("/623c6e6/") + archive + QStringLiteral(".acvn"));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QString why;
                reading = Device::unarchive(file.readAll(), &why);
                QVERIFY2(reading, qPrintable(why));
            }
            if (paused) {
                // Stopped across the change for one interval and an hour: on one clock,
                // the step a file in local time shows there.
                reading->RecordList.remove(reading->RecordList.size() / 2 - 3, 6);
                if (shown)
                    shown->records.remove(shown->records.size() / 2 - 3, 6);
            }
            reading->logid = id;
            stored = Device::archivedData(*reading);
            const QJsonObject file = shown ? fileAsWrittenBy623c6e6(*reading, *shown) : fileOf(*reading);
            files = {file};
            for (const qint64 by : {60, 3600}) {
                files.append(recordsEdited(file, [by](QJsonArray &records) {
                    QJsonObject record = records.at(3).toObject();
                    const QDateTime time = QDateTime::fromString(record.value(QStringLiteral("Time")).toString(), Qt::ISODate);
                    record.insert(QStringLiteral("Time"), time.addSecs(by).toString(Qt::ISODate));
                    records.replace(3, record);
                }));
            }
        }
        const ZoneScope zone(importedIn);
        storeReading(id, stored);
        for (qsizetype i = 0; i < files.size(); ++i) {
            const std::shared_ptr<Device> imported = importedFile(files.at(i));
            const bool genuine = i == 0;
            QCOMPARE(imported->logid == id, genuine);
            QCOMPARE(imported->claimedLogid.has_value(), !genuine);
        }
    }

    // Every model's reading, exported from the copy an export makes, is the stored reading:
    // one with every setting, and one with nothing but its records.
    void everyModelThroughItsFile_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("sparse");
        for (const QString &name : DeviceClasses::modelClassNames()) {
            QTest::addRow("%s", qPrintable(name)) << name << false;
            QTest::addRow("%s, records only", qPrintable(name)) << name << true;
        }
    }
    void everyModelThroughItsFile()
    {
        QFETCH(QString, className);
        QFETCH(bool, sparse);
        StoreTestProfile profile;
        std::shared_ptr<Device> asRead = ReadingFixture::reading(className);
        if (sparse) {
            const DeviceDataRecordList records = asRead->RecordList;
            asRead = DeviceClasses::create(className);
            asRead->RecordList = records;
        }
        QString why;
        const std::shared_ptr<Device> stored = Device::unarchive(Device::archivedData(*asRead), &why);
        QVERIFY2(stored, qPrintable(why));
        const std::shared_ptr<Device> back = importedFile(fileOf(*asRead->copy()));
        QVERIFY(ReadingFingerprint::sameReading(*stored, *back));
        // A signature made on the reading as read keeps the digest of the reading as stored.
        QCOMPARE(ReadingFingerprint::signedDigest(*asRead), ReadingFingerprint::signedDigest(*stored));
        QCOMPARE(ReadingFingerprint::signedDigest(*asRead->copy()), ReadingFingerprint::signedDigest(*stored));
    }

    // What a user sees of the reading and its file changes it: the records, marks, figures,
    // settings and the logger.
    void otherDataIsAnotherReading_data()
    {
        QTest::addColumn<QJsonObject>("file");
        const QJsonObject file = [] {
            StoreTestProfile profile;
            return fileOf(*fixtureReading(QStringLiteral("humidity logger")));
        }();
        QTest::newRow("a record's value") << recordEdited(file, 1, QStringLiteral("P1"), 7.9);
        QTest::newRow("a record's humidity") << recordEdited(file, 0, QStringLiteral("P2"), 55.2);
        QTest::newRow("a missing value given") << recordEdited(file, 2, QStringLiteral("P1"), 5.0);
        QTest::newRow("a record's time moved")
            << recordEdited(file, 1, QStringLiteral("Time"), QStringLiteral("2024-05-01T08:11:00"));
        QTest::newRow("a record's mark") << recordEdited(file, 1, QStringLiteral("Mark"), 0);
        QTest::newRow("a record removed") << recordsEdited(file, [](QJsonArray &r) { r.removeAt(1); });
        QTest::newRow("a record added") << recordsEdited(file, [](QJsonArray &r) { r.append(r.at(2)); });
        QTest::newRow("records swapped") << recordsEdited(file, [](QJsonArray &r) {
            const QJsonValue first = r.at(0);
            r.replace(0, r.at(1));
            r.replace(1, first);
        });
        QTest::newRow("a mark removed") << sectionEdited(file, QStringLiteral("Statistics"), [](QJsonObject &s) {
            s.insert(QStringLiteral("MarkRecords"), QJsonArray());
        });
        QTest::newRow("the highest temperature") << sectionEdited(file, QStringLiteral("Statistics"), [](QJsonObject &s) {
            s.insert(QStringLiteral("MaxTem"), 7.9);
        });
        QTest::newRow("an alarm zone's time") << sectionEdited(file, QStringLiteral("Statistics"), [](QJsonObject &s) {
            s.insert(QStringLiteral("TotalTimeUpTemp"), QJsonArray{0, 0, 0});
        });
        QTest::newRow("the record count") << sectionEdited(file, QStringLiteral("Statistics"), [](QJsonObject &s) {
            s.insert(QStringLiteral("RecordsNumberActual"), 2);
        });
        QTest::newRow("the serial number") << sectionEdited(file, QStringLiteral("Device"), [](QJsonObject &d) {
            d.insert(QStringLiteral("SerialNum"), QStringLiteral("EF12345679"));
        });
        QTest::newRow("the stop time") << sectionEdited(file, QStringLiteral("Device"), [](QJsonObject &d) {
            d.insert(QStringLiteral("StopTime"), QStringLiteral("2024-05-01T08:10:00"));
        });
        QTest::newRow("an upper limit") << sectionEdited(file, QStringLiteral("Parameter"), [](QJsonObject &p) {
            p.insert(QStringLiteral("UpperLimitTemp"), QJsonArray{10, 400, 25.3});
        });
        QTest::newRow("the trip number") << sectionEdited(file, QStringLiteral("Parameter"), [](QJsonObject &p) {
            p.insert(QStringLiteral("TravelNum"), QStringLiteral("T-4712"));
        });
    }
    void otherDataIsAnotherReading()
    {
        QFETCH(QJsonObject, file);
        StoreTestProfile profile;
        const std::shared_ptr<Device> original = fixtureReading(QStringLiteral("humidity logger"));
        QVERIFY(!ReadingFingerprint::sameReading(*original, *importedFile(file)));
    }

    // The id a file's reading takes: the stored reading's only for its readings; an id of its
    // own, the same at every import of the same data and kept by a file written from it,
    // wherever no reading is stored to tell it by.
    void settledId_data()
    {
        QTest::addColumn<QString>("stored"); // what the store holds under the id the file names
        QTest::addColumn<bool>("sameData");
        QTest::addColumn<bool>("keepsTheId");
        QTest::addColumn<bool>("told");
        QTest::newRow("the reading, same data") << "reading" << true << true << false;
        QTest::newRow("the reading, other data") << "reading" << false << false << true;
        QTest::newRow("an archive that does not read") << "broken" << true << false << true;
        QTest::newRow("nothing") << "nothing" << true << false << false;
        QTest::newRow("signatures from files only") << "imported signatures" << false << false << false;
        QTest::newRow("signatures made here, no data set") << "signatures made here" << true << false << false;
        QTest::newRow("a data set without a recording") << "row without recording" << false << false << false;
    }
    void settledId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, sameData);
        QFETCH(bool, keepsTheId);
        QFETCH(bool, told);
        StoreTestProfile profile;
        const QString id = QStringLiteral("log-stored");
        const std::shared_ptr<Device> reading = fixtureReading(QStringLiteral("humidity logger"));
        if (stored == u"reading")
            storeReading(id, Device::archivedData(*reading));
        else if (stored == u"broken")
            storeReading(id, QByteArrayLiteral("not an archive"));
        else if (stored == u"row without recording")
            storeReading(id, QByteArray());
        else if (stored != u"nothing")
            storeSignature(id, stored == u"imported signatures");

        std::shared_ptr<Device> fromFile = fixtureReading(QStringLiteral("humidity logger"));
        if (!sameData)
            fromFile->RecordList[1].Temperature = 7.9f;
        if (stored == u"broken")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not unarchive")));
        const auto times = ReadingFingerprint::Times::AsWritten;
        const StoreFetch<ClaimedDataSet::Settled> settled = ClaimedDataSet::settle(*fromFile, id, times, {});
        QVERIFY2(settled, qPrintable(settled.error));
        QCOMPARE(settled.value.logid == id, keepsTheId);
        QCOMPARE(settled.value.notTheStoredReading, told);
        if (!keepsTheId) {
            QCOMPARE(settled.value.logid.size(), 32);
            QCOMPARE(settled.value.logid, ClaimedDataSet::idOfItsOwn(ClaimedDataSet::fileBinding(*fromFile, times, {})));
            // A file written from it names that id, and keeps it.
            const StoreFetch<ClaimedDataSet::Settled> again =
                ClaimedDataSet::settle(*fromFile, settled.value.logid, times, {});
            QCOMPARE(again.value.logid, settled.value.logid);
            QVERIFY(!again.value.notTheStoredReading);
        }
        // A file that names no data set takes the id of its own.
        QCOMPARE(ClaimedDataSet::settle(*fromFile, QString(), times, {}).value.logid,
                 ClaimedDataSet::idOfItsOwn(ClaimedDataSet::fileBinding(*fromFile, times, {})));
    }
};

CORVANE_TEST_MAIN(tst_ReadingFingerprint)
#include "tst_readingfingerprint.moc"
