// The overview workbook of several readings, read back from the written file.

#include "XlsxChecks.h"
#include "XlsxReader.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QDateTime overviewAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute, second));
}

// An empty optional stands for a channel without a value. Humidity defaults to 60 so that cases
// about temperature need not name it.
DeviceDataRecord sample(const QDateTime &date, std::optional<float> temperature, std::optional<float> humidity = 60.0f)
{
    DeviceDataRecord r;
    r.date = date;
    r.Temperature = temperature;
    r.Humidity = humidity;
    return r;
}

// A reading with every overview field set: limit 1 of each channel and of humidity in
// use, the other limits switched off, three records from 10:00.
DevicePtr reading(const QString &className, const QString &serial = u"SN-A"_s)
{
    // The references c and s below point into the object held by d, so the values set through them
    // are what the caller gets. Cases start from this reading and change just the fields they are
    // about.
    DevicePtr d = DeviceClasses::create(className);
    DeviceConfig &c = *d->config;
    const bool usb = className != "KQ4HA"_L1 && className != "KQ61"_L1;
    c.Serial = serial;
    if (usb)
        c.TravelNum = u"T-1"_s;
    c.TravelDesc = u"Fish"_s;
    c.Interval = 300;
    // Both unit codes must show as ℃, 0 for the USB classes and 49 for the serial ones; cells B7
    // and D7 check this.
    c.TempUnits = usb ? 0 : 49;
    c.StartMode = 3;
    c.MultiBoot = 1;
    c.FirmwareVer = 2.1;
    c.StartDelay = 3600;
    c.AllowPause = usb ? 0 : 19;
    c.TimeZone = 8;
    c.StopMode = 1;
    c.StopModeActual = 2;
    c.StorageMode = 19;
    c.Alarmtone = 0;
    c.KeyTone = 49;
    c.IntervalShortened = 19;
    c.TempAlarmHigh3 = 300;
    c.TempAlarmHigh2 = 300;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    c.TempAlarmLow2 = -300;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 20.0;
    c.TempAlarmHighDelay1 = 900;
    c.TempAlarmLowDelay1 = 600;
    c.HumiAlarmHighDelay = 1800;
    c.HumiAlarmLowDelay = 60;

    DeviceStatistics &s = *d->statistics;
    // The figures are set by hand and not computed from the records. The records all have humidity
    // 60, so the 55.0 and 58.0 expected in the overview can come only from these statistics.
    s.MaxTemp = 7.0f;
    s.MinTemp = 5.0f;
    s.AvgTemp = 6.0f;
    s.MaxHumi = 60.0f;
    s.MinHumi = 55.0f;
    s.AvgHumi = 58.0f;
    s.MeanKineticTemp = 6.1f;
    // 3723 is 3600 + 2 * 60 + 3, shown as "0D 1H 2M 3S". Hours, minutes and seconds all differ, so
    // a mixed-up unit shows.
    s.TH1Times = 3723;
    s.TH1Count = 2;
    s.TH1State = 1;
    s.TL1Times = 0;
    s.TL1Count = 0;
    s.TL1State = 0;
    s.HHTimes = 120;
    s.HHCount = 1;
    s.HHState = 1;
    s.HLTimes = 0;
    s.HLCount = 0;
    s.HLState = 0;
    s.TempNormal = 7200;
    s.HumiNormal = 7000;
    for (int i = 0; i < 3; ++i)
        d->RecordList.append(sample(overviewAt(10, i), 5.0f + float(i), 60.0f));
    return d;
}

using Setup = std::function<void(QList<DevicePtr> &)>;

} // namespace

