// The record pages of the data report: where each record lands, the date-or-time rule, the
// words of samples without a reading, and the colours. Read back with poppler.

#include "PdfInspection.h"
#include "ReportFixtures.h"

#include "foundation/dates/DateDisplay.h"
#include "reports/pdf/PDFCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixtures;
namespace Inspect = PdfInspection;
using Ink = Inspect::Ink;

namespace {

// The values are printed at 5 points: thin strokes show their colour at this resolution.
constexpr int kDpi = 432;

// The words of the record in block `block`, row `row` (time, temperature, humidity), left
// to right.
QStringList rowWords(const QList<Inspect::Word> &words, int block, int row, QList<QRectF> *boxes = nullptr)
{
    const qreal x0 = 67 + 94 * block;
    const qreal y = 757 - 10 * row;
    QList<Inspect::Word> found;
    for (const auto &w : words) {
        if (w.left() >= x0 - 1 && w.left() < x0 + 90 && w.bottomUp() > y - 3 && w.bottomUp() < y + 4)
            found.append(w);
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.left() < b.left(); });
    QStringList texts;
    for (const auto &w : found) {
        texts << w.text;
        if (boxes)
            boxes->append(w.box);
    }
    return texts;
}

QString dateOf(const QDateTime &d)
{
    return formatDate(d);
}

} // namespace

