/*
 * Opens simulated USB loggers, reads them, and checks the record list, dates, statistics, extent
 * and error text that the device ends up with. The usual path is that imageFor builds a logger
 * image, the test changes its samples and renders them or patches block bytes directly,
 * SimulatedUsbLogger takes the image, open() loads settings and statistics, and readData() fetches
 * the records. Expected values mostly come from the LoggerMemory inside that image. Waiting is
 * measured on a simulated clock, and most cancels are raised from callbacks that run while the
 * read is in progress.
 */
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/transport/Sleeper.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/simulator/SimulatedTime.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "foundation/store/StoreEntities.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

// Reading a HID logger end to end against the simulator: opening (settings and statistics
// blocks), the three record forms, the segment choice of long recordings, cancelling, and
// the rules that repair or complete what the logger stores.
class TestUsbRead : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. A slot ending in _data supplies the rows for
    // the slot of the same name, which then runs once per row and gets its columns through QFETCH.
    void initTestCase() { TestSupport::initTestApplication(); }
    void everyModelOpensAndReads_data();
    void everyModelOpensAndReads();
    void recordFlagsInEachForm_data();
    void recordFlagsInEachForm();
    void eightByteRecordCountAndFrames();
    void progressCarriesTheTotalFromTheStart_data();
    void progressCarriesTheTotalFromTheStart();
    void emptyRecordings_data();
    void emptyRecordings();
    void invalidDateKeepsItsPlace();
    void kqFaultMarker_data();
    void kqFaultMarker();
    void segmentChoice_data();
    void segmentChoice();
    void dismissedSegmentListReadsNothing();
    void cancelKeepsWhatWasRead_data();
    void cancelKeepsWhatWasRead();
    void cancelDuringTheStatisticsHolds_data();
    void cancelDuringTheStatisticsHolds();
    void cancelWhileTheLoggerIsSilent_data();
    void cancelWhileTheLoggerIsSilent();
    void cancelDuringTheBlocksReadAgain_data();
    void cancelDuringTheBlocksReadAgain();
    void oneAuditEntryPerRead_data();
    void oneAuditEntryPerRead();
    void intervalShortening();
    void pauseMarkersExpandWithoutLosingRecords();
    void preStartShadowRecords();
    void loopedMemoryStartsLater();
    void recordingBeyondTheAddressRangeIsPartial();
    void segmentsBeyondTheAddressRangeAreNotOffered();
    void staleReportIsDrained();
    void missingProbeHumidityIsNoReading();
};

namespace {

// Settings block fields the scenarios set (normal layout).
constexpr int SetLoopBit = 30;          // bit 7: StorageModeUSB on the Pro models
constexpr int SetDeviceStatus = 37;     // bits 0-5 on the Pro models
constexpr int SetTempHigh1 = 84;        // SM16 tenths
constexpr int SetIntervalShortened = 116;

// Divides in float, because sameAsMemory compares with exact inequality: the expected value has to
// come out as the same float the device computes, so -255 must give the float nearest -25.5 by the
// same kind of division.
float usbTenths(qint16 value)
{
    return float(value) / 10.0f;
}

// The records from `from` in RecordList are the samples from `firstSample` of the memory,
// with the times the memory gives them.
bool sameAsMemory(const UsbDevice &device, const LoggerMemory &memory, qsizetype from, qsizetype count,
                  qsizetype firstSample, QString *why)
{
    // Uses at() on both lists, so callers check the size of RecordList first; a short list would
    // otherwise stop the program instead of failing the test.
    for (qsizetype i = 0; i < count; ++i) {
        const DeviceDataRecord &record = device.RecordList.at(from + i);
        const LoggerSample &sample = memory.samples.at(firstSample + i);
        const QDateTime when = memory.sampleTime(firstSample + i);
        // The record fields are optionals, and an empty optional is unequal to any value. A
        // missing temperature, humidity or date therefore counts as a mismatch; the message shows
        // it as -999 or "none".
        if (record.Temperature != usbTenths(sample.temperatureTenths) || record.Humidity != usbTenths(sample.humidityTenths)
            || record.date != when) {
            *why = QStringLiteral("record %1: %2 %3 at %4, expected %5 %6 at %7")
                       .arg(from + i)
                       .arg(record.Temperature.value_or(-999))
                       .arg(record.Humidity.value_or(-999))
                       .arg(record.date ? record.date->toString(Qt::ISODate) : QStringLiteral("none"))
                       .arg(usbTenths(sample.temperatureTenths))
                       .arg(usbTenths(sample.humidityTenths))
                       .arg(when.toString(Qt::ISODate));
            // Stops at the first difference, so why describes the earliest wrong record. On
            // success why is left untouched.
            return false;
        }
    }
    return true;
}

// Collects the progress reports of a read and passes each one to an optional hook. The hook runs
// inside readData(), which lets a test raise the cancel flag at an exact record count. The device
// is given a plain pointer to this object, so it has to stay alive for the whole read.
class UsbProgress : public DeviceDelegate
{
public:
    std::function<void(qint64, qint64)> onProgress;
    QList<qint64> currents;
    void readDataProgress(qint64 total, qint64 current) override
    {
        currents.append(current);
        // Calling an empty std::function throws, and some tests set no hook because they look at
        // currents alone.
        if (onProgress)
            onProgress(total, current);
    }
};

// Writes a value as sign and magnitude in tenths, not as two's complement: bit 15 is the sign and
// the rest the size. 8.0 becomes 80, or 0x0050, and -1.5 becomes 15 with the sign bit, 0x800F.
// Rounding comes before the conversion to int because a product such as 79.999 would otherwise be
// cut to 79.
void putTenths(QByteArray &block, int at, double value)
{
    const int magnitude = int(std::lround(std::abs(value) * 10));
    UsbLoggerImage::putBE16(block, at, quint16(magnitude | (value < 0 ? 0x8000 : 0)));
}

} // namespace