// Lets a std::function travel through a test table column. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestExcelOverview : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that it can be created after initTestApplication() and released in
    // cleanupTestCase(), not along with the test object.
    std::unique_ptr<StoreTestProfile> m_profile;
    QTemporaryDir m_dir;
    QString m_picture;

    // Exports the devices and reads the file back. It returns bool, where the QVERIFY macros
    // cannot be used, so it logs the reason and callers wrap it in QVERIFY. The same path serves
    // each export, and out is changed only on success.
    bool write(const QList<DevicePtr> &devices, XlsxReader::Workbook &out, std::optional<QDateTime> from = {},
               std::optional<QDateTime> to = {}, bool encryption = false)
    {
        const QString path = m_dir.filePath(u"overview.xlsx"_s);
        QString error;
        if (!ExcelCreator().exportXlsMulti(path, encryption, devices, m_picture, from, to, &error)) {
            qWarning() << "export failed:" << error;
            return false;
        }
        const auto workbook = XlsxReader::read(path, &error);
        if (!workbook) {
            qWarning() << "workbook unreadable:" << error;
            return false;
        }
        out = *workbook;
        return true;
    }

    // A USB reading and a serial one, side by side.
    QList<DevicePtr> pair() const { return {reading(u"PRal10H"_s), reading(u"KQ4HA"_s, u"SN-B"_s)}; }

    // Plain function parameters accept a lambda and brace lists, while the stream operator of a
    // test row needs the exact column type. The order here must match the columns added in
    // overviewRows_data: setup, overview, data.
    static void addCase(const char *name, const Setup &setup, const QStringList &overview, const QStringList &data)
    {
        QTest::newRow(name) << setup << overview << data;
    }

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_profile = std::make_unique<StoreTestProfile>();
        m_picture = m_dir.filePath(u"temp.jpg"_s);
        // QFile::copy does not overwrite, which is no hindrance in a fresh temporary directory.
        // The picture must be there before the first export, as write passes its path each time.
        QVERIFY(QFile::copy(TestSupport::testDataPath(u"data/graph.png"_s), m_picture));
    }

    void cleanupTestCase() { m_profile.reset(); }

    void sheetsAndProtection_data()
    {
        QTest::addColumn<bool>("encryption");
        QTest::newRow("not asked") << false;
        QTest::newRow("asked") << true;
    }
    // The overview sheet is protected whatever the caller asks; the others never are.
    void sheetsAndProtection()
    {
        QFETCH(bool, encryption);
        XlsxReader::Workbook book;
        QVERIFY(write(pair(), book, {}, {}, encryption));
        // Comparing the names first also proves that there are three sheets, so the indexes below
        // are in range.
        QCOMPARE(book.sheetNames(), (QStringList{u"概述"_s, u"数据表"_s, u"曲线"_s}));
        // An unprotected sheet gives an empty string here and fails the comparison. Both sides are
        // brought to lower-case hex; bit 15 of the hash is set by its last constant, so no leading
        // zero can be lost for a password of this length.
        QCOMPARE(book.sheets[0].protectionHash.value_or(QString()).toLower(),
                 QString::number(XlsxReader::legacyPasswordHash("Rm4#Kp9!Ts"), 16));
        QVERIFY(!book.sheets[1].protectionHash);
        QVERIFY(!book.sheets[2].protectionHash);
        QCOMPARE(book.sheets[2].pictures.size(), 1);
        // No column widths are stored for the data sheet, unlike the overview.
        QVERIFY(book.sheets[1].widths.isEmpty());
    }

    // A logger takes two columns in the overview and three in the data sheet. With four loggers
    // the last one therefore starts at column 2 * 3 = 6, which is G, and at 3 * 3 = 9, which is J.
    void spans_data()
    {
        QTest::addColumn<int>("loggers");
        QTest::addColumn<QStringList>("overviewMerges");
        QTest::addColumn<QStringList>("dataMerges");
        QTest::newRow("two") << 2
                             << QStringList{u"A1:D1"_s, u"A2:D2"_s, u"A3:B3"_s, u"C3:D3"_s, u"A4:B4"_s, u"C72:D72"_s}
                             << QStringList{u"A1:C1"_s, u"D1:F1"_s};
        QTest::newRow("four") << 4 << QStringList{u"A1:H1"_s, u"A2:H2"_s, u"G3:H3"_s, u"G36:H36"_s}
                              << QStringList{u"J1:L1"_s};
    }
    void spans()
    {
        QFETCH(int, loggers);
        QFETCH(QStringList, overviewMerges);
        QFETCH(QStringList, dataMerges);
        QList<DevicePtr> devices;
        for (int i = 0; i < loggers; ++i)
            devices.append(reading(u"PRal10H"_s, u"SN-%1"_s.arg(i + 1)));
        XlsxReader::Workbook book;
        QVERIFY(write(devices, book));
        const XlsxReader::Sheet &overview = book.sheets[0];
        for (const QString &merge : overviewMerges)
            QVERIFY2(overview.merges.contains(merge), qPrintable(merge));
        for (const QString &merge : dataMerges)
            QVERIFY2(book.sheets[1].merges.contains(merge), qPrintable(merge));
        // The two title rows, then nine headings per logger spanning its two columns.
        QCOMPARE(overview.merges.size(), 2 + 9 * loggers);
        QVERIFY(XlsxChecks::mergesWithinRows(overview));
        // The width is set for the first six columns whatever the number of loggers: two loggers
        // use four of them, four loggers use eight and leave G and H without one. The cast drops
        // any fraction in the stored width.
        for (int column = 0; column <= 5; ++column)
            QCOMPARE(int(overview.widths.value(column)), 35);
        QVERIFY(!overview.widths.contains(6) && !overview.widths.contains(7));
        XlsxChecks::checkCells(overview, {u"A1|title|数据报告"_s, u"A3|title|设备名称1:SN-1T-1"_s});
        // The creation time changes from run to run, so only the start of the line is fixed. The
        // next check feeds the cell its own text as the expectation, which leaves the format as
        // the thing tested.
        QVERIFY(overview.text(u"A2"_s).startsWith(u"文件创建于:2"_s));
        XlsxChecks::checkCell(overview, u"A2|title|"_s + overview.text(u"A2"_s));
        // For two loggers the cell is C3, for four G3. The single arg() call fills both %1 places,
        // so the position in the title and the serial must agree. The serial and the travel number
        // follow each other without a separator.
        QCOMPARE(overview.text(u"%1%2"_s.arg(QChar(u'A' + 2 * (loggers - 1))).arg(3)), u"设备名称%1:SN-%1T-1"_s.arg(loggers));
    }

    // Cases name cells by the position of the reading: the USB one has A and B in the overview and
    // A to C in the data sheet, the serial one C and D, and D to F. An empty list checks nothing
    // on that sheet.
    void overviewRows_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("overview");
        QTest::addColumn<QStringList>("data");
        const Setup asIs = [](QList<DevicePtr> &) {};
        // The model cell shows a display name, not the class name passed to reading(). The two
        // loggers lack different settings: rows 16 to 19 are N/A for the USB one, rows 9, 10, 13,
        // 14 and 21 for the serial one. Without a travel number the serial one's title ends after
        // its serial.
        addCase("identity and settings", asIs,
                {u"A4|title|设备信息"_s, u"A5|body|设备型号"_s, u"B5|body|Pral10H"_s, u"A6|body|记录间隔"_s,
                 u"B6|body|0H 5M 0S"_s, u"A7|body|温度单位"_s, u"B7|body|℃"_s, u"A8|body|探头类型"_s,
                 u"B8|body|温度&湿度(内置)"_s, u"B9|body|立即启动"_s, u"B10|body|开启"_s, u"B11|body|V2.1"_s,
                 u"B12|body|1H0M"_s, u"B13|body|关闭"_s, u"B14|body|UTC +08:00"_s, u"B15|body|开启"_s,
                 u"B16|body|N/A"_s, u"B17|body|N/A"_s, u"B18|body|N/A"_s, u"B19|body|N/A"_s,
                 u"A20|title|行程描述"_s, u"B21|body|T-1"_s, u"B22|body|Fish"_s,
                 // The serial logger beside it.
                 u"C3|title|设备名称2:SN-B"_s, u"D5|body|ZE-4VE"_s, u"D7|body|℃"_s, u"D8|body|温度&湿度(内置)"_s,
                 u"D9|body|N/A"_s, u"D10|body|N/A"_s, u"D13|body|N/A"_s, u"D14|body|N/A"_s, u"D15|body|开启"_s,
                 u"D16|body|循环存储"_s, u"D17|body|关闭"_s, u"D18|body|关闭"_s, u"D19|body|开启"_s,
                 u"D21|body|N/A"_s, u"D22|body|Fish"_s},
                {});
        // The record count is a number cell, whereas the other figures, with their units, are
        // texts. The first-alarm rows 34 and 35 are N/A because reading() sets no alarm records.
        addCase("figures", asIs,
                {u"A23|title|概述"_s, u"A24|body|最大值"_s, u"B24|body|7.0℃/60.0%RH"_s, u"B25|body|5.0℃/55.0%RH"_s,
                 u"B26|body|6.0℃/58.0%RH"_s, u"A27|body|平均动力学温度 (MKT)"_s, u"B27|body|6.1℃"_s,
                 u"A28|body|停止模式（实际）"_s, u"B28|body|软件停止"_s, u"A29|body|停止模式(设置)"_s,
                 u"B29|body|按键停止"_s, u"A30|body|当前条数"_s, u"B30|number|3"_s,
                 u"B31|body|2024-03-01 10:00:00"_s, u"B32|body|2024-03-01 10:02:00"_s, u"B33|body|0D 0H 2M 0S"_s,
                 u"B34|body|N/A"_s, u"B35|body|N/A"_s, u"D28|body|N/A"_s, u"D29|body|N/A"_s, u"D30|number|3"_s},
                {});
        // Five blocks follow each other nine rows apart, a heading and eight zone rows each:
        // limit, delay, time, count and state. High limit 1 is thus in rows 39, 48, 57, 66 and 75,
        // and high humidity in 43, 52, 61, 70 and 79. The ideal row has a value only in the time
        // block, row 58. A81 being absent shows that the last block ends the sheet.
        addCase("zone blocks", asIs,
                {u"A36|title|报警音"_s, u"A37|body|高于3:(温度)"_s, u"B37|body|N/A"_s, u"A39|body|高于1:(温度)"_s,
                 u"B39|body|8.0℃"_s, u"A40|body|理想区域"_s, u"B40|body|N/A"_s, u"B41|body|2.0℃"_s, u"B42|body|N/A"_s,
                 u"A43|body|高于1:(湿度)"_s, u"B43|body|80.0%RH"_s, u"A44|body|低于1:(湿度)"_s, u"B44|body|20.0%RH"_s,
                 u"A45|title|报警延时"_s, u"B46|body|N/A"_s, u"B48|body|0D 0H 15M 0S"_s, u"B49|body|N/A"_s,
                 u"B50|body|0D 0H 10M 0S"_s, u"B52|body|0D 0H 30M 0S"_s, u"B53|body|0D 0H 1M 0S"_s,
                 u"A54|title|超限时长"_s, u"B57|body|0D 1H 2M 3S"_s, u"B58|body|0D 2H 0M 0S"_s, u"B60|body|N/A"_s,
                 u"B61|body|0D 0H 2M 0S"_s, u"A63|title|超限次数"_s, u"B64|body|N/A"_s, u"B66|body|2"_s,
                 u"B67|body|N/A"_s, u"B68|body|0"_s, u"B70|body|1"_s, u"A72|title|报警状态"_s, u"B73|body|N/A"_s,
                 u"B75|body|报警"_s, u"B76|body|N/A"_s, u"B77|body|正常"_s, u"B79|body|报警"_s, u"A80|body|低于1:(湿度)"_s,
                 u"B80|body|正常"_s, u"A81|absent|"_s,
                 // A serial logger shows limits, and counts and states of limit 1 and humidity only.
                 u"D39|body|8.0℃"_s, u"D48|body|N/A"_s, u"D57|body|N/A"_s, u"D58|body|0D 2H 0M 0S"_s,
                 u"D61|body|N/A"_s, u"D64|body|N/A"_s, u"D66|body|2"_s, u"D70|body|1"_s, u"D75|body|报警"_s,
                 u"D73|body|N/A"_s, u"D79|body|报警"_s},
                {});
        // The humidity alarm statistics remain set, yet all five rows must turn to N/A: a limit
        // that is off hides its delay, time, count and state as well.
        addCase("switched-off humidity limit", [](QList<DevicePtr> &d) { d[0]->config->HumiAlarmHigh = 300; },
                {u"B43|body|N/A"_s, u"B52|body|N/A"_s, u"B61|body|N/A"_s, u"B70|body|N/A"_s, u"B79|body|N/A"_s}, {});
        // The same 350 is a real limit for the reading with protolVer 1 and counts as no limit for
        // the serial one, whose protolVer is left alone.
        addCase("sentinel by protocol generation",
                [](QList<DevicePtr> &d) {
                    d[0]->config->protolVer = 1;
                    d[0]->config->TempAlarmHigh2 = 350;
                    d[1]->config->TempAlarmHigh2 = 350;
                },
                {u"B38|body|350.0℃"_s, u"D38|body|N/A"_s}, {});
        // Zone 13 is shown as 13 - 24 = -11. Zone 0 must appear as +00:00 and not as N/A. The
        // third reading takes columns E and F, hence F14.
        addCase("time zones",
                [](QList<DevicePtr> &d) {
                    d[0]->config->TimeZone = 13;
                    d.append(reading(u"PRal10H"_s));
                    d[2]->config->TimeZone = 0;
                },
                {u"B14|body|UTC -11:00"_s, u"F14|body|UTC +00:00"_s}, {});
        // 90061 seconds is 86400 + 3600 + 60 + 1, so each unit of the duration must come out as 1.
        addCase("recording of a day, an hour, a minute and a second",
                [](QList<DevicePtr> &d) { d[0]->RecordList = {sample(overviewAt(10, 0), 5.0f), sample(overviewAt(10, 0).addSecs(90061), 5.0f)}; },
                {u"B33|body|1D 1H 1M 1S"_s}, {});
        addCase("kinetic mean just below the sentinel",
                [](QList<DevicePtr> &d) { d[0]->statistics->MeanKineticTemp = 299.9f; }, {u"B27|body|299.9℃"_s}, {});
        // An empty optional and the value 888.8 both print as N/A. The halves of a combined cell
        // are judged separately, so B24 keeps its humidity and B26 its temperature.
        addCase("missing and no-value figures",
                [](QList<DevicePtr> &d) {
                    d[0]->statistics->MaxTemp.reset();
                    d[0]->statistics->MinTemp.reset();
                    d[0]->statistics->AvgHumi = 888.8f;
                    d[0]->statistics->MeanKineticTemp.reset();
                },
                {u"B24|body|N/A/60.0%RH"_s, u"B25|body|N/A/55.0%RH"_s, u"B26|body|6.0℃/N/A"_s, u"B27|body|N/A"_s}, {});
        // Only the time of an alarm record is shown, so a temperature of -1000 in the serial
        // reading's record does not suppress D34.
        addCase("first alarms",
                [](QList<DevicePtr> &d) {
                    d[0]->statistics->tempAlarmRecord = sample(overviewAt(10, 1), 9.0f);
                    d[0]->statistics->humiAlarmRecord = sample(overviewAt(10, 2), 5.0f, 85.0f);
                    d[1]->statistics->tempAlarmRecord = sample(overviewAt(10, 1), -1000.0f);
                },
                {u"B34|body|2024-03-01 10:01:00"_s, u"B35|body|2024-03-01 10:02:00"_s, u"D34|body|2024-03-01 10:01:00"_s,
                 u"D35|body|N/A"_s},
                {});
        // With this class and sensorType 21 the humidity fields carry a second temperature: limit,
        // maximum and column heading switch to ℃, while the record value 60.0 stays as it is.
        addCase("second temperature channel",
                [](QList<DevicePtr> &d) {
                    d[1] = reading(u"KQ61"_s, u"SN-B"_s);
                    d[1]->config->sensorType = 21;
                    d[1]->config->HumiAlarmHigh = 30.0;
                    d[1]->statistics->MaxHumi = 25.0f;
                },
                {u"D43|body|30.0℃"_s, u"D24|body|7.0℃/25.0℃"_s},
                {u"E2|body|温度(℃)"_s, u"F2|body|温度(℃)"_s, u"F3|body|60.0"_s});
        // The count stays a number, 0, while the times become N/A. The name and column headings
        // remain, and D3 shows that an empty reading does not hold back its neighbour.
        addCase("reading without records", [](QList<DevicePtr> &d) { d[0]->RecordList.clear(); },
                {u"B30|number|0"_s, u"B31|body|N/A"_s, u"B32|body|N/A"_s, u"B33|body|N/A"_s},
                {u"A1|title|设备名称1:SN-AT-1"_s, u"A2|body|时间"_s, u"A3|absent|"_s, u"D3|body|2024-03-01 10:00:00"_s});
        addCase("data sheet columns", asIs, {},
                {u"A2|body|时间"_s, u"B2|body|温度(℃)"_s, u"C2|body|湿度(%RH)"_s, u"A3|body|2024-03-01 10:00:00"_s,
                 u"B3|body|5.0"_s, u"C3|body|60.0"_s, u"E5|body|7.0"_s, u"A6|absent|"_s});
        // Rows 3 to 6 follow the four records. A missing value, -1000 and -100 give NC for
        // temperature, and 300 gives 故障; humidity shows NC when missing and -- for -400 and 400.
        // The last record shows that one channel can fail while the other prints. For the second
        // reading the pause flag takes precedence over the missing values.
        addCase("cells without a reading",
                [](QList<DevicePtr> &d) {
                    d[0]->RecordList = {sample(overviewAt(10, 0), std::nullopt, std::nullopt), sample(overviewAt(10, 1), -1000.0f, -400.0f),
                                        sample(overviewAt(10, 2), 300.0f, 400.0f), sample(overviewAt(10, 3), -100.0f, 55.0f)};
                    d[0]->RecordList[0].isLowBattery = true;
                    d[1] = reading(u"ZI4DadHUsb"_s, u"SN-B"_s);
                    d[1]->RecordList[0] = sample(overviewAt(10, 0), std::nullopt, std::nullopt);
                    d[1]->RecordList[0].PauseFlagBit = 1;
                },
                {},
                {u"B3|body|NC"_s, u"C3|body|NC"_s, u"B4|body|NC"_s, u"C4|body|--"_s, u"B5|body|故障"_s,
                 u"C5|body|--"_s, u"B6|body|NC"_s, u"C6|body|55.0"_s, u"E3|body|暂停"_s, u"F3|body|暂停"_s});
        // The records still carry humidity 60, so it is the class that leaves F3 out. The humidity
        // heading stays in F2, but D24 loses its second half.
        addCase("temperature-only logger", [](QList<DevicePtr> &d) { d[1] = reading(u"KQ5"_s, u"SN-B"_s); },
                {u"D24|body|7.0℃"_s}, {u"F2|body|湿度(%RH)"_s, u"E3|body|5.0"_s, u"F3|absent|"_s});
        // Here NewProbeType, not sensorType, turns the humidity fields into a second temperature.
        addCase("second temperature by probe type",
                [](QList<DevicePtr> &d) {
                    d[1] = reading(u"HDQ6GPro"_s, u"SN-B"_s);
                    d[1]->config->NewProbeType = 7;
                },
                {u"D43|body|80.0℃"_s, u"D24|body|7.0℃/60.0℃"_s}, {u"F2|body|温度(℃)"_s, u"F3|body|60.0"_s});
    }
    void overviewRows()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, overview);
        QFETCH(QStringList, data);
        QList<DevicePtr> devices = pair();
        // Runs before the export and gets the whole list, so a case can edit a reading, replace it
        // or append another.
        setup(devices);
        XlsxReader::Workbook book;
        QVERIFY(write(devices, book));
        XlsxChecks::checkCells(book.sheets[0], overview);
        XlsxChecks::checkCells(book.sheets[1], data);
    }

    // The expected lists hold only the time of day. The empty optionals are spelled out with their
    // type because a test row accepts just the type of its column.
    void filter_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("from");
        QTest::addColumn<std::optional<QDateTime>>("to");
        QTest::addColumn<QStringList>("firstLogger");
        QTest::addColumn<QStringList>("secondLogger");
        QTest::newRow("10:00 to 11:00, bounds included")
            << std::optional(overviewAt(10, 0)) << std::optional(overviewAt(11, 0))
            << QStringList{u"10:00:00"_s, u"10:30:00"_s, u"11:00:00"_s}
            << QStringList{u"10:00:00"_s, u"10:15:00"_s, u"10:20:00"_s, u"10:25:00"_s, u"10:59:59"_s};
        // Without bounds the records keep their stored order: 10:45 stays behind 11:01, so nothing
        // is sorted.
        QTest::newRow("no filter") << std::optional<QDateTime>() << std::optional<QDateTime>()
                                   << QStringList{u"09:59:00"_s, u"10:00:00"_s, u"10:30:00"_s, u"11:00:00"_s,
                                                  u"11:01:00"_s, u"10:45:00"_s}
                                   << QStringList{u"10:00:00"_s, u"10:15:00"_s, u"10:20:00"_s, u"10:25:00"_s,
                                                  u"10:59:59"_s};
        // A record before the start is skipped and reading goes on, unlike one past the end. With
        // no end set, the late 10:45 is kept.
        QTest::newRow("from only") << std::optional(overviewAt(10, 20)) << std::optional<QDateTime>()
                                   << QStringList{u"10:30:00"_s, u"11:00:00"_s, u"11:01:00"_s, u"10:45:00"_s}
                                   << QStringList{u"10:20:00"_s, u"10:25:00"_s, u"10:59:59"_s};
    }
    // Records inside the filter fill rows from row 3 for every reading alike; the first
    // record past the end closes a reading, even when a later one would fall inside.
    void filter()
    {
        QFETCH(std::optional<QDateTime>, from);
        QFETCH(std::optional<QDateTime>, to);
        QFETCH(QStringList, firstLogger);
        QFETCH(QStringList, secondLogger);
        QList<DevicePtr> devices = pair();
        // 10:45 comes after 11:01 on purpose: with an end of 11:00 it lies inside the range but
        // must not appear, because 11:01 has already closed the reading.
        devices[0]->RecordList = {sample(overviewAt(9, 59), 1.0f), sample(overviewAt(10, 0), 2.0f), sample(overviewAt(10, 30), 3.0f),
                                  sample(overviewAt(11, 0), 4.0f), sample(overviewAt(11, 1), 5.0f), sample(overviewAt(10, 45), 6.0f)};
        devices[1]->RecordList = {sample(overviewAt(10, 0), 1.0f), sample(overviewAt(10, 15), 1.0f), sample(overviewAt(10, 20), 1.0f),
                                  sample(overviewAt(10, 25), 1.0f), sample(overviewAt(10, 59, 59), 1.0f)};
        XlsxReader::Workbook book;
        QVERIFY(write(devices, book, from, to));
        const XlsxReader::Sheet &data = book.sheets[1];
        // Collects times downwards from row 3 and stops at the first missing cell, so a gap left
        // by a filtered record would shorten the list and fail. section() keeps what follows the
        // first space: "2024-03-01 10:30:00" gives "10:30:00".
        const auto column = [&](QChar letter) {
            QStringList times;
            for (int row = 3; data.cell(u"%1%2"_s.arg(letter).arg(row)); ++row)
                times.append(data.text(u"%1%2"_s.arg(letter).arg(row)).section(u' ', 1));
            return times;
        };
        QCOMPARE(column(u'A'), firstLogger);
        // The second reading starts at column D, three columns on, and also at row 3, even when
        // its neighbour has more rows.
        QCOMPARE(column(u'D'), secondLogger);
        // The overview describes the whole recordings, whatever the filter.
        QCOMPARE(book.sheets[0].text(u"B30"_s), u"6"_s);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestExcelOverview)
#include "tst_exceloverview.moc"
