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
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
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

namespace Inspect = PdfInspection;

namespace {

constexpr int kNightCount = 30; // 00:00 to 04:50
constexpr qint64 kNightStep = 600;

// A night's reading as the simulated logger holds it: its clock at a fixed offset from UTC.
struct Night
{
    QDate day;
    int offset = 0;

    QDateTime wall(int index) const { return QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(index * kNightStep); }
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
    image.memory.startTime = QDateTime(night.day, QTime(0, 0), QTimeZone(night.offset));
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