void TestUsbRead::everyModelOpensAndReads_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    for (const QString &name : DeviceClasses::modelClassNames()) {
        // Classes that are not USB devices give a null pointer here and get no row, so a new USB
        // model joins this test as soon as modelClassNames() lists it.
        if (std::dynamic_pointer_cast<UsbDevice>(DeviceClasses::create(name)))
            QTest::newRow(qPrintable(name)) << name << 0;
    }
    // The mode selects another record form for the same class, so this form needs a row of its own
    // beside the ones made with mode 0.
    QTest::newRow("HDQ_8A of mode 0xD009") << QStringLiteral("HDQ_8A") << 0xD009;
}

void TestUsbRead::everyModelOpensAndReads()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 30, quint16(mode)));
    // Copied before open(), so the expectations stay as the image was built, whatever happens to
    // the logger afterwards.
    const LoggerMemory memory = rig.logger().image().memory;
    QVERIFY2(rig.open(), qPrintable(rig.device().lastError()));

    UsbDevice &device = rig.device();
    QCOMPARE(device.config->Interval, std::optional<qint64>(60));
    QCOMPARE(device.config->Password, std::optional<QString>(QStringLiteral("246810")));
    QCOMPARE(device.config->deviceTime, std::optional<QDateTime>(memory.clock));
    QCOMPARE(device.statistics->RecordCount, std::optional<qint64>(30));
    QCOMPARE(device.statistics->StartRecordTime, std::optional<QDateTime>(memory.startTime));
    QCOMPARE(device.statistics->config, device.config);
    // Counted between open() and readData(), so these figures cover the opening alone: nine
    // settings requests and twelve statistics requests. The pause total below follows from the
    // twelve, at three waits of 50 ms each: 12 * 150 ms = 1800 ms.
    QCOMPARE(rig.logger().framesOf(0x03), 9);
    QCOMPARE(rig.logger().framesOf(0x05), 12);
    // The statistics block: 50 ms before, after and around every one of its twelve requests.
    QCOMPARE(rig.sleeper().total(), std::chrono::microseconds(1800ms));
    QCOMPARE(rig.logger().malformedFrames(), 0);

    QVERIFY(device.readData());
    QCOMPARE(device.RecordList.size(), 30);
    QString why;
    // The size is compared first because sameAsMemory indexes the list without a check of its own.
    QVERIFY2(sameAsMemory(device, memory, 0, 30, 0, &why), qPrintable(why));
    QCOMPARE(rig.completions(), 1);
    QCOMPARE(device.readExtent, Device::ReadExtent::Whole);
    // The raw settings block holds the password: it is not dumped for anyone to read.
    const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QVERIFY(!downloads.exists(QStringLiteral("read_data.txt")));
}

void TestUsbRead::recordFlagsInEachForm_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0;
    QTest::newRow("compact, 0xD009") << QStringLiteral("HDQ_8A") << 0xD009;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0;
}

void TestUsbRead::recordFlagsInEachForm()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, 0, quint16(mode));
    using F = LoggerSample;
    // The samples replace the empty recording and take effect through render(), so they have to be
    // set before it and before the rig receives the image. -1 stands for -0.1, where the sign has
    // to survive a whole part of zero.
    image.memory.samples = {{-255, -655, F::Sign}, {1234, 999, F::Stop}, {-1, 1, F::Shake}, {0, 0, F::Light}};
    image.render();
    SimulatedUsbLogger rig(className, image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0].Temperature, std::optional<float>(-25.5f));
    QCOMPARE(records[0].Humidity, std::optional<float>(-65.5f));
    QCOMPARE(records[0].SignBit, std::optional<qint8>(1));
    QCOMPARE(records[1].Temperature, std::optional<float>(123.4f));
    QCOMPARE(records[1].StopBit, std::optional<qint8>(1));
    QCOMPARE(records[2].Temperature, std::optional<float>(-0.1f));
    QCOMPARE(records[2].shakeSymbolBit, std::optional<qint8>(1));
    // The Pro form has no light bit.
    QCOMPARE(records[3].lightSymbolBit, std::optional<qint8>(image.form == UsbRecordForm::Pro ? 0 : 1));
    // The flags must not disturb the dating: the fourth record still lies three intervals after
    // the start.
    QCOMPARE(records[3].date, std::optional<QDateTime>(image.memory.sampleTime(3)));
}

void TestUsbRead::eightByteRecordCountAndFrames()
{
    // The logger holds 18 records but its statistics count 13: three frames, one record of
    // the third.
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 18);
    // Patches the count in the finished statistics block and leaves the samples alone, so the two
    // disagree on purpose. The read has to follow the statistics: 13 records at six a frame need
    // three requests.
    UsbLoggerImage::putBE16(image.statistics, 132, 13);
    SimulatedUsbLogger rig(QStringLiteral("KQ5"), image);
    QVERIFY(rig.open());
    UsbProgress progress;
    rig.device().setDelegate(&progress);
    QVERIFY(rig.device().readData());
    const QList<HidLoggerSimulator::Frame> frames = rig.logger().framesOfCommand(0x01);
    QCOMPARE(frames.size(), 3);
    // The third request starts at record 12 (00 0c) and still asks for a full frame of six (06),
    // although one record is wanted. The closing 1e is the low byte of the sum of the bytes before
    // it: 33 + cc + 0c + 01 + 0c + 06 = 11e in hex.
    QCOMPARE(frames[2].bytes.toHex(' '), QByteArray("33 cc 00 0c 01 00 00 00 0c 00 06 1e"));
    QCOMPARE(rig.device().RecordList.size(), 13);
    // One report comes before the first frame and one after each frame. The last is held to the
    // counted 13, where adding a full frame would give 18.
    QCOMPARE(progress.currents, (QList<qint64>{0, 6, 12, 13}));
}

