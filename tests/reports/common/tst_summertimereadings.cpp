// A reading through the night summer time begins or ends, read from a logger whose clock does
// not change with summer time, on a computer in a zone that changes that night: its data
// files and its reports carry the logger's own times, each record's once, and the recording
// lasts what the logger recorded. The expected times are worked out from the simulated
// logger's start and interval, never taken from the program.

#include "PdfInspection.h"
#include "XlsxReader.h"

#include "devices/Device.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreEntities.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFingerprint.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/EarlierBuilds.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

namespace Inspect = PdfInspection;

namespace {

constexpr int kNightCount = 30; // 00:00 to 04:50
constexpr qint64 kNightStep = 600;

// A night's reading as the simulated logger holds it: its clock at a fixed offset from UTC.
struct Night
{
    QDate day;
    int offset = 0;
    QTime start = QTime(0, 0);

    QDateTime wall(int index) const { return QDateTime(day, start, Qt::UTC).addSecs(index * kNightStep); }
    QString fileText(int index) const
    {
        return QLocale::c().toString(wall(index), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    }
    QString timeText(int index) const { return QLocale::c().toString(wall(index), QStringLiteral("HH:mm:ss")); }
    qint64 instant(int index) const { return wall(index).toSecsSinceEpoch() - offset; }
};

std::unique_ptr<SimulatedUsbLogger> nightLogger(const QString &className, int mode, const Night &night)
{
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, kNightCount, quint16(mode));
    image.memory.intervalSeconds = kNightStep;
    image.memory.startTime = QDateTime(night.day, night.start, QTimeZone(night.offset));
    image.memory.clock = image.memory.sampleTime(kNightCount);
    image.render();
    auto rig = std::make_unique<SimulatedUsbLogger>(className, image);
    if (!rig->open() || !rig->device().readData())
        return nullptr;
    return rig;
}

// The "Time" texts of a document's records, in order.
QStringList recordTexts(const QJsonObject &document)
{
    QStringList texts;
    for (const QJsonValue &record : document.value(QStringLiteral("Records")).toArray())
        texts << record.toObject().value(QStringLiteral("Time")).toString();
    return texts;
}

QStringList expectedTexts(const Night &night)
{
    QStringList texts;
    for (int i = 0; i < kNightCount; ++i)
        texts << night.fileText(i);
    return texts;
}

// Where the records of a reading differ from the logger's: shown time or instant.
QString recordsDiffer(const Device &device, const Night &night)
{
    if (device.RecordList.size() != kNightCount)
        return QStringLiteral("%1 records").arg(device.RecordList.size());
    for (int i = 0; i < kNightCount; ++i) {
        const std::optional<QDateTime> &date = device.RecordList.at(i).date;
        if (!date)
            return QStringLiteral("record %1 has no time").arg(i);
        if (formatGeneralData(*date) != night.fileText(i) || date->toSecsSinceEpoch() != night.instant(i))
            return QStringLiteral("record %1 shows %2 at %3, the logger %4 at %5")
                .arg(i)
                .arg(formatGeneralData(*date))
                .arg(date->toSecsSinceEpoch())
                .arg(night.fileText(i))
                .arg(night.instant(i));
    }
    return QString();
}

// The text right of the first cell that reads `label`.
QString cellBeside(const XlsxReader::Sheet &sheet, const QString &label)
{
    for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
        if (it->text == label) {
            const auto next = sheet.cells.constFind({it.key().first, it.key().second + 1});
            return next == sheet.cells.constEnd() ? QString() : next->text;
        }
    }
    return QStringLiteral("no cell reads ") + label;
}

// Where a reading of the round-trip table comes from.
enum class Source {
    LoggerRead,     // a logger whose clock does not change with summer time
    OldRuleArchive, // an archive whose instants are the logger's wall times read as local time
    KeylessArchive, // a logger's reading archived on its one clock without naming it
    LocalTimeCsf,   // a data file whose texts show each record in the local time of its computer
};

