// The summary page of the data report: what each logger family prints, the alarm table,
// the statistics, the marks, the picture, and where the language variants place texts.
// Read back with poppler's text extraction and rendering.

#include "PdfInspection.h"
#include "ReportFixtures.h"

#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/pdf/PDFCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ReportFixtures;
namespace Inspect = PdfInspection;

namespace {

// Ties the exported file to the temporary directory that holds it. QTemporaryDir cannot be copied,
// so a shared pointer lets a Report be returned and copied freely. The directory and the PDF go
// when the last copy goes, so path must not be used after that.
struct Report
{
    std::shared_ptr<QTemporaryDir> dir = std::make_shared<QTemporaryDir>();
    QString path;
};

// Exports one report into a fresh directory. setUp runs on the creator before the export, which is
// where a test sets the language. Leaving out list prints the device's own RecordList, while an
// empty list passed explicitly is handed on as empty.
Report write(const Device &device, const std::function<void(PDFCreator &)> &setUp = {}, bool isCaculate = false,
             std::optional<DeviceDataRecordList> list = std::nullopt, const QString &picture = graphPicture())
{
    Report report;
    report.path = report.dir->filePath(QStringLiteral("summary.pdf"));
    PDFCreator creator;
    if (setUp)
        setUp(creator);
    // A failed export logs the creator's error and still returns the Report. The test then fails
    // at its own checks on the page, with this warning as the clue to the cause.
    if (!creator.exportPDF(report.path, isCaculate, device, picture, list.value_or(device.RecordList)))
        qWarning("export failed: %s", qPrintable(creator.errorString()));
    return report;
}

QString summaryText(const Device &device)
{
    // The temporary Report lives until the end of this full expression, so the file still exists
    // while its text is extracted. Keeping just the path and reading it in a later statement would
    // find the directory already deleted.
    return Inspect::text(write(device).path, 1);
}

} // namespace

