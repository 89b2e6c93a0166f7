/*
 * Builds a 600-byte statistics block in memory, has DeviceStatistics read it, and compares the
 * resulting fields with the numbers that were written. Most tests start from fullBlock(),
 * overwrite a few bytes and pick a model row, because the model and the chosen entry point decide
 * which layout applies and whether the record count comes from the block or from the settings. The
 * block carries 288 as its count and the settings usually carry 5, so a result shows its source.
 * The last two tests feed fromComBuf with serial replies, which use another encoding of the same
 * figures.
 */
#include "devices/DeviceClasses.h"
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/ModelCatalogue.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

// A 600-byte USB statistics block built field by field.
class Block
{
public:
    // Starts from zero bytes, so a field that no call writes holds 0 and a date that no call
    // writes has month 0 and day 0.
    Block() : m_bytes(600, '\0') {}

    // In these methods blockTime is a byte offset into the block, not a time; the free function of
    // the same name further down is unrelated. Each writer returns the block itself so that calls
    // can be chained.
    Block &bytes(qsizetype blockTime, const char *hexBytes)
    {
        const QByteArray b = QByteArray::fromHex(hexBytes);
        // Replaces exactly as many bytes as it inserts. The length stays at 600 and later offsets
        // do not shift, as long as the range lies inside the block.
        m_bytes.replace(blockTime, b.size(), b);
        return *this;
    }
    Block &be16(qsizetype blockTime, int v) { return put(blockTime, v, 2); }
    Block &be32(qsizetype blockTime, qint64 v) { return put(blockTime, v, 4); }
    Block &date(qsizetype blockTime, const QDateTime &when)
    {
        const QDate d = when.date();
        const QTime t = when.time();
        // Seven bytes: year less 2000, month, a fixed 1, day, hour, minute, second. 1 March 2024
        // 08:00:00 becomes 18 03 01 01 08 00 00.
        const char b[7] = {char(d.year() - 2000), char(d.month()), 1, char(d.day()),
                           char(t.hour()),        char(t.minute()), char(t.second())};
        m_bytes.replace(blockTime, 7, QByteArray(b, 7));
        return *this;
    }
    // An 8-byte USB record at `at` with the given time and temperature tenths.
    Block &record(qsizetype blockTime, const QDateTime &when, int temperature)
    {
        const QDate d = when.date();
        const QTime t = when.time();
        // Month and temperature are split across bytes. For 2 March 2024 10:00 and 50 tenths, byte
        // 2 is 24 plus the month's low bit at the top (98), byte 3 is the month's upper bits 1
        // plus day 2 shifted by three (11), byte 4 is hour 10 plus the low temperature bits 2
        // shifted by five (4A), and byte 5 is 50 >> 3 = 6. Tenths from 0 to 2047 fit these 3 + 8
        // bits.
        char b[8];
        b[0] = 0;
        b[1] = char(t.second() << 2);
        b[2] = char(((d.year() - 2000) & 0x7F) | ((d.month() & 1) << 7));
        b[3] = char(((d.month() >> 1) & 0x07) | (d.day() << 3));
        b[4] = char((t.hour() & 0x1F) | ((temperature & 0x07) << 5));
        b[5] = char(temperature >> 3);
        b[6] = char(t.minute() & 0x3F);
        b[7] = 0;
        m_bytes.replace(blockTime, 8, QByteArray(b, 8));
        return *this;
    }
    // A zone block: state, start time, seconds beyond, count.
    Block &zone(qsizetype base, int state, const QDateTime &start, qint64 seconds, int count)
    {
        // Within a zone the state is at +0, the seven date bytes at +2, the four bytes of seconds
        // at +9 and the two bytes of count at +13. That is 15 bytes, so zones placed 16 apart do
        // not overlap. Byte +1 is left as it was.
        m_bytes[base] = char(state);
        date(base + 2, start);
        be32(base + 9, seconds);
        return be16(base + 13, count);
    }
    // Returns a reference to the member, so the result of fullBlock().data() lasts only until the
    // end of the full expression that calls it.
    const QByteArray &data() const { return m_bytes; }

private:
    // Writes the value with its most significant byte first and drops bits that do not fit the
    // width. For 288 in two bytes, the shift by 8 gives 01 and the shift by 0 gives 20.
    Block &put(qsizetype blockTime, qint64 v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes[blockTime + i] = char((v >> (8 * (width - 1 - i))) & 0xFF);
        return *this;
    }
    QByteArray m_bytes;
};

