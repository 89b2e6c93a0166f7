/*
 * Checks the text and the warning state that HistoryCells gives for the columns of a history row.
 * Two helpers build rows in memory, one with local data and one with just a cloud unit text. The
 * table-driven slots take their cases from the matching _data slot, write the values into a
 * fetched or new row and compare what comes back. The other slots set the fields themselves, and
 * where the result depends on the time zone the slot fixes the zone first.
 */
#include "pages/history/list/HistoryCells.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The default version 0 gives the temperature limit of 300, while version 2 raises it to 400. The
// unit is the numeric code, for which 0 is shown as ℃ and 1 and 19 as ℉.
HistoryRow local(qint16 unit = 0, quint32 protolVer = 0)
{
    HistoryRow row;
    row.hasLocalData = true;
    row.tempUnit = unit;
    row.protolVer = protolVer;
    row.hasHumidity = true;
    return row;
}

// Leaves hasLocalData and hasHumidity at their defaults, so the unit has to come from the text and
// not from a code.
HistoryRow cloud(const QString &unit = u"℃"_s)
{
    HistoryRow row;
    row.tempUnits = unit;
    return row;
}

} // namespace

// QTest::addColumn and QFETCH need the type registered with the meta-type system. The macro must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(HistoryRow)

class TestHistoryCells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void temperatureAndSecondChannel_data()
    {
        QTest::addColumn<HistoryRow>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("local 0.0 is a reading") << local() << u"tmax"_s << 0.0f << u"0.0℃"_s;
        QTest::newRow("cloud 0.0 is a reading") << cloud() << u"tmax"_s << 0.0f << u"0.0℃"_s;
        QTest::newRow("local below the limit") << local() << u"tmax"_s << 299.9f << u"299.9℃"_s;
        // The limit is exclusive: 299.9 is shown, while 300.0 already gives an empty text.
        QTest::newRow("local at the limit") << local() << u"tmax"_s << 300.0f << QString();
        QTest::newRow("local beyond the limit") << local() << u"tmax"_s << 350.0f << QString();
        QTest::newRow("generation 2 limit is 400") << local(0, 2) << u"tmax"_s << 350.0f << u"350.0℃"_s;
        QTest::newRow("unused lower limit") << local() << u"tmin"_s << -300.0f << QString();
        // The no-value marks -1000 and 888.8 give N/A, although both lie beyond the 300 limit that
        // blanks other values. The marks therefore have to win over the limit.
        QTest::newRow("no value") << local() << u"tmin"_s << -1000.0f << u"N/A"_s;
        QTest::newRow("cloud no value") << cloud() << u"tmin"_s << -1000.0f << u"N/A"_s;
        QTest::newRow("statistics no value") << local() << u"tmax"_s << 888.8f << u"N/A"_s;
        QTest::newRow("negative reading") << local() << u"tmin"_s << -25.3f << u"-25.3℃"_s;
        // Stored extremes are in the logger's unit already: a serial Fahrenheit logger's
        // 77.0 stays 77.0, a USB Fahrenheit one's as well.
        QTest::newRow("serial fahrenheit as stored") << local(19) << u"tmax"_s << 77.0f << u"77.0℉"_s;
        // A conversion slipped in here would turn 25.0 into 77.0, so this number tells the two
        // apart.
        QTest::newRow("usb fahrenheit as stored") << local(1) << u"tmax"_s << 25.0f << u"25.0℉"_s;
        QTest::newRow("cloud unit text") << cloud(u"℉"_s) << u"tmax"_s << 70.5f << u"70.5℉"_s;
        QTest::newRow("humidity") << local() << u"hmax"_s << 55.5f << u"55.5%"_s;
        QTest::newRow("humidity 0.0 is a reading") << local() << u"hmin"_s << 0.0f << u"0.0%"_s;
        QTest::newRow("humidity beyond limit") << local() << u"hmax"_s << 300.0f << QString();

        // With sensor type 23 the humidity columns hold a second temperature, so hmax takes ℉ from
        // unit 1 and no percent sign.
        HistoryRow secondProbe = local(1);
        secondProbe.sensorType = 23;
        QTest::newRow("second probe in the logger unit") << secondProbe << u"hmax"_s << 30.0f << u"30.0℉"_s;
        // The second cloud probe is shown in ℃ even though the row's own unit text is ℉, and 12.5
        // is not converted.
        HistoryRow cloudSecond = cloud(u"℉"_s);
        cloudSecond.sensor2Type = u"Tem"_s;
        QTest::newRow("cloud second probe") << cloudSecond << u"hmax"_s << 12.5f << u"12.5℃"_s;
        // Without a marked second channel a zero means nothing was measured and stays blank. The
        // next case sets sensor2Available and the same zero becomes 0.0%.
        QTest::newRow("cloud without channel, 0") << cloud() << u"hmin"_s << 0.0f << QString();
        HistoryRow cloudWithHumidity = cloud();
        cloudWithHumidity.sensor2Available = 1;
        QTest::newRow("cloud with channel, 0") << cloudWithHumidity << u"hmin"_s << 0.0f << u"0.0%"_s;
    }

    void temperatureAndSecondChannel()
    {
        QFETCH(HistoryRow, row);
        QFETCH(QString, column);
        QFETCH(float, value);
        QFETCH(QString, expected);
        // The fetched row is a copy, so writing the value leaves the test table alone. A column
        // name other than the first three ends up in minHumi.
        if (column == u"tmax")
            row.maxTemp = value;
        else if (column == u"tmin")
            row.minTemp = value;
        else if (column == u"hmax")
            row.maxHumi = value;
        else
            row.minHumi = value;
        QCOMPARE(HistoryCells::text(row, column), expected);
    }

    // Extremes that were not set give an empty text, unlike the stored mark -1000, which gives
    // N/A.
    void absentValuesShowNothing()
    {
        const HistoryRow row = local();
        for (const QString &column : {u"tmax"_s, u"tmin"_s, u"hmax"_s, u"hmin"_s})
            QCOMPARE(HistoryCells::text(row, column), QString());
    }

    void countsAndPartialReadings_data()
    {
        QTest::addColumn<qint64>("read");
        QTest::addColumn<qint64>("recorded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::newRow("whole") << qint64(150) << qint64(150) << u"150"_s << false;
        QTest::newRow("short") << qint64(120) << qint64(150) << u"120/150"_s << true;
        // With nothing read the cell shows a plain 0 and no warning, although 0 is less than 150.
        // The fraction and the warning belong to a reading that stopped part way.
        QTest::newRow("none read") << qint64(0) << qint64(150) << u"0"_s << false;
    }

    void countsAndPartialReadings()
    {
        QFETCH(qint64, read);
        QFETCH(qint64, recorded);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        HistoryRow row = local();
        row.readCount = read;
        row.recordCount = recorded;
        QCOMPARE(HistoryCells::text(row, u"count"_s), text);
        QCOMPARE(HistoryCells::isWarning(row, u"count"_s), warning);
    }

    void partialReadingSaysSoInItsName()
    {
        HistoryRow row = local();
        row.logName = u"SN1_20240301"_s;
        QCOMPARE(HistoryCells::text(row, u"name"_s), u"SN1_20240301"_s);
        QVERIFY(!HistoryCells::isWarning(row, u"name"_s));
        // The same row is used before and after, so the suffix and the warning can come from this
        // flag alone.
        row.partial = true;
        QCOMPARE(HistoryCells::text(row, u"name"_s), u"SN1_20240301 (未读完)"_s);
        QVERIFY(HistoryCells::isWarning(row, u"name"_s));
    }

    void savedTimeAndTexts()
    {
        HistoryRow row = local();
        row.logTime = QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3));
        row.travelDesc = u"north"_s;
        row.comment = u"ok"_s;
        QCOMPARE(HistoryCells::text(row, u"savetime"_s), u"2024.03.09 07:05:03"_s);
        QCOMPARE(HistoryCells::text(row, u"mark1Id"_s), u"north"_s);
        QCOMPARE(HistoryCells::text(row, u"mark2Id"_s), u"ok"_s);
        QCOMPARE(HistoryCells::text(row, u"unknown"_s), QString());
    }

    // The start on the recording's clock when the data set keeps one a zone has, else in
    // local time (Berlin, where 01:15 UTC on 2024-03-31 is 03:15 just after the change).
    void startTimeOnTheKeptClock_data()
    {
        QTest::addColumn<std::optional<qint32>>("clock");
        QTest::addColumn<QString>("shown");
        // 01:15 UTC plus 3600 seconds is 02:15, a time Berlin's clocks skipped that night. The
        // text can be right only if it does not pass through local time.
        QTest::newRow("the logger's clock") << std::optional<qint32>(3600) << u"2024-03-31 02:15:00"_s;
        QTest::newRow("local time") << std::optional<qint32>() << u"2024-03-31 03:15:00"_s;
        // -50400 seconds is 14 hours behind UTC. Such an offset is passed over, and the start
        // falls back to Berlin's 03:15.
        QTest::newRow("an offset no zone has") << std::optional<qint32>(-50400) << u"2024-03-31 03:15:00"_s;
    }

    void startTimeOnTheKeptClock()
    {
        QFETCH(std::optional<qint32>, clock);
        QFETCH(QString, shown);
        // Has to be a named object that lives until the comparison, since the local-time cases are
        // worked out in the zone in force when the text is made.
        const ZoneScope inBerlin("Europe/Berlin");
        HistoryRow row = local();
        row.startTime = QDateTime(QDate(2024, 3, 31), QTime(1, 15), QTimeZone::utc());
        row.startClock = clock;
        QCOMPARE(HistoryCells::text(row, u"starttime"_s), shown);
    }
};

CORVANE_TEST_MAIN(TestHistoryCells)
#include "tst_historycells.moc"