void TestUsbRead::progressCarriesTheTotalFromTheStart_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pauseIntervals"); // the second record a pause of so many intervals
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0 << 0;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009 << 0;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0 << 0;
    QTest::newRow("pauses expanded") << QStringLiteral("ZI4DadUsb") << 0 << 30;
}

// The record count is known from the statistics before the first record frame is asked
// for: the progress window shows "0/N" from the start, and counts the logger's records up
// to N, never the placeholders a pause expands into.
void TestUsbRead::progressCarriesTheTotalFromTheStart()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(int, pauseIntervals);
    // Not a multiple of 6 or 12, the frame sizes of the KQ5 and of the HDQ rows, so the last frame
    // is a partial one: 40 is six frames of six and four over, or three frames of twelve and four
    // over. A count that ran on in whole frames would pass 40 and fail below.
    constexpr int held = 40;
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, held, quint16(mode));
    if (pauseIntervals > 0) {
        LoggerSample marker;
        marker.flags = LoggerSample::PauseMarker;
        marker.pauseIntervals = pauseIntervals;
        // The marker takes the place of the second sample and is not inserted, so the logger still
        // holds 40 records.
        image.memory.samples[1] = marker;
        image.render();
    }
    SimulatedUsbLogger rig(className, image);
    QVERIFY(rig.open());
    QList<std::pair<qint64, qint64>> reports;
    std::optional<int> framesAtFirstReport;
    UsbProgress progress;
    progress.onProgress = [&](qint64 total, qint64 current) {
        // Taken at the first report and never again, which shows how many record requests had gone
        // out by then.
        if (!framesAtFirstReport)
            framesAtFirstReport = rig.logger().framesOf(0x01);
        reports.append({total, current});
    };
    rig.device().setDelegate(&progress);
    QVERIFY(rig.device().readData());
    // With a pause of 30 intervals the list grows to 70, while the reports checked below must stay
    // within 40.
    QCOMPARE(rig.device().RecordList.size(), held + pauseIntervals);

    // first() and last() need a list that is not empty, so this check has to come before them.
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first(), std::make_pair(qint64(held), qint64(0)));
    QCOMPARE(framesAtFirstReport, std::optional<int>(0));
    for (qsizetype i = 1; i < reports.size(); ++i) {
        QCOMPARE(reports[i].first, qint64(held));
        // Equal neighbours are allowed; a step backwards or beyond the total is not.
        QVERIFY2(reports[i].second >= reports[i - 1].second && reports[i].second <= held,
                 qPrintable(QStringLiteral("report %1: %2 of %3").arg(i).arg(reports[i].second).arg(held)));
    }
    QCOMPARE(reports.last(), std::make_pair(qint64(held), qint64(held)));
}

void TestUsbRead::emptyRecordings_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("completions");
    // The 8-byte read completes; the 4-byte read of a 0xD009 logger ends without a word.
    QTest::newRow("8-byte") << QStringLiteral("KQ51") << 0 << 1;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009 << 0;
    QTest::newRow("Pro") << QStringLiteral("ZI4DadUsb") << 0 << 1;
}

void TestUsbRead::emptyRecordings()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(int, completions);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 0, quint16(mode)));
    QVERIFY(rig.open());
    // A leftover record from an earlier read. It has to be gone afterwards, so the list must be
    // cleared even when no record request is sent.
    rig.device().RecordList.append(DeviceDataRecord());
    QVERIFY(rig.device().readData());
    QVERIFY(rig.device().RecordList.isEmpty());
    QCOMPARE(rig.logger().framesOf(0x01), 0);
    // readData() returns true in all three rows, yet the completion count differs. A caller that
    // waits for the completion alone would wait in vain on the 0xD009 logger.
    QCOMPARE(rig.completions(), completions);
}

void TestUsbRead::invalidDateKeepsItsPlace()
{
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("MirEX8T"), 10);
    // Starts from a properly encoded record and spoils the month alone, so the date is the one
    // thing wrong with it.
    QByteArray month13 = UsbLoggerImage::eightByteRecord(image.memory.samples[0], image.memory.sampleTime(0));
    // The month is spread over two bytes: its lowest bit is the top bit of byte 2, and its upper
    // three bits are the low bits of byte 3. 13 is binary 1101, so bit 0 is 1 and the upper bits
    // are 110, or 0x06. The mask clears the old upper bits and keeps the rest of byte 3.
    month13[2] = char(quint8(month13[2]) | 0x80); // month bit 0
    month13[3] = char((quint8(month13[3]) & ~0x07) | 0x06); // month bits 1-3: 13
    // Placed at record 0 and again at record 4, because the two are repaired differently: the
    // first has no record before it to be dated from.
    image.recordOverrides[0] = month13;
    image.recordOverrides[4] = month13;
    SimulatedUsbLogger rig(QStringLiteral("MirEX8T"), image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 10);
    // First: the start time; later: one interval after the record before.
    QCOMPARE(records[0].date, std::optional<QDateTime>(image.memory.startTime));
    QCOMPARE(records[4].date, std::optional<QDateTime>(image.memory.sampleTime(3).addSecs(60)));
    // The repaired date keeps the place in the list, but the readings of such a record are not
    // trusted and are dropped.
    for (int i : {0, 4}) {
        QVERIFY(!records[i].Temperature);
        QVERIFY(!records[i].Humidity);
    }
    QString why;
    // The records after the second spoiled one keep their own dates and values, so a repair
    // neither shifts nor removes what follows.
    QVERIFY2(sameAsMemory(rig.device(), image.memory, 5, 5, 5, &why), qPrintable(why));
}