class tst_PdfRecordPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_profile = std::make_unique<StoreTestProfile>();
    }
    void cleanupTestCase() { m_profile.reset(); }

    // Five blocks of 71 rows, filled top to bottom, left to right; the 356th record opens
    // the next page.
    void placement()
    {
        const DevicePtr device = usbReading(356);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(PDFCreator().exportPDF(pdf, false, *device, graphPicture(), device->RecordList));
        const auto page2 = Inspect::words(pdf, 2);
        const auto time = [](int index) { return formatTime(at(1, 8, 0).addSecs(60 * index)); };
        QCOMPARE(rowWords(page2, 0, 0).value(0), dateOf(at(1, 8, 0)));
        QCOMPARE(rowWords(page2, 0, 70).value(0), time(70));
        QCOMPARE(rowWords(page2, 1, 0).value(0), time(71));
        QCOMPARE(rowWords(page2, 4, 70).value(0), time(354));
        const auto page3 = Inspect::words(pdf, 3);
        // A page starts with the date, unless its first record is from today.
        QCOMPARE(rowWords(page3, 0, 0).value(0), dateOf(at(1, 8, 0)));
        QCOMPARE(rowWords(page3, 0, 1), QStringList());
        const QString text = Inspect::text(pdf, 3);
        QVERIFY(text.contains(QStringLiteral("3/3")));
        const QString last = format(at(1, 8, 0).addSecs(60 * 355));
        QVERIFY2(text.contains(QStringLiteral("从%1至%1").arg(last)), qPrintable(text));
    }

    // The words and colours of every kind of sample.
    void samples()
    {
        const DevicePtr device = DeviceClasses::create(QStringLiteral("ZI4DadHUsb")); // pause-capable, humidity
        setLimits(*device->config);
        const auto r = [&](int minute, std::optional<float> t, std::optional<float> h) {
            return record(at(1, 8, minute), t, h);
        };
        DeviceDataRecordList list = {
            r(0, 5.0f, 50.0f),   // 0 first row: the date
            r(1, 9.0f, 85.0f),   // 1 above both upper limits
            r(2, 1.0f, 15.0f),   // 2 below both lower limits
            r(3, 9.5f, 85.5f),   // 3 marked: green although beyond the limits
            r(4, -100.0f, -100.0f), // 4 no value
            r(5, std::nullopt, std::nullopt), // 5 fault flag
            r(6, std::nullopt, std::nullopt), // 6 pause
            r(7, std::nullopt, 400.0f),       // 7 fault; humidity probe missing
            r(8, -1000.0f, -400.0f),          // 8 no value; probe missing
            r(9, 300.0f, 300.0f),             // 9 at the sentinel: no value that counts
            record(at(2, 0, 0), 5.0f, 50.0f), // 10 a new day: the date again
            record(at(2, 0, 1), 5.0f, 50.0f), // 11
        };
        list[5].isLowBattery = true;
        list[6].PauseFlagBit = 1;
        device->RecordList = list;
        device->TagRecordList = {list[3]};

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(PDFCreator().exportPDF(pdf, false, *device, graphPicture(), list));
        const auto words = Inspect::words(pdf, 2);
        const QImage page = Inspect::render(pdf, 2, kDpi, 200);
        QVERIFY(!page.isNull());

        struct Expect
        {
            QString time, temperature, humidity;
            Ink temperatureInk, humidityInk;
        };
        const QList<Expect> expected = {
            {dateOf(at(1, 8, 0)), "5.0", "50.0", Ink::Black, Ink::Black},
            {"08:01:00", "9.0", "85.0", Ink::Red, Ink::Red},
            {"08:02:00", "1.0", "15.0", Ink::Blue, Ink::Blue},
            {"08:03:00", "9.5", "85.5", Ink::Green, Ink::Green},
            {"08:04:00", "NC", "NC", Ink::Black, Ink::Black},
            {"08:05:00", "NC", "NC", Ink::Black, Ink::Black},
            {"08:06:00", "暂停", "暂停", Ink::Black, Ink::Black},
            {"08:07:00", "故障", "--", Ink::Black, Ink::Black},
            {"08:08:00", "NC", "--", Ink::Black, Ink::Black},
            {"08:09:00", "故障", "故障", Ink::Black, Ink::Black},
            {dateOf(at(2, 0, 0)), "5.0", "50.0", Ink::Black, Ink::Black},
            {"00:01:00", "5.0", "50.0", Ink::Black, Ink::Black},
        };
        for (int k = 0; k < expected.size(); ++k) {
            QList<QRectF> boxes;
            const QStringList row = rowWords(words, 0, k, &boxes);
            const Expect &e = expected.at(k);
            QCOMPARE(row, (QStringList{e.time, e.temperature, e.humidity}));
            QCOMPARE(Inspect::inkIn(page, boxes.at(1), kDpi), e.temperatureInk);
            QCOMPARE(Inspect::inkIn(page, boxes.at(2), kDpi), e.humidityInk);
        }
        const QStringList titles = rowWords(Inspect::words(pdf, 2), 0, -1);
        QCOMPARE(titles, (QStringList{"时间", "℃", "%RH"}));
    }

    // Limits that are not in use colour nothing.
    void unusedLimits()
    {
        const DevicePtr device = usbReading(0);
        device->config->TempAlarmHigh1 = 300.0; // unused on generation 0
        device->config->TempAlarmLow1 = std::nullopt;
        device->config->HumiAlarmHigh = std::nullopt;
        device->config->HumiAlarmLow = -300.0;
        device->RecordList = {record(at(1, 8, 0), 250.0f, 95.0f), record(at(1, 8, 1), -50.0f, -5.0f)};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(PDFCreator().exportPDF(pdf, false, *device, graphPicture(), device->RecordList));
        const auto words = Inspect::words(pdf, 2);
        const QImage page = Inspect::render(pdf, 2, kDpi, 200);
        for (int k = 0; k < 2; ++k) {
            QList<QRectF> boxes;
            QCOMPARE(rowWords(words, 0, k, &boxes).size(), 3);
            QCOMPARE(Inspect::inkIn(page, boxes.at(1), kDpi), Ink::Black);
            QCOMPARE(Inspect::inkIn(page, boxes.at(2), kDpi), Ink::Black);
        }
    }

    // The second column follows the logger: humidity, a second temperature, or nothing.
    void secondColumn_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<int>("probeType");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("firstRow");
        QTest::newRow("temperature only") << "MirEX8T" << 0 << 0 << QStringList{"时间", "℃"}
                                          << QStringList{dateOf(at(1, 8, 0)), "20.0"};
        QTest::newRow("second temperature") << "HDQ6" << 21 << 0 << QStringList{"时间", "℃", "℃"}
                                            << QStringList{dateOf(at(1, 8, 0)), "20.0", "50.0"};
        QTest::newRow("second temperature by probe type") << "HDQ6GPro" << 0 << 7 << QStringList{"时间", "℃", "℃"}
                                                          << QStringList{dateOf(at(1, 8, 0)), "20.0", "50.0"};
    }
    void secondColumn()
    {
        QFETCH(QString, model);
        QFETCH(int, sensorType);
        QFETCH(int, probeType);
        const DevicePtr device = DeviceClasses::create(model);
        device->config->sensorType = sensorType;
        device->config->NewProbeType = probeType;
        device->config->TempUnits = 0;
        device->RecordList = minuteRecords(3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(PDFCreator().exportPDF(pdf, false, *device, graphPicture(), device->RecordList));
        const auto words = Inspect::words(pdf, 2);
        QTEST(rowWords(words, 0, -1), "titles");
        QTEST(rowWords(words, 0, 0), "firstRow");
    }

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

CORVANE_TEST_MAIN(tst_PdfRecordPage)
#include "tst_pdfrecordpage.moc"
