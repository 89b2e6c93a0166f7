// The spreadsheet report of one reading, read back from the written workbook.

#include "XlsxChecks.h"
#include "XlsxReader.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignatureBinding.h"
#include "reports/xlsx/ExcelCreator.h"
#include "reports/xlsx/SheetName.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/StoredReadings.h"
#include "foundation/model/DeviceLabelModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The samples and stored entries are built on fixed days in March 2024, so the tests can spell out
// expected times in full. With the default day, reportAt(10, 2) is printed as 2024-03-01 10:02:00.
QDateTime reportAt(int hour, int minute, int day = 1)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

// An empty optional stands for a value the record doesn't have. Fields not named here, such as
// isLowBattery and PauseFlagBit, keep the record's own defaults, and a test that needs them sets
// them afterwards.
DeviceDataRecord reportSample(const QDateTime &date, std::optional<float> temperature, std::optional<float> humidity)
{
    DeviceDataRecord r;
    r.date = date;
    r.Temperature = temperature;
    r.Humidity = humidity;
    return r;
}

// A reading of the given model class with every head field set, no alarm type, and five
// records from 10:00, one a minute.
DevicePtr reportReading(const QString &className, int records = 5)
{
    DevicePtr d = DeviceClasses::create(className);
    DeviceConfig &c = *d->config;
    // Two of the classes hold some settings under other codes, so the same choice is written
    // differently for them. Celsius, for example, is 49 for KQ4HA but 0 for PRal10H, and a
    // shortened interval is 19 rather than 1.
    const bool serial = className == "KQ4HA"_L1 || className == "KQ61"_L1;
    c.Serial = u"SN-0001"_s;
    c.FirmwareVer = 1.3;
    c.TravelNum = u"T-77"_s;
    c.TravelDesc = u"Vaccines"_s;
    // In seconds, as is StartDelay below: 300 is printed as 0H 5M 0S, and 5400 as 1H30M.
    c.Interval = 300;
    c.StartMode = 1;
    c.StartDelay = 5400;
    c.LoopWhenFull = 1;
    c.TimeZone = 8;
    c.StopMode = 1;
    c.USBStop = 1;
    c.TempUnits = serial ? 49 : 0;
    c.NewProbeType = 1;
    c.IntervalShortened = serial ? 19 : 1;
    c.StorageModeUSB = 1;
    c.AllowPause = 19;
    c.StorageMode = 49;
    c.Alarmtone = 1;
    c.KeyTone = 49;
    // With alarm type 0 the report has one line saying there is no alarm in place of the alarm
    // table. The fixed row numbers in many tests rest on this; limitsOff() sets 1 to bring the
    // table in.
    c.TempAlarmType = 0;

    // The figures are set by hand, not worked out from the records, so a test can change one
    // without touching the record list. They agree with the temperatures added below, which run
    // from 5.0 to 7.0 with a mean of 6.0.
    DeviceStatistics &s = *d->statistics;
    s.MaxTemp = 7.0f;
    s.MinTemp = 5.0f;
    s.AvgTemp = 6.0f;
    s.MaxHumi = 60.0f;
    s.MinHumi = 60.0f;
    s.AvgHumi = 60.0f;
    s.MeanKineticTemp = 6.1f;
    // In seconds: 240 is the four minutes from the first of the five records to the last, printed
    // as 0D 0H 4M 0S in the alarm table.
    s.TempNormal = 240;
    s.HumiNormal = 240;

    // The temperature goes 5.0, 5.5, 6.0, 6.5, 7.0 and then starts again, so a longer reading
    // keeps the same range. Record i is i minutes after 10:00, which puts the tenth of 100 records
    // at 10:09.
    for (int i = 0; i < records; ++i)
        d->RecordList.append(reportSample(reportAt(10, 0).addSecs(60 * i), 5.0f + 0.5f * float(i % 5), 60.0f));
    return d;
}

// Limits that are all switched off, the lower ones in both forms a logger may hold.
void limitsOff(DeviceConfig &c)
{
    // A type other than 0 makes the report print the alarm table, even though no limit in it is in
    // use.
    c.TempAlarmType = 1;
    c.TempAlarmHigh3 = 300;
    c.TempAlarmHigh2 = 300;
    c.TempAlarmHigh1 = 300;
    // The first lower limit is off as +300 and the second as -300; the report must leave the value
    // out of both rows. A test switches a limit on by overwriting its field after this call.
    c.TempAlarmLow1 = 300;
    c.TempAlarmLow2 = -300;
    c.HumiAlarmHigh = 300;
    c.HumiAlarmLow = -300;
}

// What a setup function may change before the report is written. It gets the case by reference and
// may alter the device, put another in its place, choose the records to export or ask for the
// recomputed heading.
struct Case
{
    DevicePtr device;
    // Left empty, it stands for the device's whole RecordList; see writeCase().
    DeviceDataRecordList list;
    bool recomputed = false;
};
using ReportSetup = std::function<void(Case &)>;

} // namespace

// Lets a setup function be a column of a test table and be fetched again by type. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(ReportSetup)

class TestExcelReport : public QObject
{
    Q_OBJECT

private:
    // Held by pointer because it is made in initTestCase(), after the test application is set up,
    // and not together with the test object. unreadableStore() also needs its storePath() to open
    // the store again.
    std::unique_ptr<StoreTestProfile> m_profile;
    // Holds the copied picture and the one report.xlsx that write() uses again and again. The
    // folder is removed with the test object.
    QTemporaryDir m_dir;
    // The picture write() puts in unless the caller names another.
    QString m_picture;

    // Writes the report of `device` and reads it back.
    bool write(const Device &device, const DeviceDataRecordList &list, XlsxReader::Workbook &out, bool encryption = false,
               bool recomputed = false, const QString &picture = {})
    {
        // The same path serves each call, so from the second one on the export replaces the report
        // before it.
        const QString path = m_dir.filePath(u"report.xlsx"_s);
        QString error;
        // Only a null picture path selects the default; a path to a file that doesn't exist is
        // passed on as it is, which picture() makes use of. A failure is logged here with its
        // reason, since the caller's QVERIFY would show no more than false.
        if (!ExcelCreator().exportXls(path, encryption, recomputed, device, picture.isNull() ? m_picture : picture, list, &error)) {
            qWarning() << "export failed:" << error;
            return false;
        }
        const auto workbook = XlsxReader::read(path, &error);
        if (!workbook) {
            qWarning() << "workbook unreadable:" << error;
            return false;
        }
        // Assigned only after both the export and the reading back have succeeded; after a failure
        // `out` still holds what it held before, so callers must check the result first.
        out = *workbook;
        return true;
    }