void TestUsbRead::kqFaultMarker_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<int>("temperatureTenths");
    QTest::addColumn<int>("humidityTenths");
    QTest::addColumn<bool>("faultBit");
    QTest::addColumn<bool>("faulted");
    QTest::addColumn<bool>("humidityKept");

    // A KQ logger stores exactly -100.0 in place of a temperature when its sensor is at fault. The
    // rows pin the edges of that rule: the same number in Fahrenheit still counts, -100.4 is a
    // reading, and on another model -100.0 is a reading too.
    QTest::newRow("KQ marker, Celsius") << QStringLiteral("KQ51H") << false << -1000 << 500 << false << true << true;
    QTest::newRow("KQ marker, Fahrenheit") << QStringLiteral("KQ11") << true << -1000 << 500 << false << true << true;
    QTest::newRow("KQ real -100.4") << QStringLiteral("KQ51H") << false << -1004 << 500 << false << false << true;
    QTest::newRow("other model, -100.0") << QStringLiteral("MirEX8TH") << false << -1000 << 500 << false << false << true;
    // The fault bit works apart from the marker. It removes the temperature of 21.5 but keeps a
    // humidity of 50.0. A humidity of 101.0 is dropped together with a fault and kept without one.
    QTest::newRow("fault bit") << QStringLiteral("MirEX8TH") << false << 215 << 500 << true << true << true;
    QTest::newRow("fault bit, humidity beyond 100") << QStringLiteral("MirEX8TH") << false << 215 << 1010 << true << true << false;
    QTest::newRow("humidity beyond 100 alone") << QStringLiteral("MirEX8TH") << false << 215 << 1010 << false << false << true;
    QTest::newRow("KQ- 4 ignores the fault bit") << QStringLiteral("KQ4T") << false << 215 << 500 << true << false << true;
}

void TestUsbRead::kqFaultMarker()
{
    QFETCH(QString, className);
    QFETCH(bool, fahrenheit);
    QFETCH(int, temperatureTenths);
    QFETCH(int, humidityTenths);
    QFETCH(bool, faultBit);
    QFETCH(bool, faulted);
    QFETCH(bool, humidityKept);
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, 2);
    image.memory.fahrenheit = fahrenheit;
    // Sample 1 carries the case and sample 0 stays an ordinary record for comparison. The casts
    // are needed because brace initialisation refuses to narrow an int to 16 bits.
    image.memory.samples[1] = {qint16(temperatureTenths), qint16(humidityTenths),
                               quint16(faultBit ? LoggerSample::TemperatureFault : 0)};
    image.render();
    SimulatedUsbLogger rig(className, image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecord &record = rig.device().RecordList.at(1);
    // isLowBattery and the missing temperature go together: a faulted record has both, any other
    // has neither.
    QCOMPARE(record.isLowBattery, faulted);
    QCOMPARE(!record.Temperature.has_value(), faulted);
    if (!faulted)
        QCOMPARE(record.Temperature, std::optional<float>(usbTenths(qint16(temperatureTenths))));
    QCOMPARE(record.Humidity.has_value(), humidityKept);
    // The fault belongs to one record and must not mark the one before it.
    QVERIFY(!rig.device().RecordList.at(0).isLowBattery);
}

void TestUsbRead::segmentChoice_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("choice"); // -1: no list can be shown
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("firstSample");
    QTest::addColumn<int>("read");

    // Segments hold 12000 records and a frame twelve. 25000 records give the segments 0 to 11999,
    // 12000 to 23999 and 24000 to 24999, which makes four labels with "all data" at index 0. The
    // third segment needs 1000 / 12, rounded up, 84 frames; the whole recording needs 2084.
    QTest::newRow("third of 25000") << 25000 << 3 << 4 << 84 << 24000 << 1000;
    QTest::newRow("second of 25000") << 25000 << 2 << 4 << 1000 << 12000 << 12000;
    QTest::newRow("all of 25000") << 25000 << 0 << 4 << 2084 << 0 << 25000;
    // The lower edge of the rule: 12000 records already bring up the list, with one full segment
    // beside "all data".
    QTest::newRow("12000 exactly, the segment") << 12000 << 1 << 2 << 1000 << 0 << 12000;
    QTest::newRow("no list: all data") << 13000 << -1 << 3 << 1084 << 0 << 13000;
}

