// The reports of one reading tell the same facts: the PDF report, the workbook of the
// reading and the overview workbook, for a reading imported from a data file.

#include "PdfInspection.h"
#include "XlsxReader.h"

#include "devices/Device.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace Inspect = PdfInspection;

namespace {

// The hand-written data file, read as a humidity logger's that raised both alarms. The
// import keeps only the time of each first-alarm record.
std::shared_ptr<Device> importedReading()
{
    QString error;
    const std::optional<QJsonValue> decoded =
        QVCommonFileCreator::decodeCSFFile(TestSupport::testDataPath(QStringLiteral("data/files/golden.csf")), &error);
    if (!decoded)
        qFatal("golden file unreadable: %s", qPrintable(error));
    QJsonObject document = decoded->toObject();
    QJsonObject device = document.value(QStringLiteral("Device")).toObject();
    device.insert(QStringLiteral("Model"), 307);
    document.insert(QStringLiteral("Device"), device);
    QJsonObject statistics = document.value(QStringLiteral("Statistics")).toObject();
    statistics.insert(QStringLiteral("FirstTiggeredTemp"), QStringLiteral("2024-05-01T08:10:00"));
    statistics.insert(QStringLiteral("FirstTiggeredHumi"), QStringLiteral("2024-05-01T08:15:30"));
    document.insert(QStringLiteral("Statistics"), statistics);
    std::shared_ptr<Device> reading = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), &error);
    if (!reading)
        qFatal("golden file not imported: %s", qPrintable(error));
    return reading;
}

// The text of the cell right of the first cell that reads `label`.
QString beside(const XlsxReader::Sheet &sheet, const QString &label)
{
    for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
        if (it->text == label) {
            const auto next = sheet.cells.constFind({it.key().first, it.key().second + 1});
            return next == sheet.cells.constEnd() ? QString() : next->text;
        }
    }
    return QStringLiteral("no cell reads ") + label;
}

// The words on the label's line right of it, joined by spaces.
QString besideInPdf(const QList<Inspect::Word> &words, const QString &label)
{
    const Inspect::Word l = Inspect::findWord(words, label);
    if (l.text.isEmpty())
        return QStringLiteral("no word reads ") + label;
    QStringList right;
    for (const Inspect::Word &w : words) {
        if (w.left() > l.box.right() && w.left() < l.box.right() + 150 && qAbs(w.box.bottom() - l.box.bottom()) < 1)
            right << w.text;
    }
    return right.join(QLatin1Char(' '));
}

} // namespace

class tst_ReportAgreement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void firstAlarmTimes()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const std::shared_ptr<Device> reading = importedReading();
        const QString picture = TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        PDFCreator pdfCreator;
        QVERIFY2(pdfCreator.exportPDF(pdf, false, *reading, picture, reading->RecordList),
                 qPrintable(pdfCreator.errorString()));
        QString error;
        const QString single = dir.filePath(QStringLiteral("report.xlsx"));
        QVERIFY2(ExcelCreator().exportXls(single, false, false, *reading, picture, reading->RecordList, &error),
                 qPrintable(error));
        const QString overview = dir.filePath(QStringLiteral("overview.xlsx"));
        QVERIFY2(ExcelCreator().exportXlsMulti(overview, false, {reading}, picture, {}, {}, &error), qPrintable(error));
        const std::optional<XlsxReader::Workbook> singleBook = XlsxReader::read(single, &error);
        QVERIFY2(singleBook, qPrintable(error));
        const std::optional<XlsxReader::Workbook> overviewBook = XlsxReader::read(overview, &error);
        QVERIFY2(overviewBook, qPrintable(error));

        const QList<Inspect::Word> words = Inspect::words(pdf, 1);
        const struct
        {
            QString label;
            QString time;
        } alarms[] = {{QStringLiteral("首次报警(温度)"), QStringLiteral("08:10:00")},
                      {QStringLiteral("首次报警(湿度)"), QStringLiteral("08:15:30")}};
        for (const auto &alarm : alarms) {
            const QString inPdf = besideInPdf(words, alarm.label + QLatin1Char(':'));
            const QString inWorkbook = beside(singleBook->sheets.first(), alarm.label);
            const QString inOverview = beside(overviewBook->sheets.first(), alarm.label);
            QVERIFY2(inPdf.contains(alarm.time), qPrintable(inPdf));
            QVERIFY2(inWorkbook.contains(alarm.time), qPrintable(inWorkbook));
            QCOMPARE(inOverview, inWorkbook);
            QVERIFY2(inPdf.contains(inWorkbook.section(QLatin1Char(' '), 0, 0)), qPrintable(inPdf + " / " + inWorkbook));
        }
    }
};

CORVANE_TEST_MAIN(tst_ReportAgreement)
#include "tst_reportagreement.moc"