    // The path of a table-driven case: a fresh reading is made, the setup changes it, and the
    // result is written and read back. As the reading is new each time, no case sees the changes
    // of another.
    bool writeCase(const QString &className, const ReportSetup &setup, XlsxReader::Workbook &out)
    {
        Case c{reportReading(className), {}, false};
        setup(c);
        // Has to come after the setup, which may have replaced the device or its RecordList. It
        // also means that a case can't ask for the export of an empty list; refused() calls the
        // exporter directly for that.
        if (c.list.isEmpty())
            c.list = c.device->RecordList;
        return write(*c.device, c.list, out, false, c.recomputed);
    }

    // The data sheet of the case of the current data row against its expected cells.
    void checkCase()
    {
        // The three names must match the columns declared by the _data function of the running
        // test, so alarmTable, statistics and recordTable all declare className, setup and cells.
        QFETCH(QString, className);
        QFETCH(ReportSetup, setup);
        QFETCH(QStringList, cells);
        XlsxReader::Workbook book;
        QVERIFY(writeCase(className, setup, book));
        // The data sheet is the first in the workbook. An expected cell is written as address,
        // style and text parted by bars, as in "C26|high|8.1"; cells that are not listed are not
        // compared.
        XlsxChecks::checkCells(book.sheets.first(), cells);
    }

    // The values are streamed by position, so the calling _data function must declare className,
    // setup and cells in this order and with these types.
    static void addCase(const char *name, const char *className, const ReportSetup &setup, const QStringList &cells)
    {
        QTest::newRow(name) << QString::fromLatin1(className) << setup << cells;
    }

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_profile = std::make_unique<StoreTestProfile>();
        // The graph picture is PNG data in a file named ".jpg".
        m_picture = m_dir.filePath(u"temp.jpg"_s);
        // The copy has to be byte for byte the same as the fixture, because picture() compares the
        // embedded data with the original file.
        QVERIFY(QFile::copy(TestSupport::testDataPath(u"data/graph.png"_s), m_picture));