void TestUsbRead::segmentChoice()
{
    QFETCH(int, records);
    QFETCH(int, choice);
    QFETCH(int, labels);
    QFETCH(int, frames);
    QFETCH(int, firstSample);
    QFETCH(int, read);
    SimulatedUsbLogger rig(QStringLiteral("HDQ_8A"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ_8A"), records, 0xD009));
    QVERIFY(rig.open());
    // These recordings take up to 2084 record requests. With storing turned off the frames are not
    // kept, but framesOf still counts them, as the check further down relies on.
    rig.logger().setKeepFrames(false);
    const LoggerMemory &memory = rig.logger().image().memory;
    SegmentChoiceRequest asked;
    // The device hands over the request and a callback for the answer. Choice 0 means all data and
    // 1 upwards a segment. "Unavailable" also reads everything, unlike "dismissed", which reads
    // nothing.
    rig.device().setSegmentChooser([&](const SegmentChoiceRequest &request, auto answer) {
        asked = request;
        answer(choice < 0 ? SegmentChoice::unavailable() : SegmentChoice::chosen(choice));
    });
    QVERIFY(rig.device().readData());

    QCOMPARE(asked.prompt, localizedString(QStringLiteral("可选取分段下载")));
    QCOMPARE(asked.labels.size(), labels);
    const qint64 last = qint64(records) - 1;
    // The first label spans the whole recording, whichever entry is chosen afterwards.
    QCOMPARE(asked.labels.first(), QStringLiteral("%1(%2 - %3)").arg(localizedString(QStringLiteral("全部数据")), format(memory.sampleTime(0)), format(memory.sampleTime(last))));
    // Full segments span 12000 records, the last one what remains.
    QCOMPARE(asked.labels.at(1), QStringLiteral("%1 - %2").arg(format(memory.sampleTime(0)), format(memory.sampleTime(11999))));
    // The last segment ends at the last record and not at a full 12000: for 13000 records that is
    // sample 12999. With exactly 12000 the last label is also the first segment.
    QVERIFY(asked.labels.last().endsWith(format(memory.sampleTime(last))));

    QCOMPARE(rig.logger().framesOf(0x01), frames);
    QCOMPARE(rig.device().RecordList.size(), read);
    QString why;
    QVERIFY2(sameAsMemory(rig.device(), memory, 0, read, firstSample, &why), qPrintable(why));
    QCOMPARE(rig.completions(), 1);
    // A chosen segment that was read to its end is whole. The extent is measured against what was
    // asked for, not against the logger's memory.
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Whole);
}

void TestUsbRead::dismissedSegmentListReadsNothing()
{
    // 12500 records are enough for the segment list to appear; the answer comes before any record
    // request is sent.
    SimulatedUsbLogger rig(QStringLiteral("HDQ_8A"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ_8A"), 12500, 0xD009));
    QVERIFY(rig.open());
    rig.device().setSegmentChooser([](const SegmentChoiceRequest &, auto answer) { answer(SegmentChoice::dismissed()); });
    // Returns false, since the user turned the read down. A cancel during the records is
    // different: there readData() returns true and keeps what it has.
    QVERIFY(!rig.device().readData());
    QVERIFY(rig.device().RecordList.isEmpty());
    QCOMPARE(rig.logger().framesOf(0x01), 0);
    QCOMPARE(rig.completions(), 0);

    // A list that is never answered: cancelling the read closes it the same way.
    rig.device().setSegmentChooser([&](const SegmentChoiceRequest &, auto) { rig.device().cancelReadData = true; });
    // The chooser above sets the flag and drops the callback, so no answer will ever come. The
    // wait for the answer has to watch the cancel flag, or this call would not return.
    QVERIFY(!rig.device().readData());
    QCOMPARE(rig.logger().framesOf(0x01), 0);
}

void TestUsbRead::cancelKeepsWhatWasRead_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<int>("kept");
    // cancelAt lies on a frame boundary, which is why kept equals it: 12 is two frames of six, 24
    // and 36 are two and three frames of twelve. Records arrive a frame at a time, so a limit
    // within a frame would take effect at the end of that frame.
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0 << 12 << 12;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009 << 24 << 24;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0 << 36 << 36;
}

void TestUsbRead::cancelKeepsWhatWasRead()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(int, cancelAt);
    QFETCH(int, kept);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 100, quint16(mode)));
    QVERIFY(rig.open());
    UsbProgress progress;
    // Runs inside readData() after the records of a frame have been counted, so the flag is up
    // before the next request.
    progress.onProgress = [&](qint64, qint64 current) {
        if (current >= cancelAt)
            rig.device().cancelReadData = true;
    };
    rig.device().setDelegate(&progress);
    // A read cancelled among its records still returns true and completes once. Callers tell it
    // from a full read by readExtent, isPartialRead() and the error text.
    QVERIFY(rig.device().readData());
    QCOMPARE(rig.device().RecordList.size(), kept);
    QString why;
    QVERIFY2(sameAsMemory(rig.device(), rig.logger().image().memory, 0, kept, 0, &why), qPrintable(why));
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Cancelled);
    QVERIFY(rig.device().isPartialRead());
    QVERIFY2(rig.device().readError().contains(QStringLiteral("在100条记录中的%1条后被取消").arg(kept)),
             qPrintable(rig.device().readError()));
    QCOMPARE(rig.completions(), 1);
    // The read lowers the flag when it ends; left up, it would cancel the next read before it
    // began.
    QCOMPARE(rig.device().cancelReadData.load(), false);
}

// A cancel that lands while the statistics are being read, before any record: every
// record form ends cancelled with nothing read, none starts its records afresh.
void TestUsbRead::cancelDuringTheStatisticsHolds_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0;
}

void TestUsbRead::cancelDuringTheStatisticsHolds()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 100, quint16(mode)));
    QVERIFY(rig.open());
    // Raised before readData() is called, so the call must honour a flag that is already up.
    // Clearing it on entry would lose the cancel and read all 100 records.
    rig.device().cancelReadData = true;
    rig.device().readData();
    QCOMPARE(rig.device().RecordList.size(), 0);
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Cancelled);
    QCOMPARE(rig.device().cancelReadData.load(), false);
}

// The logger falls silent on the third record request and the user cancels while the read
// waits for its answer: the read ends cancelled at its next look at the flag, not failed
// after the whole reply wait, keeping what it read, in both record forms.
void TestUsbRead::cancelWhileTheLoggerIsSilent_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kept");
    // kept is what the two answered requests brought: two frames of six records for the 8-byte
    // form, two of twelve for the others.
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0 << 12;
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009 << 24;
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0 << 24;
}