// The catalogue row of a model class.
const ModelDescriptor *blockModel(const char *className)
{
    const ModelDescriptor *row = ModelCatalogue::find(QString::fromLatin1(className));
    // A misspelt class name ends the whole test run here, so callers get a row that is not null.
    if (!row)
        qFatal("no model %s", className);
    return row;
}

// Passing std::nullopt gives settings without a count, which the readers treat differently from a
// count of 0 in the 1.3 layout.
DeviceConfig configWithCount(std::optional<qint64> actualNumber)
{
    DeviceConfig c;
    c.actualNumber = actualNumber;
    return c;
}

QDateTime blockTime(int day, int hour, int minute = 0)
{
    // Times are local, matching what the tests expect back. From 1 March 09:00 to 3 March 09:00 is
    // 172800 seconds in a zone whose clocks do not change in between.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// A block with every field of the general layout filled.
Block fullBlock()
{
    Block b;
    // Offsets 1, 8 and 18 hold the start time, the first record time and the stop time. All three
    // differ, so a mix-up between them shows.
    b.date(1, blockTime(1, 8)).date(8, blockTime(1, 9)).date(18, blockTime(3, 9));
    // Fills three tag slots, at 32, 40 and 48, with 5.0, 5.1 and 5.2 degrees. The slots after them
    // stay zero and must come out as absent.
    for (int slot = 0; slot < 3; ++slot)
        b.record(32 + slot * 8, blockTime(2, 10 + slot), 50 + slot);
    // These are the temperature alarm record, the humidity alarm record and the last record, in
    // that order.
    b.record(112, blockTime(2, 14), 123).record(120, blockTime(2, 15), 45).record(194, blockTime(3, 8, 50), 77);
    // From 128 on come the elapsed seconds, the block's own record count, and the maximum,
    // minimum, average and mean kinetic temperature in tenths. 012C is 300, so 30.0; in 8032 the
    // top bit is the sign and the rest is 50, so -5.0.
    b.be32(128, 172800).be16(132, 288).bytes(144, "012C").bytes(152, "8032").be16(160, 55).be16(162, 61);
    // The value at 164 is a plain number; the three that follow are maximum, minimum and average
    // humidity in tenths, 80.0, 20.0 and 45.5.
    b.be32(164, 17).be16(176, 800).be16(184, 200).be16(192, 455);
    // The TH zones lie in descending order: TH1 at 240, TH2 at 224, TH3 at 208. State 255 marks a
    // zone without data, so the 99 seconds and count 9 written for TH3 must not show up.
    b.zone(240, 1, blockTime(2, 11), 7200, 2).zone(224, 0, blockTime(2, 12), 600, 1).zone(208, 255, blockTime(2, 13), 99, 9);
    // TL1 is at 272 and TL2, again without data, at 288.
    b.zone(272, 1, blockTime(2, 16), 1800, 3).zone(288, 255, blockTime(2, 17), 5, 5);
    // In the general layout HH is at 320 and HL at 352.
    b.zone(320, 1, blockTime(2, 18), 3000, 4).zone(352, 0, blockTime(2, 19), 0, 0);
    b.zone(304, 1, blockTime(2, 20), 111, 7).zone(336, 1, blockTime(2, 21), 222, 8); // read only by the 1.3 layout
    // Has to come after the zone at 336, whose seconds occupy 345 to 348: the 170000 written here
    // replaces its 222, and the 1.3 test relies on that. The zone's count of 8 at 349 is not
    // touched.
    b.be32(265, 160000).be32(345, 170000);
    return b;
}

} // namespace

class TestStatisticsBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void generalLayoutReadsEveryField();
    void emptyLoggerStopsEarly();
    void recordCountSource_data();
    void recordCountSource();
    void blockCountOfDE5Plus_data();
    void blockCountOfDE5Plus();
    void temperatureAndHumidityTenths_data();
    void temperatureAndHumidityTenths();
    void zoneWithoutDataReadsAsZero();
    void startTimeFallsBackToFirstRecordTime();
    void tagSlotsWithoutValidRecordsStayAbsent();
    void firmware13Layout();
    void firmware13LayoutOnlyForModelsThatHaveIt();
    void firmware13LayoutWithZeroAndNegativeCounts();
    void firmware13NormalTimeNeverNegative();
    void shortBlockReadsAsZeroFilled();
    void isFirmware13_data();
    void isFirmware13();
    void serialReply();
    void serialReplyOfFahrenheitLogger();
};

void TestStatisticsBlock::generalLayoutReadsEveryField()
{
    // The settings say 5 and the block says 288; for this model the block wins.
    const DeviceStatistics s = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(5), blockModel("MirEx8Pte"));
    QCOMPARE(s.RecordCount, std::optional<qint64>(288));
    QCOMPARE(s.StartTime, std::optional<QDateTime>(blockTime(1, 8)));
    QCOMPARE(s.StartRecordTime, std::optional<QDateTime>(blockTime(1, 9)));
    QCOMPARE(s.StopRecordTime, std::optional<QDateTime>(blockTime(3, 9)));
    QCOMPARE(s.ElapsedTime, std::optional<qint64>(172800));
    // QCOMPARE compares two std::optional values with ==, so the floats inside must match exactly,
    // without the tolerance it gives plain floats.
    QCOMPARE(s.MaxTemp, std::optional<float>(30.0f));
    QCOMPARE(s.MinTemp, std::optional<float>(-5.0f));
    QCOMPARE(s.AvgTemp, std::optional<float>(5.5f));
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(6.1f));
    QCOMPARE(s.PreShadowData, std::optional<qint64>(17));
    QCOMPARE(s.MaxHumi, std::optional<float>(80.0f));
    QCOMPARE(s.MinHumi, std::optional<float>(20.0f));
    QCOMPARE(s.AvgHumi, std::optional<float>(45.5f));
    QCOMPARE(s.tempAlarmRecord->Temperature, 12.3f);
    QCOMPARE(s.humiAlarmRecord->date, std::optional<QDateTime>(blockTime(2, 15)));
    QCOMPARE(s.lastRecord->Temperature, 7.7f);
    QCOMPARE(s.TH1State, std::optional<qint64>(1));
    QCOMPARE(s.TH1StartTime, std::optional<QDateTime>(blockTime(2, 11)));
    QCOMPARE(s.TH1Times, std::optional<qint64>(7200));
    QCOMPARE(s.TH1Count, std::optional<qint64>(2));
    QCOMPARE(s.TH2Times, std::optional<qint64>(600));
    QCOMPARE(s.TL1Count, std::optional<qint64>(3));
    QCOMPARE(s.HHStartTime, std::optional<QDateTime>(blockTime(2, 18)));
    QCOMPARE(s.HHTimes, std::optional<qint64>(3000));
    QCOMPARE(s.HLState, std::optional<qint64>(0));
    QCOMPARE(s.TempNormal, std::optional<qint64>(160000));
    QCOMPARE(s.HumiNormal, std::optional<qint64>(170000));
    // The settings passed in are used for reading but are not kept in the result.
    QVERIFY(!s.config);
    QVERIFY(!s.TagRecordList);
}