// Most tests follow one path: take a fixture device, change a few of its fields, export it through
// write() and inspect page 1. Devices are built anew inside the test functions, so changes made
// for one data row do not reach the next.
class tst_PdfSummary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The application is set up before the profile
    // is made, and the one profile then serves all the tests until cleanupTestCase() drops it.
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_profile = std::make_unique<StoreTestProfile>();
    }
    void cleanupTestCase() { m_profile.reset(); }

    // Texts absent from one family are mostly labels that another family prints, so the rows check
    // each other. "总空间:", for instance, must be missing for USB but present for both HDQ-6 rows,
    // and "循环记录:" must be present for USB but missing for the Pro.
    void variants_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("USB") << "usb"
                             << QStringList{"MirEx 8 TH", "温度&湿度(内置)", "V1.3", "TRIP-42", "CFG-7", "1H 2M 5S",
                                            "1H30M", "UTC +05:30", "循环记录:", "停止模式:", "按键停止+软件停止",
                                            "报警延时", "0D 0H 15M 0S", "累积", "单一"}
                             << QStringList{"总空间:", "超限后间隔缩短", "提示音设置:"};
        QTest::newRow("serial") << "serial"
                                << QStringList{"HDQ-6", "总空间:", "16000", "按键停止:", "温度单位:", "提示音设置:",
                                               "间隔缩短:", "COM-99", "Serial trip", "2024-03-01 08:00:00"}
                                << QStringList{"配置信息", "探头类型:", "报警延时", "累积", "0D 0H 15M 0S"};
        QTest::newRow("HDQ-6 Pro") << "pro"
                                   << QStringList{"HDQ-6 Pro", "总空间:", "100000", "超限后间隔缩短", "存储方式:",
                                                  "UTC -11:30", "报警延时"}
                                   << QStringList{"循环记录:", "停止模式:", "温度&湿度"};
    }
    void variants()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        // A family name other than "usb" or "serial" falls through to the Pro reading. A new row
        // with its own name therefore needs its own branch here, or it would test the wrong
        // logger.
        const DevicePtr device = family == u"usb" ? usbReading() : family == u"serial" ? serialReading() : hdq6ProReading();
        const QString text = summaryText(*device);
        // One extracted page serves every check, and the message carries the whole page text, so a
        // failure shows what was printed in place of the expected words.
        for (const QString &t : shown)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing in\n") + text));
        for (const QString &t : notShown)
            QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" shown in\n") + text));
        // Every Chinese text reads back as written (no look-alike radicals).
        QVERIFY2(text.contains(QStringLiteral("最大值:")) && text.contains(QStringLiteral("首条记录时间:")),
                 qPrintable(text));
    }

    // Zone 13 with 30 minutes must print as 24 - 13 = 11 hours west, with the minutes kept as they
    // are: -11:30. Zone 24 gives 0 but keeps the minus sign. In the stop columns, modes 1 and 3
    // name the key stop while 0 and 2 do not, software stop appears throughout, and usbStop 1
    // appends the USB stop.
    void settingsTexts_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("zoneText");
        QTest::addColumn<int>("stopMode");
        QTest::addColumn<int>("usbStop");
        QTest::addColumn<QString>("stopText");
        QTest::newRow("east, whole hours") << 8 << 0 << "UTC +08:00" << 3 << 0 << "按键停止+软件停止";
        QTest::newRow("west with minutes") << 13 << 30 << "UTC -11:30" << 2 << 1 << "软件停止+USB停止";
        QTest::newRow("24 is zero west") << 24 << 0 << "UTC -00:00" << 1 << 1 << "按键停止+软件停止+USB停止";
        QTest::newRow("quarter hours") << 5 << 45 << "UTC +05:45" << 0 << 0 << "软件停止";
        QTest::newRow("minutes take two digits") << 5 << 5 << "UTC +05:05" << 0 << 0 << "软件停止";
    }
    void settingsTexts()
    {
        QFETCH(int, zone);
        QFETCH(int, minutes);
        QFETCH(int, stopMode);
        QFETCH(int, usbStop);
        const DevicePtr device = usbReading();
        device->config->TimeZone = zone;
        device->config->TimeZoneMin = minutes;
        device->config->StopMode = stopMode;
        device->config->USBStop = usbStop;
        // Words are read instead of plain text because the stop-mode check needs to know where one
        // word ends. Matching against the list demands an equal word, so "软件停止" alone would not
        // pass for a row that printed more than that.
        const QList<Inspect::Word> words = Inspect::words(write(*device).path, 1);
        QStringList all;
        for (const auto &w : words)
            all << w.text;
        // The zone text holds a space and so comes back as two words, such as "UTC" and "+08:00".
        // Joining the words with spaces lets it be searched for as a whole.
        const QString joined = all.join(u' ');
        QFETCH(QString, zoneText);
        QFETCH(QString, stopText);
        QVERIFY2(joined.contains(zoneText), qPrintable(joined));
        // The whole stop-mode text is one word on its row.
        QVERIFY2(all.contains(stopText), qPrintable(joined));
    }

    // A limit at the switched-off value prints its label alone: 300, or 400 for protocol
    // generations 1 to 3 (but 300 for the bridged KQ loggers).
    void switchedOffLimits_data()
    {
        // All three rows are judged on the same figure, 300.0℃. It is hidden for generation 0,
        // printed as a real limit for generation 2, where 400 means off, and hidden again for the
        // bridged model of the same generation.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("protolVer");
        QTest::addColumn<bool>("limitShown");
        QTest::newRow("generation 0") << "MirEX8TH" << 0 << false;
        QTest::newRow("generation 2") << "MirEX8TH" << 2 << true;
        QTest::newRow("bridged KQ, generation 2") << "KQ4THC" << 2 << false;
    }
    void switchedOffLimits()
    {
        QFETCH(QString, model);
        QFETCH(int, protolVer);
        const DevicePtr device = DeviceClasses::create(model);
        setLimits(*device->config);
        device->config->protolVer = quint32(protolVer);
        // The label "高于2:" and the ordinary limit 8.0℃ are required in every row. That way a
        // missing 300.0℃ means the value was left out, not that the row or the whole table failed
        // to print.
        const QString text = summaryText(*device);
        QVERIFY(text.contains(QStringLiteral("高于2:")));
        // QTEST compares the result with the limitShown column of the current data row, so this
        // one line covers both the shown and the hidden cases.
        QTEST(text.contains(QStringLiteral("300.0℃")), "limitShown");
        QVERIFY(text.contains(QStringLiteral("8.0℃")));
    }

    // Rows in alarm print red (upper) or blue (lower); the icon beside the title shows an
    // alarm when any zone alarmed.
    void alarmColoursAndIcon_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<Inspect::Ink>("icon");
        QTest::newRow("upper 1") << "TH1" << Inspect::Ink::Red;
        QTest::newRow("upper 2 only") << "TH2" << Inspect::Ink::Red;
        QTest::newRow("humidity only") << "HH" << Inspect::Ink::Red;
        // A lower alarm still turns the icon red, although its own row in the table prints in
        // blue. The icon tells alarm from no alarm, not upper from lower.
        QTest::newRow("lower 1") << "TL1" << Inspect::Ink::Red;
        QTest::newRow("none") << "" << Inspect::Ink::Green;
    }
    void alarmColoursAndIcon()
    {
        QFETCH(QString, zone);
        QFETCH(Inspect::Ink, icon);
        const DevicePtr device = usbReading();
        DeviceStatistics &s = *device->statistics;
        // All four flags are assigned, so at most the one named by the row is true, whatever the
        // fixture held before. The empty zone name of the last row matches none of them and clears
        // all four.
        s.TH1State = zone == u"TH1";
        s.TH2State = zone == u"TH2";
        s.TL1State = zone == u"TL1";
        s.HHState = zone == u"HH";
        // Gives the second upper limit a real value that differs from the 8.0 of the first. A
        // switched-off limit prints no number, and there would be no word whose colour could be
        // measured.
        device->config->TempAlarmHigh2 = 12.0;
        const Report report = write(*device);
        // At 144 dots per inch one point is two pixels. The same 144 has to go to inkIn() below,
        // because the boxes are given in points and must be scaled to this image.
        const QImage page = Inspect::render(report.path, 1, 144);
        QVERIFY(!page.isNull());
        // The icon's square: (60, 780) to (95, 815), page coordinates from the top: 27 to 62.
        QCOMPARE(Inspect::inkIn(page, QRectF(62, 29, 31, 31), 144), icon);

        const QList<Inspect::Word> words = Inspect::words(report.path, 1);
        // Finds a word on the page and returns the ink inside its box. The look-up has to match
        // from the start of a word, otherwise "2.0℃" could also hit "12.0℃" and the lower limit
        // would be judged by the wrong row.
        const auto inkOf = [&](const QString &prefix) {
            return Inspect::inkIn(page, Inspect::findWord(words, prefix).box, 144);
        };
        QCOMPARE(inkOf(QStringLiteral("8.0℃")), zone == u"TH1" ? Inspect::Ink::Red : Inspect::Ink::Black);
        QCOMPARE(inkOf(QStringLiteral("12.0℃")), zone == u"TH2" ? Inspect::Ink::Red : Inspect::Ink::Black);
        QCOMPARE(inkOf(QStringLiteral("2.0℃")), zone == u"TL1" ? Inspect::Ink::Blue : Inspect::Ink::Black);
        QCOMPARE(inkOf(QStringLiteral("80.0%RH")), zone == u"HH" ? Inspect::Ink::Red : Inspect::Ink::Black);
        QCOMPARE(inkOf(QStringLiteral("理想区域:")), Inspect::Ink::Other); // dark grey
    }

    // Without a temperature alarm the table says so; the humidity rows still follow when the
    // logger has a humidity alarm.
    void noTemperatureAlarm()
    {
        // Three cases in turn: temperature alarm off with humidity limits still printed, both
        // alarms off, and a model whose report must show no humidity at all. The first two use the
        // same device, so the second builds on the TempAlarmType already set to 0.
        const DevicePtr device = usbReading();
        device->config->TempAlarmType = 0;
        QString text = summaryText(*device);
        QVERIFY(text.contains(QStringLiteral("无报警")));
        QVERIFY(!text.contains(QStringLiteral("8.0℃")));
        QVERIFY(text.contains(QStringLiteral("80.0%RH")));

        // Humidity is switched off by its type and by both limits at 300. The "理想区域:" row must
        // then vanish too, since neither quantity has limits left to print.
        device->config->HumiAlarmType = 0;
        device->config->HumiAlarmHigh = 300.0;
        device->config->HumiAlarmLow = 300.0;
        text = summaryText(*device);
        QVERIFY(text.contains(QStringLiteral("无报警")));
        QVERIFY(!text.contains(QStringLiteral("理想区域:")));

        const DevicePtr temperatureOnly = DeviceClasses::create(QStringLiteral("MirEX8T"));
        setLimits(*temperatureOnly->config);
        // Set after setLimits(), so the 0 stands whatever that helper writes to the configuration.
        temperatureOnly->config->TempAlarmType = 0;
        text = summaryText(*temperatureOnly);
        QVERIFY(text.contains(QStringLiteral("无报警")));
        QVERIFY(!text.contains(QStringLiteral("%RH")));
    }

    void statistics()
    {
        const DevicePtr device = usbReading();
        DeviceStatistics &s = *device->statistics;
        // 888.8 must print as N/A while the humidity beside it keeps its figure, giving
        // "N/A/65.5%RH". A mean kinetic temperature of 250.0 must not appear as a number either.
        s.MaxTemp = 888.8f;
        s.MeanKineticTemp = 250.0f;
        DeviceDataRecord first = record(at(1, 8, 0), 5.0f, 50.0f);
        // Just the temperature alarm gets a first record. The humidity one is left as the fixture
        // has it, which must read back as N/A further down.
        s.tempAlarmRecord = first;
        // Filtered: two records spanning 1 day 2 hours 3 minutes 4 seconds, of ten.
        const DeviceDataRecordList filtered = {first, record(at(2, 10, 3, 4), 6.0f, 50.0f)};
        // Passing true for isCaculate brings the "重新计算" title. The extremes still come from
        // device->statistics: the filtered list peaks at 6.0, so the N/A for the maximum can only
        // stem from the 888.8 set above.
        const QString text = Inspect::text(write(*device, {}, true, filtered).path, 1);
        QVERIFY2(text.contains(QStringLiteral("统计信息(重新计算)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("N/A/65.5%RH")));
        QVERIFY(text.contains(QStringLiteral("1.5℃/40.0%RH")));
        QVERIFY(text.contains(QStringLiteral("1D 2H 3M 4S")));
        QVERIFY(!text.contains(QStringLiteral("250.0")));
        QVERIFY(text.contains(format(at(2, 10, 3, 4))));
        const QList<Inspect::Word> words = Inspect::words(write(*device, {}, true, filtered).path, 1);
        // Returns the first word, in list order, that starts right of the label and whose bottom
        // lies within one point of the label's, that is, on the same row. It gives an empty string
        // if there is none. It takes a single word, so a value containing spaces yields just its
        // first part.
        const auto valueRightOf = [&](const QString &label) {
            const Inspect::Word l = Inspect::findWord(words, label);
            for (const auto &w : words) {
                if (w.left() > l.box.right() && qAbs(w.box.bottom() - l.box.bottom()) < 1)
                    return w.text;
            }
            return QString();
        };
        // The total counts the device's own records, the current number those in the filtered
        // list: 10 against 2.
        QCOMPARE(valueRightOf(QStringLiteral("数据总数:")), QStringLiteral("10"));
        QCOMPARE(valueRightOf(QStringLiteral("当前条数:")), QStringLiteral("2"));
        // A printed time is a date and a clock time with a space between, so the word beside the
        // label is the date alone. section() cuts the expected text down to the same part.
        QCOMPARE(valueRightOf(QStringLiteral("首次报警(温度):")), format(at(1, 8, 0)).section(u' ', 0, 0));
        QCOMPARE(valueRightOf(QStringLiteral("首次报警(湿度):")), QStringLiteral("N/A"));
    }

    // A second temperature probe is printed in the temperature unit; its statistics are
    // already in that unit and are not converted again.
    void secondTemperature_data()
    {
        // The serial logger marks a second temperature probe by sensorType 21, the Pro by
        // NewProbeType 7. The Pro row also expects 80.0℃, so limits must follow the temperature
        // unit as well as statistics and marks.
        QTest::addColumn<bool>("pro");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<int>("probeType");
        QTest::addColumn<int>("units");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("double temperature in Fahrenheit") << false << 21 << 0 << 19
                                                          << QStringList{"77.0℉/50.0℉", "&60.5℉"};
        QTest::newRow("probe type 7") << true << 0 << 7 << 0
                                      << QStringList{"77.0℃/50.0℃", "&60.5℃", "80.0℃"};
    }
    void secondTemperature()
    {
        QFETCH(bool, pro);
        QFETCH(int, sensorType);
        QFETCH(int, probeType);
        QFETCH(int, units);
        QFETCH(QStringList, shown);
        const DevicePtr device = pro ? hdq6ProReading() : serialReading();
        device->config->sensorType = sensorType;
        device->config->NewProbeType = probeType;
        device->config->TempUnits = units;
        device->statistics->MaxTemp = 77.0f;
        // The second probe's readings travel in the humidity fields. This 50.0 must come out as
        // 50.0℉: converting it once more would give 50 × 1.8 + 32 = 122.0, the figure the last
        // check forbids.
        device->statistics->MaxHumi = 50.0f;
        device->TagRecordList = {record(at(1, 8, 1), 70.5f, 60.5f)};
        const QString text = summaryText(*device);
        for (const QString &t : shown)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing in\n") + text));
        // Searched over the whole page, so a humidity unit left in the limits, the statistics or
        // the marks would be caught alike.
        QVERIFY(!text.contains(QStringLiteral("%RH")));
        QVERIFY(!text.contains(QStringLiteral("122.0")));
    }

    // Three marks a row in green; the cursor ends two rows below the first row with seven.
    void marks()
    {
        const DevicePtr device = usbReading(20);
        // Mark number n is the record at index n, because index 0 is skipped. The first mark is
        // therefore the reading at 08:01, and the list must hold at least eight records.
        for (int i = 0; i < 7; ++i)
            device->TagRecordList.append(device->RecordList.at(i + 1));
        // A temperature of -100 must print as "NC", while the humidity of the same mark still
        // prints normally.
        device->TagRecordList[6].Temperature = -100.0f;
        const Report report = write(*device);
        const QList<Inspect::Word> words = Inspect::words(report.path, 1);
        const Inspect::Word first = Inspect::findWord(words, QStringLiteral("1:"));
        const Inspect::Word fourth = Inspect::findWord(words, QStringLiteral("4:"));
        const Inspect::Word seventh = Inspect::findWord(words, QStringLiteral("7:"));
        // The mark's number and its date are printed without a space and come back as one word.
        // The clock time is a separate word, hence the cut at the first space.
        QCOMPARE(first.text, QStringLiteral("1:") + format(at(1, 8, 1)).section(u' ', 0, 0));
        QCOMPARE(fourth.left(), first.left());
        // bottomUp() grows towards the top of the page, so a lower row gives a positive
        // difference. Rows are 12 points apart: mark 4 sits one row down at 12 points, mark 7 two
        // rows down at 24.
        QCOMPARE(qRound(first.bottomUp() - fourth.bottomUp()), 12);
        QCOMPARE(qRound(first.bottomUp() - seventh.bottomUp()), 24);
        const QString text = Inspect::text(report.path, 1);
        QVERIFY2(text.contains(QStringLiteral("20.1℃ &50.0%RH")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("NC &50.0%RH")));
        const QImage page = Inspect::render(report.path, 1, 144);
        QCOMPARE(Inspect::inkIn(page, first.box, 144), Inspect::Ink::Green);

        // With no marks the heading must still be printed.
        const DevicePtr none = usbReading();
        const QString empty = summaryText(*none);
        QVERIFY(empty.contains(QStringLiteral("标记时间")));
        QVERIFY(empty.contains(QStringLiteral("N/A")));
    }

    // Chinese and other languages place some texts differently; Spanish and Portuguese
    // texts get more room.
    void languageLayouts_data()
    {
        // The two settings move different texts. rightValueX and fileNameX change with languageZh,
        // so English, Spanish and Portuguese share 410 and 378. creationX and tripX change with
        // the language type, so Chinese and English share 240 and 140.
        QTest::addColumn<bool>("languageZh");
        QTest::addColumn<qint32>("type");
        QTest::addColumn<qreal>("rightValueX");
        QTest::addColumn<qreal>("fileNameX");
        QTest::addColumn<qreal>("creationX");
        QTest::addColumn<qreal>("tripX");
        QTest::newRow("Chinese") << true << LocalizedStringManager::TypeChinese << 420.0 << 392.0 << 240.0 << 140.0;
        QTest::newRow("English") << false << LocalizedStringManager::TypeEnglish << 410.0 << 378.0 << 240.0 << 140.0;
        QTest::newRow("Spanish") << false << LocalizedStringManager::TypeSpanish << 410.0 << 378.0 << 290.0 << 165.0;
        QTest::newRow("Portuguese") << false << LocalizedStringManager::TypePortugueseBrazil << 410.0 << 378.0
                                    << 290.0 << 165.0;
    }
    void languageLayouts()
    {
        QFETCH(bool, languageZh);
        QFETCH(qint32, type);
        const DevicePtr device = usbReading();
        // Both setters must run before the export, which is why they go through setUp. The
        // look-ups below use the Chinese labels in every row, so this test depends on the texts
        // staying Chinese while their places change.
        const Report report = write(*device, [&](PDFCreator &c) {
            c.setLanguageZh(languageZh);
            c.setLanguageType(type);
        });
        const QList<Inspect::Word> words = Inspect::words(report.path, 1);
        const auto x = [&](const QString &prefix) { return Inspect::findWord(words, prefix).left(); };
        // Positions are rounded to whole points, as extracted coordinates are seldom exact. The
        // cast back to qreal is needed because QTEST compares values of the same type as the data
        // column.
        QTEST(qreal(qRound(x(QStringLiteral("V1.3")))), "rightValueX");
        QTEST(qreal(qRound(x(QStringLiteral("CFG-7")))), "rightValueX");
        QTEST(qreal(qRound(x(QStringLiteral("文件名:")))), "fileNameX");
        QTEST(qreal(qRound(x(QStringLiteral("文件创建于:")))), "creationX");
        QTEST(qreal(qRound(x(QStringLiteral("TRIP-42")))), "tripX");
        // Positions are the lower-left corners of the texts on the unflipped page.
        const Inspect::Word title = Inspect::findWord(words, QStringLiteral("数据报告"));
        QCOMPARE(qRound(title.left()), 100);
        QVERIFY2(qAbs(title.bottomUp() - 780) < 3, qPrintable(QString::number(title.bottomUp())));
        const bool wrappedTitles = type == LocalizedStringManager::TypeSpanish
                                   || type == LocalizedStringManager::TypePortugueseBrazil;
        // When the title is wrapped over lines, no single word starts with the full "报警类型", and
        // findWord() hands back a word with empty text. An empty result is thus the sign of
        // wrapping.
        QCOMPARE(Inspect::findWord(words, QStringLiteral("报警类型")).text.isEmpty(), wrappedTitles);
    }

    // A description wrapping to three lines moves everything below it down by the two
    // extra lines.
    void longTripDescription()
    {
        const DevicePtr device = usbReading();
        // Measures the height of the "配置信息" band, which lies below the description. It exports
        // anew on each call, so it picks up the description set between the two calls.
        const auto bandTop = [&]() {
            const auto words = Inspect::words(write(*device).path, 1);
            return Inspect::findWord(words, QStringLiteral("配置信息")).bottomUp();
        };
        const qreal oneLine = bandTop();
        // The space after each phrase gives the text places to break. Thirty repeats make 150
        // characters, enough to fill three lines.
        device->config->TravelDesc = QStringLiteral("冷链运输 ").repeated(30);
        const qreal threeLines = bandTop();
        const qreal moved = oneLine - threeLines;
        // The band sinks, so its distance from the page bottom shrinks and the difference is
        // positive. Two extra lines moving it by 20 to 26 points allow 10 to 13 points a line.
        QVERIFY2(moved > 20 && moved < 26, qPrintable(QString::number(moved)));
        // Nothing of it is cut off.
        QString text = Inspect::text(write(*device).path, 1);
        // A line break may fall inside a phrase, so all white space is removed before counting.
        // Finding all 30 phrases shows that the last line was printed too.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(text.count(QStringLiteral("冷链运输")), 30);
    }

    // The picture is drawn 480 points wide, its height in proportion.
    void picture()
    {
        const DevicePtr device = usbReading();
        const Report report = write(*device);
        // pdfimages -list prints a table with the pixel size and the resolution of each image,
        // here limited to page 1 and opened with the owner password. Resolution follows from the
        // drawn size: 960 pixels over 480 points is 2 per point, times 72 points per inch, or 144.
        // A wrong width or a distorted height changes one of the two figures.
        const auto list = Inspect::run(QStringLiteral("pdfimages"),
                                       {QStringLiteral("-opw"), Inspect::owner(), QStringLiteral("-list"),
                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), report.path});
        // 960 × 540 pixels on 480 × 270 points: 144 pixels per inch both ways.
        QVERIFY2(QRegularExpression(QStringLiteral("\\s960\\s+540\\s.*\\s144\\s+144\\s")).match(list.out).hasMatch(),
                 qPrintable(list.out));
    }

private:
    // Held by pointer because the profile can be made only once initTestCase() has set up the
    // application, which is later than the construction of this object.
    std::unique_ptr<StoreTestProfile> m_profile;
};

// The class is declared with Q_OBJECT in a source file, not a header, so the generated moc code
// has to be included after it. Without that include the meta-object code would be missing at link
// time.
CORVANE_TEST_MAIN(tst_PdfSummary)
#include "tst_pdfsummary.moc"