void TestUsbRead::cancelWhileTheLoggerIsSilent()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(int, kept);
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 100, quint16(mode)));
    QVERIFY(rig.open());
    HidLoggerSimulator &logger = rig.logger();
    // The last argument counts the requests of that command from zero, so 2 leaves the third one
    // unanswered. Opening sends no request 0x01, so the count starts with this read.
    logger.injectFault(HidLoggerSimulator::Fault::NoAnswer, 0x01, 2);
    int requests = 0;
    SimulatedClock::Duration cancelledAt{};
    std::optional<SimulatedClock::Duration> sentAt;
    logger.setFrameObserver([&](const QByteArray &frame) {
        // Byte 4 of a request is its command. The time of the third record request is kept so that
        // the cancel can be placed a set time into the wait for its answer.
        if (quint8(frame.at(4)) == 0x01 && ++requests == 3)
            sentAt = logger.clock().now();
    });
    // A few polls into the wait.
    logger.setReadObserver([&] {
        // Testing the flag keeps cancelledAt at the moment of the first cancel; later polls would
        // otherwise move it on and make the measured delay look shorter.
        if (sentAt && !rig.device().cancelReadData && logger.clock().now() - *sentAt >= std::chrono::milliseconds(350)) {
            rig.device().cancelReadData = true;
            cancelledAt = logger.clock().now();
        }
    });
    QVERIFY(rig.device().readData());
    // The read lowers the cancel flag on its way out, so the observer's condition would hold again
    // and a further poll would raise the flag once more.
    logger.setReadObserver({});
    // The silent request is neither repeated nor followed by another one after the cancel.
    QCOMPARE(requests, 3);
    // Both times come from the simulated clock, so the limit is exact and does not depend on the
    // speed of the machine: the read has to end within one poll interval of the cancel.
    QVERIFY(logger.clock().now() - cancelledAt <= Sleeper::kCancelPoll);
    QCOMPARE(rig.device().RecordList.size(), kept);
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Cancelled);
    QVERIFY2(rig.device().readError().contains(QStringLiteral("在100条记录中的%1条后被取消").arg(kept)),
             qPrintable(rig.device().readError()));
    QCOMPARE(rig.completions(), 1);
    // What the transport last says is the cancel, not the timeout of the poll it cut short.
    const QString status = rig.device().lastTransportStatus().message();
    QVERIFY2(status.contains(QStringLiteral("已取消")) && !status.contains(QStringLiteral("did not answer")), qPrintable(status));
}

// The settings and statistics read again before the records (a refresh after the parameters
// were written): a cancel ends them at once, while a silent logger is awaited as between
// the statistics requests, and leaves the blocks read before in place.
void TestUsbRead::cancelDuringTheBlocksReadAgain_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("silent");
    QTest::newRow("settings, the logger silent") << 0x03 << true;
    QTest::newRow("statistics, in the pauses") << 0x05 << false;
}

void TestUsbRead::cancelDuringTheBlocksReadAgain()
{
    QFETCH(int, command);
    QFETCH(bool, silent);
    SimulatedUsbLogger rig(QStringLiteral("KQ5"), SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 100));
    QVERIFY(rig.open());
    UsbDevice &device = rig.device();
    HidLoggerSimulator &logger = rig.logger();
    // The fault is placed by the total number of requests, and opening has already sent some. With
    // nine settings requests behind it the index is 9 + 2 = 11, which is the third request of the
    // second reading.
    if (silent)
        logger.injectFault(HidLoggerSimulator::Fault::NoAnswer, quint8(command), logger.framesOf(quint8(command)) + 2);
    // Held from before the cancelled reading, to check afterwards that the device still has the
    // same objects and has not swapped in half-read ones.
    const auto config = device.config;
    const auto statistics = device.statistics;
    int requests = 0;
    SimulatedClock::Duration cancelledAt{};
    logger.setFrameObserver([&](const QByteArray &frame) {
        // The cancel comes as the third request goes out. In the first row the read is then
        // waiting for an answer that will not come; in the second the logger does answer, and the
        // cancel has to cut into the pauses around the requests.
        if (quint8(frame.at(4)) == command && ++requests == 3) {
            device.cancelReadData = true;
            cancelledAt = logger.clock().now();
        }
    });
    // Called directly and not through readData(). A cancelled block is a failure here and returns
    // false, because part of a settings or statistics block is of no use, while part of the
    // records is.
    QVERIFY(!(command == 0x03 ? device.readSetting() : device.readStatistics()));
    QCOMPARE(requests, 3);
    QVERIFY(logger.clock().now() - cancelledAt <= Sleeper::kCancelPoll);
    QCOMPARE(device.config, config);
    QCOMPARE(device.statistics, statistics);
    QVERIFY2(device.lastError().contains(QStringLiteral("已取消")), qPrintable(device.lastError()));
}

void TestUsbRead::oneAuditEntryPerRead_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("detail");
    // The 0xD009 form writes a fixed English text, with a wording of its own for a cancelled read.
    // The other two rows fill the device's display name into a localised template.
    QTest::newRow("0xD009") << QStringLiteral("HDQ_8A") << 0xD009 << false << QStringLiteral("HDQ-8A Read Data");
    QTest::newRow("0xD009, cancelled") << QStringLiteral("HDQ_8A") << 0xD009 << true
                                       << QStringLiteral("HDQ-8A Cancel Read Data");
    QTest::newRow("Pro") << QStringLiteral("HDQ6GPro") << 0 << false
                         << localizedString(QStringLiteral("%@读取数据")).replace(QStringLiteral("%@"), QStringLiteral("HDQ-6 Pro"));
    QTest::newRow("8-byte") << QStringLiteral("KQ5") << 0 << false
                            << localizedString(QStringLiteral("%@读取数据")).replace(QStringLiteral("%@"), QStringLiteral("DE-5+"));
}

void TestUsbRead::oneAuditEntryPerRead()
{
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(bool, cancel);
    QFETCH(QString, detail);
    // Declared first, so it is in place before the setting and the store are used and is destroyed
    // after the rig.
    StoreTestProfile profile;
    QSettings().setValue(QStringLiteral("fda"), true); // compliance mode: reads are audited
    SimulatedUsbLogger rig(className, SimulatedUsbLogger::imageFor(className, 40, quint16(mode)));
    QVERIFY(rig.open());
    UsbProgress progress;
    // Writes the flag at every report, the one before the first frame included. In the cancelled
    // row the cancel is therefore up from the first report on.
    progress.onProgress = [&](qint64, qint64) { rig.device().cancelReadData = cancel; };
    rig.device().setDelegate(&progress);
    QVERIFY(rig.device().readData());
    const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
    // A read of 40 records takes several frames and many reports but leaves a single entry,
    // cancelled or not.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().opttype, std::optional<qint16>(17));
    QCOMPARE(entries.first().detail, detail);
    QCOMPARE(rig.completions(), 1);
}