void TestStatisticsBlock::emptyLoggerStopsEarly()
{
    // This model takes its count from the settings. A count of 0 ends the reading after the count,
    // the value at 164 and the zone counts, although the block itself is full.
    const DeviceStatistics s = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(0), blockModel("KQ17"));
    QCOMPARE(s.RecordCount, std::optional<qint64>(0));
    QCOMPARE(s.PreShadowData, std::optional<qint64>(17));
    // The zones get a count of 0 rather than none, while their state, start time and seconds stay
    // absent.
    for (AlarmZone which : kAlarmZones) {
        const auto zone = s.zone(which);
        QCOMPARE(zone.Count, std::optional<qint64>(0));
        QVERIFY(!zone.State && !zone.StartTime && !zone.Times);
    }
    QVERIFY(!s.StartTime && !s.StartRecordTime && !s.MaxTemp && !s.MeanKineticTemp && !s.tagRecord1);
    QVERIFY(!s.lastRecord && !s.TempNormal && !s.ElapsedTime);

    // No count at all reads as an empty logger too.
    QCOMPARE(DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(std::nullopt), blockModel("KQ17")).RecordCount,
             std::optional<qint64>(0));
}

void TestStatisticsBlock::recordCountSource_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("customName");
    QTest::addColumn<qint64>("count");
    const QString none;
    // Models in this list take the count from the block, 288; those in the next list take it from
    // the settings, 5.
    for (const char *cls : {"KQ4THC", "MirEx8Pte", "PRalB100E", "MirEX1", "PRal10", "SunVikST5", "KQ5T", "KQ4T",
                            "KQ51", "KQ51H", "KQ18", "FNB51H", "KQ5"})
        QTest::newRow(cls) << QString::fromLatin1(cls) << none << qint64(288);
    for (const char *cls : {"KQ17", "ZI4DadUsb", "HDQ6GPro", "KQ4", "KQ5Com", "HDQ_8A", "KQ55", "Minipod"})
        QTest::newRow(cls) << QString::fromLatin1(cls) << none << qint64(5);
    QTest::newRow("no model") << QString() << none << qint64(5);
    // A customised name never moves the count: the model's row decides.
    QTest::newRow("Mirex5T named DI-17") << "Mirex5T" << "DI-17" << qint64(288);
    QTest::newRow("KQ5 named Cold box") << "KQ5" << "Cold box" << qint64(288);
}

void TestStatisticsBlock::recordCountSource()
{
    QFETCH(QString, className);
    QFETCH(QString, customName);
    QFETCH(qint64, count);
    // An empty class name stands for a logger without a specific model, built as a plain Device.
    std::shared_ptr<Device> logger = className.isEmpty() ? std::make_shared<Device>() : DeviceClasses::create(className);
    if (!customName.isEmpty()) {
        logger->config->deviceProperties = 2;
        logger->config->customizedProductModel = customName;
        // Confirms that the custom name is really in force; otherwise the renamed rows would pass
        // without testing a rename.
        QCOMPARE(logger->deviceName(), std::optional<QString>(customName));
    }
    const DeviceStatistics s = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(5), logger->descriptor());
    QCOMPARE(s.RecordCount, std::optional<qint64>(count));
}

void TestStatisticsBlock::blockCountOfDE5Plus_data()
{
    QTest::addColumn<QByteArray>("countBytes");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("read");
    QTest::newRow("300") << QByteArray("012C") << qint64(300) << true;
    // 8000 read as a signed 16-bit number is -32768. The count becomes 0 and the figures are
    // skipped, just as for a stored 0.
    QTest::newRow("-32768 stops early") << QByteArray("8000") << qint64(0) << false;
    QTest::newRow("0 stops early") << QByteArray("0000") << qint64(0) << false;
    QTest::newRow("1") << QByteArray("0001") << qint64(1) << true;
}