QString localText(const QDateTime &instant)
{
    return QLocale::c().toString(instant.toLocalTime(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString periodText(qint64 seconds)
{
    return QStringLiteral("%1D %2H %3M %4S").arg(seconds / 86400).arg(seconds % 86400 / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

// A logger's wall time read as local time, as archives that name no clock and earlier
// builds hold it. Qt finds no local time in the hour skipped in spring; the program reads one with the
// offset before the change there.
QDateTime oldRuleInstant(const QDateTime &wall, const QDate &day)
{
    const QDateTime local(wall.date(), wall.time());
    if (local.isValid())
        return local;
    return QDateTime(wall.date(), wall.time(), Qt::UTC).addSecs(-QDateTime(day, QTime(0, 0)).offsetFromUtc());
}

// What a reading shows: its records' times and the length of the recording.
struct Shown
{
    QStringList times;
    QString period;
};

// Where what a reading shows differs from `expected`: each record's time as the date
// formatter shows it (table, PDF, workbook) and as the data file writes it, the first and
// last record of the statistics, and the recording period.
QString showsOtherwise(const Device &device, const Shown &expected)
{
    QStringList formatted;
    for (const DeviceDataRecord &record : device.RecordList)
        formatted << (record.date ? formatGeneralData(*record.date) : QStringLiteral("(none)"));
    if (formatted != expected.times)
        return QStringLiteral("shown %1, written %2").arg(formatted.join(QLatin1Char(' ')), expected.times.join(QLatin1Char(' ')));
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(device, &error);
    if (!document)
        return QStringLiteral("no data file: ") + error;
    if (recordTexts(*document) != expected.times)
        return QStringLiteral("data file %1").arg(recordTexts(*document).join(QLatin1Char(' ')));
    const QJsonObject statistics = document->value(QStringLiteral("Statistics")).toObject();
    const QString first = statistics.value(QStringLiteral("FirstRecordTime")).toString();
    const QString last = statistics.value(QStringLiteral("LastRecordTime")).toString();
    const QString period = statistics.value(QStringLiteral("ElapsedTimeDesc")).toString();
    if (first != expected.times.constFirst() || last != expected.times.constLast() || period != expected.period)
        return QStringLiteral("statistics from %1 to %2 lasting %3, written from %4 to %5 lasting %6")
            .arg(first, last, period, expected.times.constFirst(), expected.times.constLast(), expected.period);
    return QString();
}

// The same reading after the store has kept it.
std::shared_ptr<Device> throughStore(const Device &device, QString *error)
{
    DeviceLog log;
    log.logid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    log.data = Device::archivedData(device);
    if (const StoreResult saved = LocalStore::shared().save(log); !saved) {
        *error = saved.error;
        return nullptr;
    }
    const StoreFetch<std::optional<DeviceLog>> fetched =
        LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), log.logid);
    if (!fetched || !fetched.value) {
        *error = fetched ? QStringLiteral("the data set is not in the store") : fetched.error;
        return nullptr;
    }
    return Device::unarchive(fetched.value->data, error);
}

} // namespace

class tst_SummerTimeReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // A data file written, read back and written again, and a reading archived, read back
    // and archived again, keep every record's time.
    void filesKeepTheLoggersClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("offset");
        const QDate berlinSpring(2024, 3, 31), berlinAutumn(2024, 10, 27);
        const QDate newYorkSpring(2024, 3, 10), newYorkAutumn(2024, 11, 3);
        QTest::newRow("Berlin spring, 8-byte")
            << QByteArray("Europe/Berlin") << QStringLiteral("KQ5") << 0 << berlinSpring << 3600;
        QTest::newRow("Berlin autumn, compact")
            << QByteArray("Europe/Berlin") << QStringLiteral("HDQ_8A") << 0xD009 << berlinAutumn << 7200;
        QTest::newRow("New York spring, Pro")
            << QByteArray("America/New_York") << QStringLiteral("HDQ6GPro") << 0 << newYorkSpring << -18000;
        QTest::newRow("New York autumn, 8-byte")
            << QByteArray("America/New_York") << QStringLiteral("KQ5") << 0 << newYorkAutumn << -14400;
        QTest::newRow("London spring, 8-byte")
            << QByteArray("Europe/London") << QStringLiteral("KQ5") << 0 << berlinSpring << 0;
    }

    void filesKeepTheLoggersClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, className);
        QFETCH(int, mode);
        QFETCH(QDate, day);
        QFETCH(int, offset);
        const ZoneScope inZone(zone);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const Night night{day, offset};
        const std::unique_ptr<SimulatedUsbLogger> rig = nightLogger(className, mode, night);
        QVERIFY(rig);
        Device &reading = rig->device();
        QCOMPARE(recordsDiffer(reading, night), QString());

        QVCommonFileCreator creator;
        QString error;
        const std::optional<QJsonObject> written = creator.exportDocument(reading, &error);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(recordTexts(*written), expectedTexts(night));
        const QJsonObject writtenStatistics = written->value(QStringLiteral("Statistics")).toObject();
        QCOMPARE(writtenStatistics.value(QStringLiteral("FirstRecordTime")).toString(), night.fileText(0));

        const QString csf = dir.filePath(QStringLiteral("night.csf"));
        QVERIFY2(creator.exportCommonFile(csf, reading, &error), qPrintable(error));
        const std::shared_ptr<Device> imported =
            creator.convertToModelWithDictionary(QVCommonFileCreator::decodeCSFFile(csf, &error), &error);
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(recordsDiffer(*imported, night), QString());
        QVERIFY(imported->statistics->StartRecordTime);
        QCOMPARE(imported->statistics->StartRecordTime->toSecsSinceEpoch(), night.instant(0));
        const std::optional<QJsonObject> again = creator.exportDocument(*imported, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(recordTexts(*again), expectedTexts(night));
        const QJsonObject againStatistics = again->value(QStringLiteral("Statistics")).toObject();
        for (const char *key : {"FirstRecordTime", "LastRecordTime", "FirstTiggeredTemp", "FirstTiggeredHumi",
                                "ElapsedTimeDesc"}) {
            QCOMPARE(againStatistics.value(QLatin1StringView(key)), writtenStatistics.value(QLatin1StringView(key)));
        }

        const QString acvn = dir.filePath(QStringLiteral("night.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(acvn, reading, reading.RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> unarchived = AcvnFile::read(acvn, &error);
        QVERIFY2(unarchived, qPrintable(error));
        QCOMPARE(recordsDiffer(*unarchived, night), QString());
        const QString acvnAgain = dir.filePath(QStringLiteral("again.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(acvnAgain, *unarchived, unarchived->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> twice = AcvnFile::read(acvnAgain, &error);
        QVERIFY2(twice, qPrintable(error));
        QCOMPARE(recordsDiffer(*twice, night), QString());
        const std::optional<QJsonObject> fromArchive = creator.exportDocument(*twice, &error);
        QVERIFY2(fromArchive, qPrintable(error));
        QCOMPARE(recordTexts(*fromArchive), expectedTexts(night));
    }

    // Every reading comes back from the store, an ACVN file and a CSF file showing what it
    // showed before: a logger's reading on the logger's one clock (also one whose first record
    // lies in the hour skipped in spring, and one archived without naming its clock), and a
    // reading in local time per record (an archive that names no clock, a file that
    // repeats the autumn hour or jumps the spring one) in local time per record.
    void readingsComeBackAsWritten_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("source");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("offset"); // the logger clock's
        struct Zone
        {
            const char *name;
            QByteArray id;
            QDate spring;
            QDate autumn;
            int winter;
            QTime skipped; // a time in the hour skipped in spring
        };
        const QList<Zone> zones{
            {"Berlin", "Europe/Berlin", QDate(2024, 3, 31), QDate(2024, 10, 27), 3600, QTime(2, 30)},
            {"New York", "America/New_York", QDate(2024, 3, 10), QDate(2024, 11, 3), -18000, QTime(2, 30)},
            {"London", "Europe/London", QDate(2024, 3, 31), QDate(2024, 10, 27), 0, QTime(1, 20)},
        };
        const int logger = int(Source::LoggerRead), oldRule = int(Source::OldRuleArchive),
                  keyless = int(Source::KeylessArchive), csf = int(Source::LocalTimeCsf);
        const QTime midnight(0, 0);
        for (const Zone &z : zones) {
            const auto row = [&z](const char *what) -> QTestData & { return QTest::addRow("%s, %s", z.name, what); };
            row("logger read from the skipped hour") << z.id << logger << z.spring << z.skipped << z.winter;
            row("logger read through spring") << z.id << logger << z.spring << midnight << z.winter;
            row("logger read through autumn") << z.id << logger << z.autumn << midnight << z.winter + 3600;
            row("old archive through spring") << z.id << oldRule << z.spring << midnight << z.winter;
            row("old archive through autumn") << z.id << oldRule << z.autumn << midnight << z.winter + 3600;
            row("one-clock archive without its key through spring") << z.id << keyless << z.spring << midnight << z.winter;
            row("one-clock archive without its key through autumn") << z.id << keyless << z.autumn << midnight << z.winter + 3600;
            row("local-time CSF repeating the autumn hour") << z.id << csf << z.autumn << midnight << z.winter + 3600;
            row("local-time CSF jumping the spring hour") << z.id << csf << z.spring << midnight << z.winter;
        }
    }

    void readingsComeBackAsWritten()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, source);
        QFETCH(QDate, day);
        QFETCH(QTime, start);
        QFETCH(int, offset);
        const ZoneScope inZone(zone);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const Night night{day, offset, start};
        const std::unique_ptr<SimulatedUsbLogger> rig = nightLogger(QStringLiteral("KQ5"), 0, night);
        QVERIFY(rig);
        QString error;

        // The reading, and what it shows: worked out from the logger's clock, or from the
        // local time of the instants.
        std::shared_ptr<Device> reading;
        Shown written;
        switch (Source(source)) {
        case Source::LoggerRead:
            reading = rig->device().copy();
            written.times = expectedTexts(night);
            written.period = periodText((kNightCount - 1) * kNightStep);
            break;
        case Source::OldRuleArchive: {
            const std::shared_ptr<Device> old = rig->device().copy();
            old->forEachRecordingTime([&day](std::optional<QDateTime> &time) {
                if (time)
                    time = oldRuleInstant(RecordingClock::wallClockOf(*time), day);
            });
            // Archived as those programs archived it, without any key naming the clock.
            const QByteArray archive = EarlierBuilds::withoutClockKeys(Device::archivedData(*old));
            QVERIFY(!archive.isEmpty());
            reading = Device::unarchive(archive, &error);
            QVERIFY2(reading, qPrintable(error));
            const auto oldInstant = [&night](int i) { return oldRuleInstant(night.wall(i), night.day); };
            for (int i = 0; i < kNightCount; ++i)
                written.times << localText(oldInstant(i));
            written.period = periodText(oldInstant(0).secsTo(oldInstant(kNightCount - 1)));
            break;
        }
        case Source::KeylessArchive: {
            const QByteArray archive = EarlierBuilds::withoutClockKeys(Device::archivedData(rig->device()));
            QVERIFY(!archive.isEmpty());
            reading = Device::unarchive(archive, &error);
            QVERIFY2(reading, qPrintable(error));
            written.times = expectedTexts(night);
            written.period = periodText((kNightCount - 1) * kNightStep);
            break;
        }
        case Source::LocalTimeCsf: {
            const QDateTime first = QDateTime(day, start).toUTC();
            for (int i = 0; i < kNightCount; ++i)
                written.times << localText(first.addSecs(i * kNightStep));
            written.period = periodText((kNightCount - 1) * kNightStep);
            QVCommonFileCreator creator;
            std::optional<QJsonObject> document = creator.exportDocument(rig->device(), &error);
            QVERIFY2(document, qPrintable(error));
            QJsonArray records = document->value(QStringLiteral("Records")).toArray();
            QCOMPARE(records.size(), kNightCount);
            for (int i = 0; i < kNightCount; ++i) {
                QJsonObject record = records.at(i).toObject();
                record.insert(QStringLiteral("Time"), written.times.at(i));
                records.replace(i, record);
            }
            document->insert(QStringLiteral("Records"), records);
            QJsonObject statistics = document->value(QStringLiteral("Statistics")).toObject();
            statistics.insert(QStringLiteral("FirstRecordTime"), written.times.constFirst());
            statistics.insert(QStringLiteral("LastRecordTime"), written.times.constLast());
            statistics.remove(QStringLiteral("MarkRecords"));
            document->insert(QStringLiteral("Statistics"), statistics);
            QJsonObject logger = document->value(QStringLiteral("Device")).toObject();
            logger.insert(QStringLiteral("StartTime"), written.times.constFirst());
            logger.insert(QStringLiteral("StopTime"), written.times.constLast());
            document->insert(QStringLiteral("Device"), logger);
            reading = creator.convertToModelWithDictionary(QJsonValue(*document), &error);
            QVERIFY2(reading, qPrintable(error));
            break;
        }
        }
        QCOMPARE(showsOtherwise(*reading, written), QString());

        const std::shared_ptr<Device> stored = throughStore(*reading, &error);
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(showsOtherwise(*stored, written), QString());
        const std::shared_ptr<Device> storedAgain = throughStore(*stored, &error);
        QVERIFY2(storedAgain, qPrintable(error));
        QCOMPARE(showsOtherwise(*storedAgain, written), QString());

        const QString acvn = dir.filePath(QStringLiteral("reading.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(acvn, *reading, reading->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> unarchived = AcvnFile::read(acvn, &error);
        QVERIFY2(unarchived, qPrintable(error));
        QCOMPARE(showsOtherwise(*unarchived, written), QString());
        const QString acvnAgain = dir.filePath(QStringLiteral("again.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(acvnAgain, *unarchived, unarchived->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> twice = AcvnFile::read(acvnAgain, &error);
        QVERIFY2(twice, qPrintable(error));
        QCOMPARE(showsOtherwise(*twice, written), QString());

        // The stored reading's data file, and its archive, imported again are that reading,
        // on whatever clock the import reads them: the stored reading's signatures are theirs.
        {
            const QString csf = dir.filePath(QStringLiteral("stored.csf"));
            QVERIFY2(QVCommonFileCreator().exportCommonFile(csf, *stored, &error), qPrintable(error));
            const std::shared_ptr<Device> imported = QVCommonFileCreator().convertToModelWithDictionary(
                QVCommonFileCreator::decodeCSFFile(csf, &error), &error);
            QVERIFY2(imported, qPrintable(error));
            QVERIFY(ReadingFingerprint::sameReading(*stored, *imported));
            QVERIFY(ReadingFingerprint::sameReading(*stored, *unarchived));
        }

        // A data file holds wall-clock texts only: an old archive's times, the logger's wall
        // clock read as local time, would read back on one clock from it, as the logger
        // recorded them, not as the instants the archive keeps.
        if (Source(source) == Source::OldRuleArchive)
            return;
        QVCommonFileCreator creator;
        for (const std::shared_ptr<Device> &exported : {reading, twice}) {
            const QString csf = dir.filePath(QStringLiteral("reading.csf"));
            QVERIFY2(creator.exportCommonFile(csf, *exported, &error), qPrintable(error));
            const std::shared_ptr<Device> imported =
                creator.convertToModelWithDictionary(QVCommonFileCreator::decodeCSFFile(csf, &error), &error);
            QVERIFY2(imported, qPrintable(error));
            QCOMPARE(showsOtherwise(*imported, written), QString());
            const std::shared_ptr<Device> importedStored = throughStore(*imported, &error);
            QVERIFY2(importedStored, qPrintable(error));
            QCOMPARE(showsOtherwise(*importedStored, written), QString());
        }
    }

    // The PDF report and the workbook list each record's time once, as the logger showed it,
    // and give the recording its whole length.
    void reportsShowEachTimeOnce_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("offset");
        QTest::newRow("Berlin spring, 8-byte")
            << QByteArray("Europe/Berlin") << QStringLiteral("KQ5") << 0 << QDate(2024, 3, 31) << 3600;
        QTest::newRow("New York spring, compact")
            << QByteArray("America/New_York") << QStringLiteral("HDQ_8A") << 0xD009 << QDate(2024, 3, 10) << -18000;
    }

    void reportsShowEachTimeOnce()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, className);
        QFETCH(int, mode);
        QFETCH(QDate, day);
        QFETCH(int, offset);
        const ZoneScope inZone(zone);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const Night night{day, offset};
        const std::unique_ptr<SimulatedUsbLogger> rig = nightLogger(className, mode, night);
        QVERIFY(rig);
        Device &reading = rig->device();
        const QString picture = TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));
        const QString wholeNight = QStringLiteral("0D 4H 50M 0S");

        const QString pdf = dir.filePath(QStringLiteral("night.pdf"));
        PDFCreator pdfCreator;
        QVERIFY2(pdfCreator.exportPDF(pdf, false, reading, picture, reading.RecordList),
                 qPrintable(pdfCreator.errorString()));
        // The record table (below its column titles) shows the first row's date and every
        // other row's time.
        static const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        QStringList pdfTimes;
        for (const Inspect::Word &word : Inspect::words(pdf, 2)) {
            if (word.bottomUp() < 765 && clock.match(word.text).hasMatch())
                pdfTimes << word.text;
        }
        QStringList expectedTimes;
        for (int i = 1; i < kNightCount; ++i)
            expectedTimes << night.timeText(i);
        QCOMPARE(pdfTimes, expectedTimes);
        QVERIFY2(Inspect::text(pdf, 1).contains(wholeNight), qPrintable(Inspect::text(pdf, 1)));

        QString error;
        const QString workbook = dir.filePath(QStringLiteral("night.xlsx"));
        QVERIFY2(ExcelCreator().exportXls(workbook, false, false, reading, picture, reading.RecordList, &error),
                 qPrintable(error));
        const std::optional<XlsxReader::Workbook> book = XlsxReader::read(workbook, &error);
        QVERIFY2(book, qPrintable(error));
        const XlsxReader::Sheet &sheet = book->sheets.first();
        QStringList cellTimes;
        for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
            const auto numbered = sheet.cells.constFind({it.key().first, 0});
            if (it.key().second == 1 && numbered != sheet.cells.constEnd() && numbered->kind == XlsxReader::Cell::Number)
                cellTimes << it->text.right(8);
        }
        expectedTimes.prepend(night.timeText(0));
        QCOMPARE(cellTimes, expectedTimes);
        QCOMPARE(cellBeside(sheet, QStringLiteral("记录周期")), wholeNight);
    }
};

CORVANE_TEST_MAIN(tst_SummerTimeReadings)
#include "tst_summertimereadings.moc"