void TestUsbRead::intervalShortening()
{
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("HDQ6GPro"), 0);
    image.memory.intervalSeconds = 300;
    image.memory.samples = {{50, 0, 0}, {90, 0, 0}, {70, 0, 0}, {60, 0, 0},
                            {95, 0, LoggerSample::TemperatureFault}, {100, 0, 0}, {20, 0, 0}};
    image.render();
    // Patched after render(), so that rebuilding the image cannot overwrite it. The limit on the
    // next line is 8.0, stored as 80.
    image.settings[SetIntervalShortened] = 1;
    putTenths(image.settings, SetTempHigh1, 8.0);
    SimulatedUsbLogger rig(QStringLiteral("HDQ6GPro"), image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 7);
    // 9.0 reaches the limit: a minute apart from then on, even below it, until the faulted
    // record, which loses its value and is a whole interval after.
    const QList<int> steps = {300, 60, 60, 300, 300, 60};
    QDateTime expected = image.memory.startTime;
    QCOMPARE(records[0].date, std::optional<QDateTime>(expected));
    for (int i = 1; i < records.size(); ++i) {
        // The expected time is carried forward, so the dates are checked as a running sum: one
        // wrong step moves all the later records too.
        expected = expected.addSecs(steps[i - 1]);
        QCOMPARE(records[i].date, std::optional<QDateTime>(expected));
    }
    QVERIFY(!records[4].Temperature);
}

void TestUsbRead::pauseMarkersExpandWithoutLosingRecords()
{
    // 24 logger records, the second a pause of three intervals: the list holds all 24 and
    // the three placeholders.
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("ZI4DadUsb"), 24);
    LoggerSample marker;
    marker.flags = LoggerSample::PauseMarker;
    marker.pauseIntervals = 3;
    image.memory.samples[1] = marker;
    image.render();
    SimulatedUsbLogger rig(QStringLiteral("ZI4DadUsb"), image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 27);
    // Index 1 is the marker itself and 2 to 4 are its three placeholders. All four are flagged as
    // paused and carry no readings.
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(records[i].PauseFlagBit, std::optional<qint8>(1));
        QVERIFY(!records[i].Temperature);
        QVERIFY(!records[i].Humidity);
    }
    // The number of intervals stays on the marker alone. If the placeholders carried it as well,
    // code that expands or counts pauses by that field would meet the same pause more than once.
    QCOMPARE(records[1].numberOfPauseBit, std::optional<int>(3));
    QVERIFY(!records[2].numberOfPauseBit);
    // The logger's third record moves from index 2 to index 5, and its last from 23 to 26.
    QCOMPARE(records[5].Temperature, std::optional<float>(usbTenths(image.memory.samples[2].temperatureTenths)));
    QCOMPARE(records.last().Temperature, std::optional<float>(usbTenths(image.memory.samples[23].temperatureTenths)));
    // The placeholders are no records of their own.
    QCOMPARE(rig.device().getActualRecords(), 24);
}

void TestUsbRead::preStartShadowRecords()
{
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("HDQ6GPro"), 10);
    image.memory.preShadow = {{11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0}};
    image.render();
    UsbLoggerImage::putBits(image.settings, SetDeviceStatus, 0, 6, 3);
    SimulatedUsbLogger rig(QStringLiteral("HDQ6GPro"), image);
    QVERIFY(rig.open());
    // The number of earlier records is known from opening, before any of them is read.
    QCOMPARE(rig.device().statistics->PreShadowData, std::optional<qint64>(5));
    // Has to be set before readData(), since it decides which sub-command the record requests
    // carry.
    rig.device().isReadShadowData = true;
    QVERIFY(rig.device().readData());
    // With the records kept before the start, asked for with sub-command 1; dated hourly from
    // the configuration time.
    QCOMPARE(rig.logger().framesOf(0x01, 0x01), 2);
    // The earlier records and the recording come in one run of 15, which fills one frame of twelve
    // and part of a second. No plain request is mixed in.
    QCOMPARE(rig.logger().framesOf(0x01, 0x00), 0);
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 15);
    QCOMPARE(records[0].Temperature, std::optional<float>(1.1f));
    QCOMPARE(records[5].Temperature, std::optional<float>(usbTenths(image.memory.samples[0].temperatureTenths)));
    // The configuration time lies one hour before the start of the recording, and the dates of the
    // combined list are counted from it.
    const QDateTime configured = image.memory.startTime.addSecs(-3600);
    QCOMPARE(records[0].date, std::optional<QDateTime>(configured));
    // The hourly dating runs on through the recording itself: the last record lies 14 hours after
    // the configuration time, although the memory places that sample nine one-minute intervals
    // after the start.
    QCOMPARE(records[14].date, std::optional<QDateTime>(configured.addSecs(14 * 3600)));
}

void TestUsbRead::loopedMemoryStartsLater()
{
    // A looped ZI-4 Dad that counted 64010 records holds its 64000 newest: the first one read
    // is ten intervals after the start.
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("ZI4DadUsb"), 64010);
    // Sets bit 7 of the settings byte to mark the memory as looped. It is done before the rig is
    // built, since the rig takes the image as it is then.
    UsbLoggerImage::putBits(image.settings, SetLoopBit, 7, 1, 1);
    SimulatedUsbLogger rig(QStringLiteral("ZI4DadUsb"), image);
    QVERIFY(rig.open());
    rig.logger().setKeepFrames(false);
    QVERIFY(rig.device().readData());
    QCOMPARE(rig.device().RecordList.size(), 64000);
    QCOMPARE(rig.device().RecordList.first().date, std::optional<QDateTime>(image.memory.sampleTime(10)));
    // The ten overwritten records do not make the read partial: everything the logger still holds
    // has been read.
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Whole);
}