void TestStatisticsBlock::blockCountOfDE5Plus()
{
    QFETCH(QByteArray, countBytes);
    QFETCH(qint64, count);
    QFETCH(bool, read);
    Block b = fullBlock();
    // Overwrites the block's count at 132. The 999 in the settings must not appear in the result.
    b.bytes(132, countBytes.constData());
    const DeviceStatistics s = DeviceStatistics::initWithBuf(b.data(), configWithCount(999), blockModel("KQ5"));
    QCOMPARE(s.RecordCount, std::optional<qint64>(count));
    // The maximum temperature serves as the sign of whether the figures were read at all.
    QCOMPARE(bool(s.MaxTemp), read);
}

void TestStatisticsBlock::temperatureAndHumidityTenths_data()
{
    QTest::addColumn<QByteArray>("tempBytes");
    QTest::addColumn<float>("temperature");
    QTest::addColumn<QByteArray>("humiBytes");
    QTest::addColumn<float>("humidity");
    // Temperatures are a sign bit plus a magnitude, not two's complement: 8005 is minus 5 tenths,
    // -0.5, and 812C is minus 300 tenths, -30.0.
    QTest::newRow("-0.5") << QByteArray("8005") << -0.5f << QByteArray("0320") << 80.0f;
    QTest::newRow("0.5") << QByteArray("0005") << 0.5f << QByteArray("0000") << 0.0f;
    QTest::newRow("-30.0") << QByteArray("812C") << -30.0f << QByteArray("03E8") << 100.0f;
    // The same top bit in a humidity belongs to the number: 8000 is 32768 tenths, 3276.8.
    QTest::newRow("humidity has no sign bit") << QByteArray("0000") << 0.0f << QByteArray("8000") << 3276.8f;
}

void TestStatisticsBlock::temperatureAndHumidityTenths()
{
    QFETCH(QByteArray, tempBytes);
    QFETCH(float, temperature);
    QFETCH(QByteArray, humiBytes);
    QFETCH(float, humidity);
    Block b = fullBlock();
    b.bytes(144, tempBytes.constData()).bytes(176, humiBytes.constData());
    const DeviceStatistics s = DeviceStatistics::initWithBuf(b.data(), configWithCount(5), blockModel("KQ17"));
    QCOMPARE(s.MaxTemp, std::optional<float>(temperature));
    QCOMPARE(s.MaxHumi, std::optional<float>(humidity));
}

void TestStatisticsBlock::zoneWithoutDataReadsAsZero()
{
    const DeviceStatistics s = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(5), blockModel("KQ17"));
    // The block holds 99 seconds and count 9 for TH3, but its state of 255 turns state, seconds
    // and count into 0 and leaves the start time unset.
    QCOMPARE(s.TH3State, std::optional<qint64>(0));
    QCOMPARE(s.TH3Times, std::optional<qint64>(0));
    QCOMPARE(s.TH3Count, std::optional<qint64>(0));
    QVERIFY(!s.TH3StartTime);
    QCOMPARE(s.TL2Count, std::optional<qint64>(0));
    QVERIFY(!s.TL2StartTime);

    // A zone state of 255 leaves a start time the object already had.
    DeviceStatistics kept;
    // This preset differs from the 2 March 13:00 in the block, so both overwriting and clearing it
    // would be noticed.
    kept.TH3StartTime = blockTime(9, 9);
    kept.fromBuf(fullBlock().data(), false, configWithCount(5), blockModel("KQ17"));
    QCOMPARE(kept.TH3StartTime, std::optional<QDateTime>(blockTime(9, 9)));
}