        LocalStore &store = LocalStore::shared();
        // Made here on the reading the report is written of, stored under its id.
        const QByteArray signedOn =
            SignatureBinding::ofReading(StoredReadings::store(u"LOG-SIGNED"_s, *reportReading(u"PRal10H"_s)), u"LOG-SIGNED"_s);
        DeviceLabel newer{{}, u"LOG-SIGNED"_s, u"批准"_s, u"alice"_s, u"Alice Martin"_s, reportAt(9, 0, 2), {}, signedOn};
        DeviceLabel older{{}, u"LOG-SIGNED"_s, u"审核"_s, u"bob"_s, u"Bob Li"_s, reportAt(18, 0, 1), {}, signedOn};
        // The later signature is saved first. The sheet must list them by signing time, so
        // sheets() expects the one of 1 March 18:00 in row 2 and that of 2 March 09:00 in row 3,
        // which the order of saving alone would not give.
        QVERIFY(store.save(newer));
        QVERIFY(store.save(older));
        // The entry of 10:00 is saved before that of 08:00, so the order of rows on the audit
        // sheet shows that they are sorted by time. The codes 25, 18 and 17 come out as the texts
        // for exporting, saving and reading data.
        UserLog exported{{}, u"alice"_s, 25, 1, u"export"_s, reportAt(10, 0, 2), u"RUN-OLD"_s, {}, {}, {}};
        UserLog saved{{}, u"alice"_s, 18, 1, u"save"_s, reportAt(8, 0, 2), u"RUN-OLD"_s, {}, {}, {}};
        // Filed under the login id of the present run, not under RUN-OLD. A reading that has no
        // login id of its own must show this entry and neither of the other two.
        UserLog live{{}, u"carol"_s, 17, 1, u"live"_s, reportAt(11, 0, 2), Constants::getInstance()->loginid(), {}, {}, {}};
        QVERIFY(store.save(exported));
        QVERIFY(store.save(saved));
        QVERIFY(store.save(live));
    }

    void cleanupTestCase() { m_profile.reset(); }

    void formatDelay_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // 86400 + 3600 + 60 + 1 seconds, so each of the four parts comes out as 1 and a mix-up of
        // units would show.
        QTest::newRow("one of each") << 90061 << u"1D 1H 1M 1S"_s;
        QTest::newRow("zero") << 0 << u"0D 0H 0M 0S"_s;
        // Division and remainder both round toward zero in C++: -61 / 60 is -1 and -61 % 60 is -1,
        // so the minutes and the seconds each carry a sign.
        QTest::newRow("negative parts truncate toward zero") << -61 << u"0D 0H -1M -1S"_s;
        QTest::newRow("just under a day") << 86399 << u"0D 23H 59M 59S"_s;
    }
    void formatDelay()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(ExcelCreator().formatDelay(seconds), text);
    }

    // Each row gives the head of the data sheet for one family of models, with the values set by
    // reportReading(). A change to those values or an added head line moves the expected texts and
    // row numbers here and in the tests further down.
    void headRows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("merges");
        // The rows the three layouts share. A2 is missing because it holds the time of creation,
        // which headRows() checks by itself.
        const QStringList top = {u"A1|title|数据报告"_s, u"A3|section|"_s, u"A4|section|设备信息"_s};
        // With no marked records the list under the heading in row 14 is a single N/A, row 16
        // stays blank and the line for no alarm is in row 17. C5 is absent because the columns in
        // use are A and B on the left and D and E on the right.
        QTest::newRow("USB logger") << u"PRal10H"_s
            << top + QStringList{u"A5|body|设备型号"_s, u"B5|body|Pral10H"_s, u"C5|absent|"_s, u"D5|body|探头类型"_s,
                       u"E5|body|温度&湿度(内置)"_s, u"A6|body|序列号"_s, u"B6|body|SN-0001"_s, u"D6|body|固件版本"_s,
                       u"E6|body|V1.3"_s, u"A7|section|行程描述"_s, u"A8|body|行程编码"_s, u"B8|body|T-77"_s,
                       u"A9|body|行程描述"_s, u"B9|body|Vaccines"_s, u"A10|section|配置信息"_s, u"A11|body|启动模式"_s,
                       u"B11|body|延时启动"_s, u"D11|body|记录间隔"_s, u"E11|body|0H 5M 0S"_s, u"A12|body|启动延时"_s,
                       u"B12|body|1H30M"_s, u"D12|body|循环记录"_s, u"E12|body|开启"_s, u"A13|body|时区"_s,
                       u"B13|body|UTC +08:00"_s, u"D13|body|停止模式"_s, u"E13|body|按键停止+软件停止+USB停止"_s,
                       u"A14|section|标记时间"_s, u"A15|body|N/A"_s, u"A16|absent|"_s, u"A17|body|无报警"_s}
            << QStringList{u"A1:E1"_s, u"A2:E2"_s, u"A3:E3"_s, u"A4:E4"_s, u"A7:E7"_s, u"B8:E8"_s, u"B9:E9"_s,
                           u"A10:E10"_s, u"A14:E14"_s};
        // This model has an extra row for the total space in row 7, so what follows is one row
        // lower than for the USB logger: the trip heading is in row 8 instead of 7, and the line
        // for no alarm in row 18 instead of 17.
        QTest::newRow("HDQ-6 Pro") << u"HDQ6GPro"_s
            << top + QStringList{u"B5|body|HDQ-6 Pro"_s, u"E5|body|外置温湿度探头"_s, u"A6|body|序列号"_s,
                       u"A7|body|总空间"_s, u"B7|body|100000"_s, u"A8|section|行程描述"_s, u"B9|body|T-77"_s,
                       u"B10|body|Vaccines"_s, u"A11|section|配置信息"_s, u"A12|body|启动模式"_s,
                       u"A13|body|启动延时"_s, u"D13|body|超限后间隔缩短"_s, u"E13|body|开启"_s, u"A14|body|时区"_s,
                       u"D14|body|存储方式"_s, u"E14|body|循环存储"_s, u"A15|section|标记时间"_s, u"A16|body|N/A"_s,
                       u"A18|body|无报警"_s}
            << QStringList{u"A1:E1"_s, u"A2:E2"_s, u"A3:E3"_s, u"A4:E4"_s, u"A8:E8"_s, u"B9:E9"_s, u"B10:E10"_s,
                           u"A11:E11"_s, u"A15:E15"_s};
        // A shorter head with a different order: the settings come first, and the trip part has
        // the serial number and the description but no trip number. It ends in row 12, which puts
        // the line for no alarm in row 14.
        QTest::newRow("serial logger") << u"KQ4HA"_s
            << top + QStringList{u"A5|body|设备型号"_s, u"B5|body|ZE-4VE"_s, u"D5|body|记录间隔"_s,
                       u"E5|body|0H 5M 0S"_s, u"A6|body|总空间"_s, u"B6|body|8000"_s, u"D6|body|按键停止"_s,
                       u"E6|body|开启"_s, u"A7|body|启动时间"_s, u"B7|body|2024-03-01 10:00:00"_s,
                       u"D7|body|温度单位"_s, u"E7|body|℃"_s, u"A8|body|存储方式"_s, u"B8|body|存满停止"_s,
                       u"D8|body|报警音"_s, u"E8|body|开启"_s, u"A9|body|提示音设置"_s, u"B9|body|关闭"_s,
                       u"D9|body|间隔缩短"_s, u"E9|body|开启"_s, u"A10|section|行程描述"_s, u"A11|body|序列号"_s,
                       u"B11|body|SN-0001"_s, u"A12|body|行程描述"_s, u"B12|body|Vaccines"_s, u"A13|absent|"_s,
                       u"A14|body|无报警"_s}
            << QStringList{u"A1:E1"_s, u"A2:E2"_s, u"A3:E3"_s, u"A4:E4"_s, u"A10:E10"_s, u"B11:E11"_s, u"B12:E12"_s};
    }
    void headRows()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, merges);
        const DevicePtr d = reportReading(className);
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        const XlsxReader::Sheet &data = book.sheets.first();
        XlsxChecks::checkCells(data, cells);
        // The time changes with each run, so just the label and the first digit of the year are
        // compared. The cell's own text is then put back into the expected cell, which leaves its
        // style as the thing the next line checks.
        QVERIFY(data.text(u"A2"_s).startsWith(u"文件创建于:2"_s));
        XlsxChecks::checkCell(data, u"A2|creation|"_s + data.text(u"A2"_s));
        for (const QString &merge : merges)
            QVERIFY2(data.merges.contains(merge), qPrintable(merge));
        // The merges listed above are those that must exist; this looks at the sheet's merges as a
        // whole, so a stray one across rows is caught too.
        QVERIFY(XlsxChecks::mergesWithinRows(data));
        // checkCells() looks at the listed cells alone. To show that the labels for time zone and
        // marks appear nowhere in the serial layout, each cell of the sheet has to be gone
        // through.
        if (className == "KQ4HA"_L1) {
            for (const XlsxReader::Cell &cell : data.cells)
                QVERIFY(cell.text != u"时区"_s && cell.text != u"标记时间"_s);
        }
    }

    // Zone and stop texts are tested together since each row writes a whole workbook. In these
    // rows the odd stop modes 1 and 3 name the stop key, 0 and 2 don't, software stop is named in
    // each, and usbStop 1 adds the USB part.
    void zoneAndStopTexts_data()
    {
        QTest::addColumn<int>("timeZone");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("stopMode");
        QTest::addColumn<int>("usbStop");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("stop");
        QTest::newRow("east, key stop") << 8 << 0 << 3 << 0 << u"UTC +08:00"_s << u"按键停止+软件停止"_s;
        QTest::newRow("twelve east, USB stop") << 12 << 0 << 2 << 1 << u"UTC +12:00"_s << u"软件停止+USB停止"_s;
        // Codes above 12 are west of Greenwich, and the hour is the code less 24: 13 - 24 gives
        // -11.
        QTest::newRow("first west code") << 13 << 0 << 0 << 0 << u"UTC -11:00"_s << u"软件停止"_s;
        // 24 - 24 is 0, but the code still belongs to the western half, so the text keeps its
        // minus sign: -00:00.
        QTest::newRow("last west code") << 24 << 0 << 1 << 1 << u"UTC -00:00"_s << u"按键停止+软件停止+USB停止"_s;
        // The zone of the logger's clock, as the PDF report of the same reading prints it.
        QTest::newRow("half-hour zone") << 5 << 30 << 0 << 0 << u"UTC +05:30"_s << u"软件停止"_s;
    }
    void zoneAndStopTexts()
    {
        QFETCH(int, timeZone);
        QFETCH(int, minutes);
        QFETCH(int, stopMode);
        QFETCH(int, usbStop);
        QFETCH(QString, zone);
        QFETCH(QString, stop);
        const DevicePtr d = reportReading(u"PRal10H"_s);
        d->config->TimeZone = timeZone;
        d->config->TimeZoneMin = minutes;
        d->config->StopMode = stopMode;
        d->config->USBStop = usbStop;
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        // B13 and E13 are the places of the zone and the stop texts in the PRal10H head; see the
        // USB logger row of headRows_data().
        QCOMPARE(book.sheets.first().text(u"B13"_s), zone);
        QCOMPARE(book.sheets.first().text(u"E13"_s), stop);
    }

    void markedRecords()
    {
        const DevicePtr d = reportReading(u"PRal10H"_s);
        // Brings in the alarm table, so the test also sees where the next section starts after a
        // list of marks.
        limitsOff(*d->config);
        // Marks the records of 10:00, 10:02 and 10:04. They take rows 15 to 17 where an unmarked
        // reading has one N/A, and a blank row 18 follows.
        for (int i : {0, 2, 4})
            d->TagRecordList.append(d->RecordList[i]);
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        // Row 36 follows from the sections above it: the alarm heading in row 19 with nine limit
        // rows to 28, then the statistics heading in 29 with six rows to 35. The first record is
        // in row 37, so the unmarked second one is in row 38 and stays plain.
        XlsxChecks::checkCells(book.sheets.first(),
                               {u"A14|section|标记时间"_s, u"A15|mark|1:2024-03-01 10:00:00 5.0℃ &60.0%RH"_s,
                                u"A16|mark|2:2024-03-01 10:02:00 6.0℃ &60.0%RH"_s,
                                u"A17|mark|3:2024-03-01 10:04:00 7.0℃ &60.0%RH"_s, u"A18|absent|"_s,
                                u"A19|section|报警"_s,
                                // The marked records of the record table (heading on row 36) are lime green.
                                u"A36|body|序号"_s, u"C37|mark|5.0"_s, u"D37|mark|60.0"_s, u"C38|body|5.5"_s,
                                u"C39|mark|6.0"_s});
    }

    void alarmTable_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<QStringList>("cells");
        // One limit in alarm among others that are off or normal. A row whose limit is off keeps
        // its label, but its other cells are absent; the row in alarm is coloured right across,
        // from A19 to E19.
        addCase("upper limit 1 in alarm", "PRal10H",
                [](Case &k) {
                    DeviceConfig &c = *k.device->config;
                    limitsOff(c);
                    // Limit, delay and type make up A19 and B19: 8.0 goes behind the label, 900
                    // seconds become 15M, and type 1 adds the word for cumulative. The humidity
                    // limit has no delay or type set here and shows 0M and the word for single.
                    c.TempAlarmHigh1 = 8.0;
                    c.TempAlarmHighDelay1 = 900;
                    c.TH1Type = 1;
                    c.HumiAlarmHigh = 80.0;
                    DeviceStatistics &s = *k.device->statistics;
                    s.TH1State = 1;
                    // 3600 + 2 * 60 + 3 seconds, printed as 0D 1H 2M 3S.
                    s.TH1Times = 3723;
                    s.TH1Count = 2;
                    s.HHState = 0;
                    // The two normal times differ by a minute, so a swap of temperature and
                    // humidity would show in C20 and C24.
                    s.TempNormal = 7200;
                    s.HumiNormal = 7260;
                },
                {u"A16|section|报警"_s, u"B16|section|报警延时"_s, u"C16|section|超限时长"_s,
                 u"D16|section|超限次数"_s, u"E16|section|报警状态"_s, u"A17|body|高于3:"_s, u"B17|absent|"_s,
                 u"A18|body|高于2:"_s, u"A19|high|高于1:  8.0℃"_s, u"B19|high|0D 0H 15M 0S(累积)"_s,
                 u"C19|high|0D 1H 2M 3S"_s, u"D19|high|2"_s, u"E19|high|报警"_s, u"A20|body|理想区域:"_s,
                 u"B20|body|不限"_s, u"C20|body|0D 2H 0M 0S"_s, u"A21|body|低于1:"_s, u"A22|body|低于2:"_s,
                 u"E22|absent|"_s, u"A23|body|高于1:  80.0%RH"_s, u"B23|body|0D 0H 0M 0S(单一)"_s,
                 u"C23|body|0D 0H 0M 0S"_s, u"D23|body|0"_s, u"E23|body|正常"_s, u"A24|body|理想区域:"_s,
                 u"C24|body|0D 2H 1M 0S"_s, u"A25|body|低于1:"_s, u"E25|absent|"_s, u"A26|section|统计信息"_s});
        // The nine rows are still there when no limit is in use: six for temperature, three for
        // humidity. C20 shows the 240 seconds from reportReading().
        addCase("every limit switched off", "PRal10H", [](Case &k) { limitsOff(*k.device->config); },
                {u"A17|body|高于3:"_s, u"A18|body|高于2:"_s, u"A19|body|高于1:"_s, u"E19|absent|"_s,
                 u"A20|body|理想区域:"_s, u"B20|body|不限"_s, u"C20|body|0D 0H 4M 0S"_s, u"A21|body|低于1:"_s,
                 u"A22|body|低于2:"_s, u"B22|absent|"_s, u"A23|body|高于1:"_s, u"A25|body|低于1:"_s});
        // With protolVer 2 a limit is off at 400, either sign, and 300 is a real limit. So High1
        // at 300.0 must print its value and a state, while High2 at 400 and Low1 at -400 must show
        // the bare label.
        addCase("generation 2 sentinel is 400", "PRal10H",
                [](Case &k) {
                    DeviceConfig &c = *k.device->config;
                    limitsOff(c);
                    c.protolVer = 2;
                    c.TempAlarmHigh1 = 300.0;
                    c.TempAlarmHigh2 = 400.0;
                    c.TempAlarmLow1 = -400.0;
                },
                {u"A18|body|高于2:"_s, u"A19|body|高于1:  300.0℃"_s, u"E19|body|正常"_s, u"A21|body|低于1:"_s,
                 u"E21|absent|"_s});
        addCase("no temperature alarm", "PRal10H", [](Case &) {},
                {u"A16|absent|"_s, u"A17|body|无报警"_s, u"A18|section|统计信息"_s});
        // The serial family has one upper and one lower limit for each quantity, and no delay,
        // duration or count, so the cells between label and state are absent. Its head ends in row
        // 12, which puts the table's heading in row 13.
        addCase("serial family", "KQ4HA",
                [](Case &k) {
                    DeviceConfig &c = *k.device->config;
                    limitsOff(c);
                    c.TempAlarmHigh1 = 8.0;
                    c.TempAlarmLow1 = 2.0;
                    c.HumiAlarmHigh = 80.0;
                    c.HumiAlarmLow = 20.0;
                    // A lower limit in alarm has the same cell style in this table as an upper
                    // one, which is why A16 and E16 are expected as high. In the record table a
                    // value below its limit has a style of its own, low.
                    k.device->statistics->TL1State = 1;
                },
                {u"A13|section|报警"_s, u"B13|absent|"_s, u"E13|section|报警状态"_s, u"A14|body|高于1:  8.0℃"_s,
                 u"B14|absent|"_s, u"C14|absent|"_s, u"D14|absent|"_s, u"E14|body|正常"_s,
                 u"A15|body|理想区域:"_s, u"B15|body|不限"_s, u"C15|absent|"_s, u"A16|high|低于1:  2.0℃"_s,
                 u"E16|high|报警"_s, u"A17|body|高于1:  80.0%RH"_s, u"A18|body|理想区域:"_s,
                 u"A19|body|低于1:  20.0%RH"_s, u"A20|section|统计信息"_s});
        // Without humidity the three humidity rows fall away, and the statistics start in row 23
        // instead of 26.
        addCase("temperature-only logger", "KQ5", [](Case &k) { limitsOff(*k.device->config); },
                {u"A17|body|高于3:"_s, u"A22|body|低于2:"_s, u"A23|section|统计信息"_s});
    }
    void alarmTable() { checkCase(); }

    void statistics_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<QStringList>("cells");
        // Total and current number are both 5 because the whole reading is exported. The period in
        // E21 is the time from the first record to the last, four minutes, not the number of
        // records times the interval.
        addCase("figures", "PRal10H", [](Case &) {},
                {u"A18|section|统计信息"_s, u"A19|body|最大值"_s, u"B19|body|7.0℃/60.0%RH"_s,
                 u"D19|body|首条记录时间"_s, u"E19|body|2024-03-01 10:00:00"_s, u"B20|body|5.0℃/60.0%RH"_s,
                 u"D20|body|末条记录时间"_s, u"E20|body|2024-03-01 10:04:00"_s, u"B21|body|6.0℃/60.0%RH"_s,
                 u"D21|body|记录周期"_s, u"E21|body|0D 0H 4M 0S"_s, u"A22|body|平均动力学温度 (MKT)"_s,
                 u"B22|body|6.1℃"_s, u"D22|body|数据总数"_s, u"E22|number|5"_s, u"A23|body|首次报警(温度)"_s,
                 u"B23|body|N/A"_s, u"D23|body|当前条数"_s, u"E23|number|5"_s, u"A24|body|首次报警(湿度)"_s,
                 u"B24|body|N/A"_s});
        // 888.8 stands for no value. Each side of the slash is judged by itself, so two missing
        // figures give N/A/N/A.
        addCase("no-value mark as maximum", "PRal10H",
                [](Case &k) {
                    k.device->statistics->MaxTemp = 888.8f;
                    k.device->statistics->MaxHumi = 888.8f;
                },
                {u"B19|body|N/A/N/A"_s});
        // The humidity figures stay, so the temperature side alone turns to N/A. The kinetic mean
        // has no humidity beside it and becomes a plain N/A.
        addCase("missing figures", "PRal10H",
                [](Case &k) {
                    k.device->statistics->MaxTemp.reset();
                    k.device->statistics->MinTemp.reset();
                    k.device->statistics->AvgTemp.reset();
                    k.device->statistics->MeanKineticTemp.reset();
                },
                {u"B19|body|N/A/60.0%RH"_s, u"B20|body|N/A/60.0%RH"_s, u"B21|body|N/A/60.0%RH"_s,
                 u"B22|body|N/A"_s});
        // Guards against too wide a tolerance around the sentinel: 299.9 is a figure and must be
        // printed as one.
        addCase("kinetic mean just below the sentinel", "PRal10H",
                [](Case &k) { k.device->statistics->MeanKineticTemp = 299.9f; }, {u"B22|body|299.9℃"_s});
        // The time of a first-alarm record is printed whatever its values: the PDF report
        // prints it too, and an imported reading keeps the time alone.
        addCase("first alarms", "PRal10H",
                [](Case &k) {
                    k.device->statistics->tempAlarmRecord = reportSample(reportAt(10, 2), 9.0f, 60.0f);
                    k.device->statistics->humiAlarmRecord = reportSample(reportAt(10, 3), 5.0f, 400.0f);
                },
                {u"B23|body|2024-03-01 10:02:00"_s, u"B24|body|2024-03-01 10:03:00"_s});
        // Two ways of having no time, a record without a date and no record, must both give N/A.
        addCase("first alarms without a time", "PRal10H",
                [](Case &k) {
                    k.device->statistics->tempAlarmRecord = DeviceDataRecord();
                    k.device->statistics->humiAlarmRecord.reset();
                },
                {u"B23|body|N/A"_s, u"B24|body|N/A"_s});
        addCase("10 of 100 records, recomputed", "PRal10H",
                [](Case &k) {
                    // The device is replaced whole, so the exported list must be taken from the
                    // new one. The total in E22 comes from the device's 100 records; the current
                    // number, last time and period come from the ten that are exported.
                    k.device = reportReading(u"PRal10H"_s, 100);
                    k.list = k.device->RecordList.mid(0, 10);
                    k.recomputed = true;
                },
                {u"A18|section|统计信息(重新计算)"_s, u"E20|body|2024-03-01 10:09:00"_s, u"E21|body|0D 0H 9M 0S"_s,
                 u"E22|number|100"_s, u"E23|number|10"_s, u"A26|number|1"_s, u"A35|number|10"_s, u"A36|absent|"_s});
        // With this sensor type the second value is a temperature too, so the humidity figure and
        // the column heading must carry the temperature unit instead of %RH. Unit code 19 is
        // Fahrenheit in this family.
        addCase("second temperature in Fahrenheit", "KQ61",
                [](Case &k) {
                    k.device->config->sensorType = 21;
                    k.device->config->TempUnits = 19;
                    k.device->statistics->MaxTemp = 50.0f;
                    k.device->statistics->MaxHumi = 68.0f;
                },
                {u"A15|section|统计信息"_s, u"B16|body|50.0℉/68.0℉"_s, u"C22|body|温度℉"_s, u"D22|body|温度℉"_s});
    }
    void statistics() { checkCase(); }

    void recordTable_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<QStringList>("cells");
        // Builds a setup that leaves a single record, so its row is known: heading in row 25,
        // record in row 26. The lambda must capture by value, because it runs after
        // recordTable_data() has returned and its arguments are gone.
        const auto one = [](std::optional<float> t, std::optional<float> h, const std::function<void(Case &)> &more = {}) {
            return ReportSetup([=](Case &k) {
                // Comes before `more`, so that the extra step can change RecordList[0] or copy the
                // finished list into the marks.
                k.device->RecordList = {reportSample(reportAt(10, 0), t, h)};
                if (more)
                    more(k);
            });
        };
        // The alarm type stays 0 here: the records are coloured by the limits themselves, even
        // when the report has no alarm table.
        const auto high1 = [](Case &k) { k.device->config->TempAlarmHigh1 = 8.0; };
        const auto low1 = [](Case &k) { k.device->config->TempAlarmLow1 = 2.0; };
        addCase("heading and a plain row", "PRal10H", one(5.0f, 60.0f),
                {u"A25|body|序号"_s, u"B25|body|时间"_s, u"C25|body|温度℃"_s, u"D25|body|湿度%RH"_s,
                 u"A26|number|1"_s, u"B26|body|2024-03-01 10:00:00"_s, u"C26|body|5.0"_s, u"D26|body|60.0"_s});
        addCase("above upper limit 1", "PRal10H", one(8.1f, 60.0f, high1), {u"C26|high|8.1"_s});
        // A value on the limit is still within it; the row before, at 8.1, is the first to be
        // coloured.
        addCase("on upper limit 1", "PRal10H", one(8.0f, 60.0f, high1), {u"C26|body|8.0"_s});
        addCase("below lower limit 1", "PRal10H", one(1.9f, 60.0f, low1), {u"C26|low|1.9"_s});
        // The marks for no value lie far below the lower limit of 2.0. They must be recognised
        // before the comparison with the limits, or the cell would be coloured as too low.
        addCase("no-value mark -100", "PRal10H", one(-100.0f, 60.0f, low1), {u"C26|body|NC"_s});
        addCase("no-value mark -1000", "PRal10H", one(-1000.0f, 60.0f, low1), {u"C26|body|NC"_s});
        addCase("switched-off limit colours nothing", "PRal10H",
                one(250.0f, 60.0f, [](Case &k) { k.device->config->TempAlarmHigh1 = 300.0; }), {u"C26|body|250.0"_s});
        // A mark outranks the limit: 9.0 is above 8.0, but both values take the colour of a marked
        // record. The marks list makes the head one row longer here, so the record is in row 27.
        addCase("marked over the limit", "PRal10H",
                one(9.0f, 60.0f,
                    [](Case &k) {
                        k.device->config->TempAlarmHigh1 = 8.0;
                        k.device->TagRecordList = k.device->RecordList;
                    }),
                {u"A27|number|1"_s, u"C27|mark|9.0"_s, u"D27|mark|60.0"_s});
        // The low-battery flag decides between the two texts for a record without values: NC with
        // it, the word for a fault without it, as the next case shows.
        addCase("low battery without values", "PRal10H",
                one(std::nullopt, std::nullopt, [](Case &k) { k.device->RecordList[0].isLowBattery = true; }),
                {u"C26|body|NC"_s, u"D26|body|NC"_s});
        addCase("missing values", "PRal10H", one(std::nullopt, std::nullopt), {u"C26|body|故障"_s, u"D26|body|故障"_s});
        addCase("value at the sentinel", "PRal10H", one(300.0f, 300.0f), {u"C26|body|故障"_s, u"D26|body|故障"_s});
        // The pause flag counts for this model; the case after it sets the same flag on a PRal10H,
        // which must go on showing a fault.
        addCase("pause placeholder of a ZI-4 Dad", "ZI4DadHUsb",
                one(std::nullopt, std::nullopt, [](Case &k) { k.device->RecordList[0].PauseFlagBit = 1; }),
                {u"C26|body|暂停"_s, u"D26|body|暂停"_s});
        addCase("pause flag on another model", "PRal10H",
                one(std::nullopt, std::nullopt, [](Case &k) { k.device->RecordList[0].PauseFlagBit = 1; }),
                {u"C26|body|故障"_s});
        // In the humidity column 400 of either sign means that the probe is missing and prints as
        // two dashes, while 300 prints as a fault.
        addCase("humidity probe missing", "PRal10H", one(5.0f, 400.0f), {u"D26|body|--"_s});
        addCase("humidity probe missing, negative", "PRal10H", one(5.0f, -400.0f), {u"D26|body|--"_s});
        // Written without one() because it needs two records, one above 80 and one below 20.
        addCase("humidity beyond its limits", "PRal10H",
                ReportSetup([](Case &k) {
                    k.device->config->HumiAlarmHigh = 80.0;
                    k.device->config->HumiAlarmLow = 20.0;
                    k.device->RecordList = {reportSample(reportAt(10, 0), 5.0f, 85.0f), reportSample(reportAt(10, 1), 5.0f, 15.0f)};
                }),
                {u"D26|high|85.0"_s, u"D27|low|15.0"_s});
        // With no humidity there is no column D, and the table starts one row higher, its heading
        // in row 24.
        addCase("temperature-only logger", "KQ5", one(5.0f, std::nullopt),
                {u"A24|body|序号"_s, u"C24|body|温度℃"_s, u"D24|absent|"_s, u"C25|body|5.0"_s, u"D25|absent|"_s});
    }
    void recordTable() { checkCase(); }

    void sheets_data()
    {
        QTest::addColumn<QString>("logid");
        QTest::addColumn<QString>("loginid");
        QTest::addColumn<bool>("encryption");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("protectedNames");
        const QStringList all = {u"数据表"_s, u"曲线"_s, u"签名信息"_s, u"审计信息"_s};
        // Of the four sheets the signatures stay unprotected even when protection is asked for, so
        // their name is missing from the second list.
        QTest::newRow("signed and audited, protected") << u"LOG-SIGNED"_s << u"RUN-OLD"_s << true << all
                                                       << QStringList{u"数据表"_s, u"曲线"_s, u"审计信息"_s};
        QTest::newRow("signed and audited") << u"LOG-SIGNED"_s << u"RUN-OLD"_s << false << all << QStringList{};
        QTest::newRow("audited only") << u"LOG-OTHER"_s << u"RUN-OLD"_s << false
                                      << QStringList{u"数据表"_s, u"曲线"_s, u"审计信息"_s} << QStringList{};
        // Null ids mean that the reading's own fields are left alone, not that they are set to an
        // empty text. The audit sheet then takes the entries of the present run.
        QTest::newRow("live reading: this run's entries") << QString() << QString() << false
                                                          << QStringList{u"数据表"_s, u"曲线"_s, u"审计信息"_s}
                                                          << QStringList{};
        // A sheet with nothing to list is left out altogether; the data sheet and the curve are
        // there in any case.
        QTest::newRow("nothing stored") << u"LOG-OTHER"_s << u"RUN-NONE"_s << true
                                        << QStringList{u"数据表"_s, u"曲线"_s} << QStringList{u"数据表"_s, u"曲线"_s};
    }
    void sheets()
    {
        QFETCH(QString, logid);
        QFETCH(QString, loginid);
        QFETCH(bool, encryption);
        QFETCH(QStringList, names);
        QFETCH(QStringList, protectedNames);
        const DevicePtr d = reportReading(u"PRal10H"_s);
        if (!logid.isNull())
            d->logid = logid;
        if (!loginid.isNull())
            d->loginid = loginid;
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book, encryption));
        QCOMPARE(book.sheetNames(), names);
        // The workbook keeps a short hash of the protection password, not the password. The text
        // hashed here has to stay the same as the one the exporter uses; the hash is compared as
        // lower-case hexadecimal.
        const QString hash = QString::number(XlsxReader::legacyPasswordHash("Rm4#Kp9!Ts"), 16);
        for (const XlsxReader::Sheet &sheet : book.sheets) {
            // Checks both directions: a sheet that should be protected has a hash, and one that
            // should not has none.
            QCOMPARE(sheet.protectionHash.has_value(), protectedNames.contains(sheet.name));
            if (sheet.protectionHash)
                QCOMPARE(sheet.protectionHash->toLower(), hash);
        }

        const XlsxReader::Sheet *data = book.sheet(u"数据表"_s);
        QVERIFY2(data, qPrintable(book.sheetNames().join(u", "_s)));
        // Columns are counted from 0, so A to F are 30 wide and G has no width of its own.
        for (int column = 0; column <= 5; ++column)
            QCOMPARE(int(data->widths.value(column)), 30);
        QVERIFY(!data->widths.contains(6));
        const XlsxReader::Sheet *curve = book.sheet(u"曲线"_s);
        QVERIFY2(curve, qPrintable(book.sheetNames().join(u", "_s)));
        QCOMPARE(curve->pictures.size(), 1);

        // Present just in the rows that expect it; the comparison of the sheet names above has
        // already failed if it is missing where it should be.
        if (const XlsxReader::Sheet *signatures = book.sheet(u"签名信息"_s)) {
            QVERIFY(signatures->widths.isEmpty());
            XlsxChecks::checkCells(*signatures,
                                   {u"A1|body|序号"_s, u"B1|body|用户名"_s, u"C1|body|真实姓名"_s, u"D1|body|签注"_s,
                                    u"E1|body|签名时间"_s, u"A2|number|1"_s, u"B2|body|bob"_s, u"C2|body|Bob Li"_s,
                                    u"D2|body|审核"_s, u"E2|body|2024-03-01 18:00:00"_s, u"A3|number|2"_s,
                                    u"B3|body|alice"_s, u"D3|body|批准"_s, u"A4|absent|"_s});
        }
        if (const XlsxReader::Sheet *audit = book.sheet(u"审计信息"_s)) {
            for (int column = 0; column <= 4; ++column)
                QCOMPARE(int(audit->widths.value(column)), 25);
            XlsxChecks::checkCells(*audit, {u"A1|body|时间"_s, u"B1|body|用户名"_s, u"C1|body|操作"_s, u"D1|body|详情"_s});
            // The live entry must be alone on the sheet. In the other branch the two older entries
            // appear in order of time, and the absent A4 shows that the live one has not slipped
            // in.
            if (loginid.isNull()) {
                XlsxChecks::checkCells(*audit, {u"B2|body|carol"_s, u"C2|body|读取数据"_s, u"D2|body|live"_s,
                                                u"A3|absent|"_s});
            } else {
                XlsxChecks::checkCells(*audit, {u"A2|body|2024-03-02 08:00:00"_s, u"B2|body|alice"_s,
                                                u"C2|body|保存数据"_s, u"D2|body|save"_s, u"C3|body|导出数据"_s,
                                                u"D3|body|export"_s, u"A4|absent|"_s});
            }
        }
    }

    // An imported signer's name cannot turn the mark after it round, nor hide in its cells: what
    // is not seen shows as its code.
    void importedNamesArePlain()
    {
        // Carried by a reading from a data file.
        auto imported = std::make_shared<DeviceLabelModel>();
        // This id has no signature in the store, so the one on the sheet can come from nowhere but
        // the reading's deviceLabel list.
        imported->logid = u"LOG-RLO"_s;
        // Each of the three texts holds an invisible character that changes writing direction:
        // U+2067 inside the label, U+202E at the end of the user name and at the start of the full
        // name. Both ends and the middle are thus covered.
        imported->label = u"审\u2067核"_s;
        imported->username = u"qa\u202E"_s;
        imported->name = u"\u202EQA Manager"_s;
        imported->createTime = reportAt(9, 0, 3);
        const DevicePtr d = reportReading(u"PRal10H"_s);
        d->logid = u"LOG-RLO"_s;
        d->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{imported};
        d->fromDataFile = true;
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        const XlsxReader::Sheet *signatures = book.sheet(u"签名信息"_s);
        QVERIFY2(signatures, qPrintable(book.sheetNames().join(u", "_s)));
        // The imported mark follows the user name, after the escaped character, so the direction
        // change can't reach it. The other two columns show the code without the mark.
        XlsxChecks::checkCells(*signatures, {u"B2|body|qa〈U+202E〉 "_s + ImportedMark::mark(),
                                             u"C2|body|〈U+202E〉QA Manager"_s, u"D2|body|审〈U+2067〉核"_s,
                                             u"A3|absent|"_s});
    }

    // Two signatures whose meanings look alike are not listed as made with one meaning: the
    // characters that pass for others show as their code.
    void lookAlikeMeaningsApart()
    {
        QList<std::shared_ptr<DeviceLabelModel>> carried;
        // The second text has a capital i where the first has a small L. The capital is written as
        // its code wherever it occurs, so the first differs in one place and the second in two; OK
        // has no such letter and stays as it is.
        for (const QString &label : {u"Invalid"_s, u"InvaIid"_s, u"OK"_s}) {
            auto signature = std::make_shared<DeviceLabelModel>();
            signature->logid = u"LOG-ALIKE"_s;
            signature->label = label;
            signature->username = u"qa"_s;
            signature->name = u"QA"_s;
            // The three have the same time, so sorting gives no order between them; the rows are
            // expected in the order in which the reading carries them.
            signature->createTime = reportAt(9, 0, 3);
            carried.append(signature);
        }
        const DevicePtr d = reportReading(u"PRal10H"_s);
        d->logid = u"LOG-ALIKE"_s;
        d->deviceLabel = carried;
        d->fromDataFile = true;
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        const XlsxReader::Sheet *signatures = book.sheet(u"签名信息"_s);
        QVERIFY2(signatures, qPrintable(book.sheetNames().join(u", "_s)));
        XlsxChecks::checkCells(*signatures, {u"D2|body|〈U+0049〉nvalid"_s, u"D3|body|〈U+0049〉nva〈U+0049〉id"_s,
                                             u"D4|body|OK"_s});
    }

    void picture()
    {
        const DevicePtr d = reportReading(u"PRal10H"_s);
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        QFile fixture(TestSupport::testDataPath(u"data/graph.png"_s));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const XlsxReader::Sheet *curve = book.sheet(u"曲线"_s);
        QVERIFY2(curve, qPrintable(book.sheetNames().join(u", "_s)));
        // The picture's bytes must arrive as they were, neither scaled nor encoded anew, even
        // though the file handed over is named .jpg and holds PNG data.
        QCOMPARE(curve->pictures, QList<QByteArray>{fixture.readAll()});

        // A picture that cannot be read leaves the sheet empty; the report is still written.
        QVERIFY(write(*d, d->RecordList, book, false, false, m_dir.filePath(u"no-such.jpg"_s)));
        // Only the first two names are compared, since the entry of the present run adds an audit
        // sheet after them.
        QCOMPARE(book.sheetNames().mid(0, 2), (QStringList{u"数据表"_s, u"曲线"_s}));
        curve = book.sheet(u"曲线"_s);
        QVERIFY(curve);
        QVERIFY(curve->pictures.isEmpty());
    }

    void unsafeTexts()
    {
        const DevicePtr d = reportReading(u"PRal10H"_s);
        // Characters that have a meaning in XML, and a control character that XML 1.0 does not
        // allow at all. Written raw, they would leave a workbook that can't be read back. What
        // becomes of the control character is left open, as the check stops before it.
        d->config->TravelDesc = u"<b>&\"'\u0001 x"_s;
        // A cell holds at most 32767 characters in Excel. Of the 40000, 32766 are kept and the
        // ellipsis takes the last place.
        d->config->TravelNum = QString(40000, u'7');
        XlsxReader::Workbook book;
        QVERIFY(write(*d, d->RecordList, book));
        QVERIFY(book.sheets.first().text(u"B9"_s).startsWith(u"<b>&\"'"_s));
        // Cut to what a cell holds, and seen to be cut.
        QCOMPARE(book.sheets.first().text(u"B8"_s), QString(32766, u'7') + u"…"_s);
        // The cut does not split a character written as two units.
        d->config->TravelNum = QString(32765, u'7') + u"😀😀"_s;
        QVERIFY(write(*d, d->RecordList, book));
        // Each emoji takes two UTF-16 units. Keeping 32766 units would end in the middle of the
        // first one, so the cut goes back to 32765 and the text is one unit shorter than a cell
        // allows.
        QCOMPARE(book.sheets.first().text(u"B8"_s), QString(32765, u'7') + u"…"_s);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("error");
        // The target exists and could be written; the empty list alone must cause the refusal,
        // before the older report is touched.
        QTest::newRow("empty record list") << u"old.xlsx"_s << true << u"没有数据"_s;
        QTest::newRow("missing folder") << u"missing/old.xlsx"_s << false << u"无法写入文件"_s;
        QTest::newRow("destination is a folder") << u"folder.xlsx"_s << false << u"无法写入文件"_s;
    }
    void refused()
    {
        QFETCH(QString, target);
        QFETCH(bool, emptyList);
        QFETCH(QString, error);
        // A folder of its own, not m_dir, because the test compares the complete list of files
        // afterwards.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder.xlsx"_s));
        QFile old(dir.filePath(u"old.xlsx"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older report");
        old.close();

        const DevicePtr d = reportReading(u"PRal10H"_s);
        QString reason;
        // Calls the exporter directly, since write() has a fixed target and keeps the reason to
        // itself.
        QVERIFY(!ExcelCreator().exportXls(dir.filePath(target), false, false, *d, m_picture,
                                          emptyList ? DeviceDataRecordList() : d->RecordList, &reason));
        // Compares the beginning alone, so the message may go on with details such as the path.
        QVERIFY2(reason.startsWith(error), qPrintable(reason));
        // Nothing half-written, and the older report as it was.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{u"folder.xlsx"_s, u"old.xlsx"_s}));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an older report"));
    }

    // Leaving the signatures out unnoticed would make a report that looks complete.
    void unreadableStore()
    {
        QTemporaryDir dir;
        const DevicePtr d = reportReading(u"PRal10H"_s);
        // The stored signatures belong to this id, so the report would lack something if the store
        // were passed over.
        d->logid = u"LOG-SIGNED"_s;
        LocalStore::shared().close();
        QString reason;
        // The result is kept for later. A failing QVERIFY leaves the function at once, and with
        // the store still closed the tests after this one would fail as well.
        const bool written = ExcelCreator().exportXls(dir.filePath(u"report.xlsx"_s), false, false, *d, m_picture,
                                                      d->RecordList, &reason);
        // Comes before the checks on the export, so that the shared store is open again whatever
        // they find.
        QVERIFY(LocalStore::shared().open(m_profile->storePath()));
        QVERIFY(!written);
        QVERIFY2(reason.startsWith(u"无法读取本地数据库"_s), qPrintable(reason));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void replacesOlderReport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"report.xlsx"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older report");
        old.close();
        const DevicePtr d = reportReading(u"PRal10H"_s);
        QString error;
        QVERIFY2(ExcelCreator().exportXls(path, false, false, *d, m_picture, d->RecordList, &error), qPrintable(error));
        // One file in the folder means that the new report took the old one's name and no
        // temporary or backup file stayed behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"report.xlsx"_s});
        // The old content was no workbook, so reading the file back shows that it was really
        // replaced.
        QVERIFY(XlsxReader::read(path, &error));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("name");
        QTest::newRow("as it stands") << u"数据表"_s << QStringList{} << u"数据表"_s;
        // Each forbidden character becomes one underscore and the spaces stay, so the name keeps
        // its length.
        QTest::newRow("forbidden characters") << u"Data/Graph [1]: *?\\"_s << QStringList{} << u"Data_Graph _1__ ___"_s;
        QTest::newRow("apostrophes at the ends") << u"'Graph'"_s << QStringList{} << u"Graph"_s;
        // Excel allows 31 characters in a sheet name.
        QTest::newRow("too long") << QString(40, u'x') << QStringList{} << QString(31, u'x');
        QTest::newRow("empty") << QString() << QStringList{} << u"Sheet"_s;
        // Excel keeps this name for itself, in any case of letters, so it gets a number as if it
        // were already taken.
        QTest::newRow("reserved") << u"history"_s << QStringList{} << u"history (2)"_s;
        // Sheet names that differ only in case count as the same in Excel. The name keeps its own
        // spelling and gets the number.
        QTest::newRow("taken, other case") << u"Data"_s << QStringList{u"DATA"_s} << u"Data (2)"_s;
        // The number has to fit within the limit too: 27 characters and the four of " (2)" make
        // 31.
        QTest::newRow("taken and long") << QString(31, u'y') << QStringList{QString(31, u'y')}
                                        << QString(27, u'y') + u" (2)"_s;
    }
    void sheetNames()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, used);
        QFETCH(QString, name);
        QCOMPARE(SheetName::acceptable(wanted, used), name);
        // acceptable() also adds the chosen name to the list, so that the next call with the same
        // list avoids it.
        QCOMPARE(used.last(), name);
    }

    // The translations of the sheet names are acceptable as they stand.
    void translatedSheetNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en-US"_s;
        QTest::newRow("es") << u"es-ES"_s;
        QTest::newRow("pt") << u"pt-BR"_s;
    }
    void translatedSheetNames()
    {
        QFETCH(QString, language);
        const LocalizedStringManager manager(QStringList{language}, u":/translations"_s);
        // Shared by the five names of one language, so two that are translated alike would be
        // caught: the second would come back with a number.
        QStringList used;
        for (const QString &source : {u"数据表"_s, u"曲线"_s, u"签名信息"_s, u"审计信息"_s, u"概述"_s}) {
            const QString translated = manager.localizedString(source);
            // A text without a translation comes back as the source and would pass the next check
            // for the wrong reason.
            QVERIFY(translated != source);
            // Coming back unchanged shows that the name is within the length limit, has no
            // forbidden character and is not yet taken.
            QCOMPARE(SheetName::acceptable(translated, used), translated);
        }
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output is included after it.
// Without that include the meta-object, through which Qt Test finds the slots and their _data
// functions, would be undefined.
CORVANE_TEST_GUILESS_MAIN(TestExcelReport)
#include "tst_excelreport.moc"