void TestUsbRead::recordingBeyondTheAddressRangeIsPartial()
{
    // Record addresses are 16 bits: a frame cannot start beyond record 65535. What lies
    // beyond is not read, and never replaced by the logger's early records.
    SimulatedUsbLogger rig(QStringLiteral("HDQ_8A"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ_8A"), 70000, 0xD009));
    QVERIFY(rig.open());
    rig.logger().setKeepFrames(false);
    rig.device().setSegmentChooser([](const SegmentChoiceRequest &, auto answer) { answer(SegmentChoice::chosen(0)); });
    QVERIFY(rig.device().readData());
    // Frames start at multiples of twelve. The last start within 65535 is 65532, and that frame
    // carries the records up to 65543, so 65544 are read. The next start, 65544, would wrap to 8
    // in 16 bits and bring back early records.
    QCOMPARE(rig.device().RecordList.size(), 65544);
    QString why;
    // The 14 records compared run from 65530 to 65543. They cross into the last frame and so would
    // show a wrapped address.
    QVERIFY2(sameAsMemory(rig.device(), rig.logger().image().memory, 65530, 14, 65530, &why), qPrintable(why));
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::AddressRangeEnd);
    QVERIFY(rig.device().isPartialRead());
    QCOMPARE(rig.completions(), 1);
}

void TestUsbRead::segmentsBeyondTheAddressRangeAreNotOffered()
{
    // 100000 records: segments 1 to 6 start within record 65535, 7 to 9 beyond it. The sixth
    // is read as far as it can be addressed.
    SimulatedUsbLogger rig(QStringLiteral("HDQ_8A"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ_8A"), 100000, 0xD009));
    QVERIFY(rig.open());
    rig.logger().setKeepFrames(false);
    QStringList labels;
    rig.device().setSegmentChooser([&](const SegmentChoiceRequest &request, auto answer) {
        labels = request.labels;
        // The sixth segment starts at 5 * 12000 = 60000. The seventh would start at 72000, which
        // 16 bits cannot address, so the list ends with seven labels, "all data" included.
        answer(SegmentChoice::chosen(6));
    });
    QVERIFY(rig.device().readData());
    const LoggerMemory &memory = rig.logger().image().memory;
    QCOMPARE(labels.size(), 7);
    QVERIFY(labels.first().endsWith(format(memory.sampleTime(99999)) + QLatin1Char(')')));
    // The label names the full segment up to 71999 even though the read ends at 65543. The
    // shortfall appears in readExtent, not in the list.
    QCOMPARE(labels.last(), QStringLiteral("%1 - %2").arg(format(memory.sampleTime(60000)), format(memory.sampleTime(71999))));
    QCOMPARE(rig.device().RecordList.size(), 65544 - 60000);
    QString why;
    QVERIFY2(sameAsMemory(rig.device(), memory, 0, 5544, 60000, &why), qPrintable(why));
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::AddressRangeEnd);
}

void TestUsbRead::staleReportIsDrained()
{
    // The logger answers the second record request twice; the spare report waits when the
    // third request goes out and must not be taken for its answer.
    SimulatedUsbLogger rig(QStringLiteral("KQ5"), SimulatedUsbLogger::imageFor(QStringLiteral("KQ5"), 30));
    // Index 1 is the second record request. The fault can be set before open() because it applies
    // to command 0x01 alone, which opening does not send.
    rig.logger().injectFault(HidLoggerSimulator::Fault::StaleReport, 0x01, 1);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    QCOMPARE(rig.device().RecordList.size(), 30);
    QString why;
    // With six records a frame, a spare report taken for the third answer would put copies of
    // records 6 to 11 at 12 to 17 and leave each later answer one frame behind.
    QVERIFY2(sameAsMemory(rig.device(), rig.logger().image().memory, 0, 30, 0, &why), qPrintable(why));
    QCOMPARE(rig.device().readExtent, Device::ReadExtent::Whole);
}

void TestUsbRead::missingProbeHumidityIsNoReading()
{
    // A Pro logger writes ±400.x where its humidity probe is missing; -400.5 is that marker
    // as much as -400.0 is, in the figures as on the record. Fahrenheit, so that the value
    // does not already fall below absolute zero.
    UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("HDQ6GPro"), 0);
    // -400 degrees Fahrenheit lies above absolute zero at -459.67, while -400 degrees Celsius
    // would lie below -273.15.
    image.memory.fahrenheit = true;
    image.memory.samples = {{700, 500, 0}, {710, -4005, 0}, {720, 4009, 0}, {730, -4000, 0}, {740, 600, 0}};
    image.render();
    SimulatedUsbLogger rig(QStringLiteral("HDQ6GPro"), image);
    QVERIFY(rig.open());
    QVERIFY(rig.device().readData());
    const DeviceDataRecordList &records = rig.device().RecordList;
    QCOMPARE(records.size(), 5);
    // The marker value stays on the record as it was read; missingProbe is what tells a display or
    // a calculation to leave it out.
    QCOMPARE(records[1].Humidity, std::optional<float>(-400.5f));
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(records[i].missingProbe, i >= 1 && i <= 3);
    // The figures come from the first and last records, 50.0 and 60.0. Had the markers been
    // counted, the minimum would be -400.5 and the maximum 400.9.
    QCOMPARE(rig.device().statistics->MinHumi, std::optional<float>(50.0f));
    QCOMPARE(rig.device().statistics->MaxHumi, std::optional<float>(60.0f));
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class. No window is needed: progress and the segment choice reach the tests through plain
// callbacks.
CORVANE_TEST_GUILESS_MAIN(TestUsbRead)
#include "tst_usbread.moc"