void TestStatisticsBlock::startTimeFallsBackToFirstRecordTime()
{
    Block b = fullBlock();
    // Seven zero bytes have no valid month or day, so the start time cannot be read and takes the
    // first record time, 09:00 instead of 08:00.
    b.bytes(1, "00000000000000");
    DeviceStatistics s = DeviceStatistics::initWithBuf(b.data(), configWithCount(5), blockModel("KQ17"));
    QCOMPARE(s.StartTime, std::optional<QDateTime>(blockTime(1, 9)));
    QCOMPARE(s.StartTime, s.StartRecordTime);

    // With the first record time invalid as well, there is nothing left to fall back on and both
    // stay absent.
    b.bytes(8, "180D0101000000"); // month 13
    s = DeviceStatistics::initWithBuf(b.data(), configWithCount(5), blockModel("KQ17"));
    QVERIFY(!s.StartTime);
    QVERIFY(!s.StartRecordTime);
}

void TestStatisticsBlock::tagSlotsWithoutValidRecordsStayAbsent()
{
    const DeviceStatistics s = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(5), blockModel("KQ17"));
    QVERIFY(s.tagRecord1 && s.tagRecord2 && s.tagRecord3);
    QCOMPARE(s.tagRecord3->Temperature, 5.2f);
    // These seven slots hold only zero bytes. Their month and day are 0, so no record is made from
    // them.
    for (const auto *slot : {&s.tagRecord4, &s.tagRecord5, &s.tagRecord6, &s.tagRecord7, &s.tagRecord8,
                             &s.tagRecord9, &s.tagRecord10})
        QVERIFY(!*slot);
    QVERIFY(s.Record1);
    // Record1 carries the same data as the first tag slot, compared through the archive fields of
    // both.
    QCOMPARE(s.Record1->toArchiveObject()->fields(), s.tagRecord1->toArchiveObject()->fields());
}

void TestStatisticsBlock::firmware13Layout()
{
    // The entry point asks for the 1.3 layout and this model has it. The count then comes from the
    // settings, and HH and HL are read from 304 and 336 instead of 320 and 352.
    const DeviceStatistics s = DeviceStatistics::initWithBuf13(fullBlock().data(), configWithCount(5), blockModel("HDQ_8A"));
    QCOMPARE(s.RecordCount, std::optional<qint64>(5));
    QVERIFY(!s.PreShadowData);
    QCOMPARE(s.HHStartTime, std::optional<QDateTime>(blockTime(2, 20)));
    QCOMPARE(s.HHTimes, std::optional<qint64>(111));
    QCOMPARE(s.HLCount, std::optional<qint64>(8));
    QCOMPARE(s.TH1Times, std::optional<qint64>(7200)); // unchanged offsets
    // In this layout HL's time lies where the general layout keeps the humidity normal time.
    QCOMPARE(s.HLTimes, std::optional<qint64>(170000));
    // Two days of recording minus the time beyond TH1 and TL1, and minus HH and HL.
    QCOMPARE(s.TempNormal, std::optional<qint64>(172800 - 7200 - 1800));
    // The sum is 2689, which differs from the 170000 that the general layout would read as normal
    // time.
    QCOMPARE(s.HumiNormal, std::optional<qint64>(172800 - 111 - 170000));
}

void TestStatisticsBlock::firmware13LayoutOnlyForModelsThatHaveIt()
{
    // A model that has the 1.3 layout still gets the general one through initWithBuf.
    const DeviceStatistics without = DeviceStatistics::initWithBuf(fullBlock().data(), configWithCount(5), blockModel("HDQ_8A"));
    QCOMPARE(without.HHTimes, std::optional<qint64>(3000));
    QCOMPARE(without.PreShadowData, std::optional<qint64>(17));
    QCOMPARE(without.TempNormal, std::optional<qint64>(160000));

    // In the other direction, initWithBuf13 falls back to the general layout for a model that
    // lacks the 1.3 one. Both the entry point and the model have to agree.
    const DeviceStatistics other = DeviceStatistics::initWithBuf13(fullBlock().data(), configWithCount(5), blockModel("HDQ6GPro"));
    QCOMPARE(other.HHTimes, std::optional<qint64>(3000));
    QCOMPARE(other.TempNormal, std::optional<qint64>(160000));
}

void TestStatisticsBlock::firmware13LayoutWithZeroAndNegativeCounts()
{
    // Unlike in the general layout, a count of 0 does not end the reading here: the figures and
    // zones are still filled.
    const DeviceStatistics zero = DeviceStatistics::initWithBuf13(fullBlock().data(), configWithCount(0), blockModel("HDQ_8A"));
    QCOMPARE(zero.RecordCount, std::optional<qint64>(0));
    QVERIFY(zero.MaxTemp);
    QCOMPARE(zero.HHTimes, std::optional<qint64>(111));

    // A negative count does end it. It is reported as 0, the figures stay absent and the zone
    // counts are 0.
    const DeviceStatistics negative = DeviceStatistics::initWithBuf13(fullBlock().data(), configWithCount(-1), blockModel("HDQ_8A"));
    QCOMPARE(negative.RecordCount, std::optional<qint64>(0));
    QVERIFY(!negative.MaxTemp);
    QCOMPARE(negative.HHCount, std::optional<qint64>(0));

    // No count in the settings: the block is read and the count stays absent.
    const DeviceStatistics absent =
        DeviceStatistics::initWithBuf13(fullBlock().data(), configWithCount(std::nullopt), blockModel("HDQ_8A"));
    QVERIFY(!absent.RecordCount);
    QVERIFY(absent.MaxTemp);
}

void TestStatisticsBlock::firmware13NormalTimeNeverNegative()
{
    // Without a valid stop time the recording time is unknown: the normal times are 0, not
    // minus the time beyond the limits.
    Block b = fullBlock();
    // Clears the stop time at 18. Subtracting from an unknown duration of 0 would otherwise give
    // -9000 for temperature and -170111 for humidity.
    b.bytes(18, "00000000000000");
    const DeviceStatistics s = DeviceStatistics::initWithBuf13(b.data(), configWithCount(5), blockModel("HDQ_8A"));
    QVERIFY(!s.StopRecordTime);
    QCOMPARE(s.TempNormal, std::optional<qint64>(0));
    QCOMPARE(s.HumiNormal, std::optional<qint64>(0));
}

void TestStatisticsBlock::shortBlockReadsAsZeroFilled()
{
    // The cut at 150 keeps the maximum temperature at 144 and loses the minimum at 152, the last
    // record at 194 and the zones, which then read as zeros.
    const QByteArray shortBlock = fullBlock().data().left(150);
    const DeviceStatistics s = DeviceStatistics::initWithBuf(shortBlock, configWithCount(5), blockModel("KQ17"));
    QCOMPARE(s.MaxTemp, std::optional<float>(30.0f));
    QCOMPARE(s.MinTemp, std::optional<float>(0.0f));
    QCOMPARE(s.TH1State, std::optional<qint64>(0));
    QVERIFY(!s.TH1StartTime);
    QVERIFY(!s.lastRecord);

    // Even with no bytes at all the count is 5, since for this model it comes from the settings.
    const DeviceStatistics none = DeviceStatistics::initWithBuf(QByteArray(), configWithCount(5), blockModel("KQ17"));
    QCOMPARE(none.RecordCount, std::optional<qint64>(5));
    QVERIFY(!none.StartRecordTime);
}

void TestStatisticsBlock::isFirmware13_data()
{
    QTest::addColumn<std::optional<double>>("version");
    QTest::addColumn<bool>("is13");
    QTest::newRow("1.3") << std::optional<double>(1.3) << true;
    // 1.3f widened to double is about 1.29999995, so a plain == with 1.3 would reject it.
    QTest::newRow("1.3 held in single precision") << std::optional<double>(double(1.3f)) << true;
    QTest::newRow("1.2") << std::optional<double>(1.2) << false;
    QTest::newRow("1.4") << std::optional<double>(1.4) << false;
    QTest::newRow("13") << std::optional<double>(13.0) << false;
    QTest::newRow("absent") << std::optional<double>() << false;
}

void TestStatisticsBlock::isFirmware13()
{
    QFETCH(std::optional<double>, version);
    QFETCH(bool, is13);
    DeviceConfig c;
    c.FirmwareVer = version;
    QCOMPARE(DeviceStatistics::isFirmware13(c), is13);
}

void TestStatisticsBlock::serialReply()
{
    QByteArray reply(40, '\0');
    reply[0] = char(0x55);
    // Eight big-endian words from offset 12: maximum, minimum, average and mean kinetic
    // temperature, then the same four for humidity. They are signed two's complement tenths,
    // unlike the sign bit of the USB block: FF9C is -100, so -10.0.
    const QByteArray words = QByteArray::fromHex("FF9C" "FF38" "0032" "22B8" "0320" "22B8" "01C2" "01F4");
    reply.replace(12, words.size(), words);

    DeviceStatistics s;
    s.MeanKineticTemp = 4.0f;
    s.RecordCount = 12;
    s.fromComBuf(reply);
    QCOMPARE(s.MaxTemp, std::optional<float>(-10.0f));
    QCOMPARE(s.MinTemp, std::optional<float>(-20.0f));
    QCOMPARE(s.AvgTemp, std::optional<float>(5.0f));
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(4.0f)); // 8888: no value
    QCOMPARE(s.MaxHumi, std::optional<float>(80.0f));
    // The same 8888 in this field is taken over as 888.8, whereas the mean kinetic temperature
    // keeps its earlier value.
    QCOMPARE(s.MinHumi, std::optional<float>(888.8f));
    QCOMPARE(s.AvgHumi, std::optional<float>(45.0f));
    QCOMPARE(s.MeanKineticHumi, std::optional<float>(50.0f));
    QCOMPARE(s.RecordCount, std::optional<qint64>(12));

    // A reply that ends early leaves the fields it does not hold.
    DeviceStatistics partial;
    partial.AvgHumi = 1.0f;
    // Twenty bytes hold only the four temperature words; the humidity words would start at 20.
    partial.fromComBuf(reply.left(20));
    QCOMPARE(partial.MaxTemp, std::optional<float>(-10.0f));
    QCOMPARE(partial.AvgHumi, std::optional<float>(1.0f));
    QVERIFY(!partial.MaxHumi);
}

void TestStatisticsBlock::serialReplyOfFahrenheitLogger()
{
    QByteArray reply(28, '\0');
    // As tenths in Celsius these are 25.0, -40.0, the no-value mark, 10.0 and 60.0, followed by
    // zeros. The reply is 28 bytes long, exactly enough for the eight words.
    const QByteArray words = QByteArray::fromHex("00FA" "FE70" "22B8" "0064" "0258" "0000" "0000" "0000");
    reply.replace(12, words.size(), words);

    DeviceStatistics s;
    s.fromComBuf(reply, true);
    QCOMPARE(s.MaxTemp, std::optional<float>(77.0f)); // 25.0 °C
    QCOMPARE(s.MinTemp, std::optional<float>(-40.0f));
    QCOMPARE(s.AvgTemp, std::optional<float>(888.8f)); // the no-value mark is not converted
    QCOMPARE(s.MeanKineticTemp, std::optional<float>(50.0f)); // 10.0 °C
    // Without the second-probe argument the fifth word is a humidity and is not converted.
    QCOMPARE(s.MaxHumi, std::optional<float>(60.0f));

    DeviceStatistics doubleTemp;
    // The third argument says that the humidity words are temperatures of a second probe, so they
    // are converted too: 60.0 becomes 140.0 and 0 becomes 32.0.
    doubleTemp.fromComBuf(reply, true, true);
    QCOMPARE(doubleTemp.MaxHumi, std::optional<float>(140.0f)); // second probe: 60.0 °C
    QCOMPARE(doubleTemp.MinHumi, std::optional<float>(32.0f));
}

CORVANE_TEST_GUILESS_MAIN(TestStatisticsBlock)
#include "tst_statisticsblock.moc"
