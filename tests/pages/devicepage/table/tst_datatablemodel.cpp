/*
 * Checks the table model that turns a logger's records into rows of number, date, temperature,
 * humidity and light. Loggers are built in memory with one record a minute, handed over with
 * setDevice, and read back through text and color. The tests cover special readings, alarm
 * colours, marked rows, filtering, pauses and a record list replaced under the model. The limits
 * set in tableLogger decide the expected colours, so changing them changes the tables below.
 */
#include "pages/devicepage/table/DataTableModel.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceClasses.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cmath>

namespace {

// Stands for a missing reading in the input lists. It doesn't compare equal even to itself, so it
// has to be tested with std::isnan.
constexpr double N = std::numeric_limits<double>::quiet_NaN();

// Record i lies i minutes after 08:00 UTC, so tableAt(3) is 08:03. The fixed zone keeps the times
// apart from the machine's settings.
QDateTime tableAt(int minute)
{
    return QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(minute * 60);
}

// Builds one record for each temperature. The logger counts as having humidity only if humidity
// values are given; that list may be shorter, and records past its end go without one.
std::shared_ptr<Device> tableLogger(const QList<double> &temps, const QList<double> &humis = {})
{
    auto d = std::make_shared<Device>();
    d->setHasHumidity(!humis.isEmpty());
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->config->HumiAlarmHigh = 300.0; // off
    d->config->HumiAlarmLow = 30.0;
    for (qsizetype i = 0; i < temps.size(); ++i) {
        DeviceDataRecord r;
        r.date = tableAt(int(i));
        // A missing value is not written at all, so the record keeps its unset state instead of
        // holding a NaN.
        if (!std::isnan(temps[i]))
            r.Temperature = float(temps[i]);
        if (i < humis.size() && !std::isnan(humis[i]))
            r.Humidity = float(humis[i]);
        d->RecordList.append(r);
    }
    return d;
}

// Turns a colour into a word, so that data rows stay readable and a failed comparison names both
// sides. A colour outside the three known ones comes back as its hex name.
QString colorName(const std::optional<QColor> &c)
{
    if (!c)
        return QStringLiteral("none");
    if (*c == QColor(Qt::red))
        return QStringLiteral("red");
    if (*c == QColor(Qt::blue))
        return QStringLiteral("blue");
    if (*c == DataTableModel::markedColor())
        return QStringLiteral("green");
    return c->name();
}

} // namespace

class TestDataTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void textsAndColours_data()
    {
        QTest::addColumn<double>("temperature");
        QTest::addColumn<bool>("lowBattery");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        // The limits are 2.0 and 8.0, and a value equal to a limit is in range. 8.0 is exact as a
        // float, so that row really compares equal numbers.
        QTest::newRow("in range") << 5.0 << false << "5.0" << "none";
        QTest::newRow("above the upper limit") << 8.1 << false << "8.1" << "red";
        QTest::newRow("equal to the limit") << 8.0 << false << "8.0" << "none";
        QTest::newRow("below the lower limit") << 1.9 << false << "1.9" << "blue";
        // Exactly -100.0 and -1000.0 are read as NC and stay uncoloured although they lie below
        // the lower limit. -100.5 is an ordinary reading and turns blue.
        QTest::newRow("-100.0 is NC") << -100.0 << false << "NC" << "none";
        QTest::newRow("-1000.0 is NC") << -1000.0 << false << "NC" << "none";
        QTest::newRow("-100.5 is a reading, blue") << -100.5 << false << "-100.5" << "blue";
        QTest::newRow("missing on low battery") << N << true << "NC" << "none";
        QTest::newRow("missing") << N << false << "故障" << "none";
    }

    void textsAndColours()
    {
        QFETCH(double, temperature);
        QFETCH(bool, lowBattery);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        auto d = tableLogger({temperature});
        // Set before setDevice, because the rows keep the records they were made of.
        d->RecordList[0].isLowBattery = lowBattery;
        DataTableModel model;
        model.setDevice(d);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.text(0, DataTableModel::Temperature), text);
        QCOMPARE(colorName(model.color(0, DataTableModel::Temperature)), colour);
        // The number is preceded by ten blanks, whatever its length.
        QCOMPARE(model.text(0, DataTableModel::Number), QStringLiteral("          1"));
    }

    void humidityColumn()
    {
        // Against the lower limit of 30, 25 turns blue; the missing value shows the fault text and
        // -100 shows NC, as for temperatures.
        auto d = tableLogger({5, 5, 5}, {25, N, -100});
        DataTableModel model;
        model.setDevice(d);
        QVERIFY(model.humidityVisible());
        QCOMPARE(model.text(0, DataTableModel::Humidity), QStringLiteral("25.0"));
        QCOMPARE(colorName(model.color(0, DataTableModel::Humidity)), QStringLiteral("blue"));
        // The upper humidity limit is off: nothing turns red.
        QCOMPARE(model.text(1, DataTableModel::Humidity), QStringLiteral("故障"));
        QCOMPARE(model.text(2, DataTableModel::Humidity), QStringLiteral("NC"));
        QCOMPARE(model.headerData(DataTableModel::Humidity, Qt::Horizontal).toString(), QStringLiteral("湿度(%RH)"));
    }

    // With this mode a humidity of 400 is shown as dashes and gets no colour, though it is a
    // number above the upper limit set in tableLogger.
    void proLayoutProbeDash()
    {
        auto d = tableLogger({5}, {400});
        d->config->mode = 53254;
        DataTableModel model;
        model.setDevice(d);
        QCOMPARE(model.text(0, DataTableModel::Humidity), QStringLiteral("--"));
        QCOMPARE(colorName(model.color(0, DataTableModel::Humidity)), QStringLiteral("none"));
    }

    void markedRowsAreGreen()
    {
        auto d = tableLogger({9, 5});
        // The first record is 9.0, above the limit of 8.0, so green has to win over red. The
        // second is not in the tag list and stays plain.
        d->TagRecordList.append(d->RecordList.at(0));
        DataTableModel model;
        model.setDevice(d);
        for (int c = 0; c < DataTableModel::ColumnCount; ++c)
            QCOMPARE(colorName(model.color(0, DataTableModel::Column(c))), QStringLiteral("green"));
        QCOMPARE(colorName(model.color(1, DataTableModel::Temperature)), QStringLiteral("none"));
    }

    // Rows must not be keyed by time: two records with the same time both stay, and the one
    // without a time shows "--" yet still counts, so the last row is number 4.
    void rowsAreSamplesNotTimes()
    {
        auto d = tableLogger({1, 2, 3, 4});
        d->RecordList[1].date = d->RecordList[0].date; // two samples in one second
        d->RecordList[2].date.reset();                 // a sample without a time
        DataTableModel model;
        model.setDevice(d);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.text(1, DataTableModel::Temperature), QStringLiteral("2.0"));
        QCOMPARE(model.text(2, DataTableModel::Date), QStringLiteral("--"));
        QCOMPARE(model.text(3, DataTableModel::Temperature), QStringLiteral("4.0"));
        QCOMPARE(model.text(3, DataTableModel::Number), QStringLiteral("          4"));
    }

    void filterKeepsNumbers()
    {
        auto d = tableLogger({1, 2, 3, 4, 5});
        DataTableModel model;
        model.setDevice(d);
        // Both ends belong to the range: minutes 1 to 3 keep three rows, and they are still
        // numbered 2 to 4 as in the full list.
        model.filterData(tableAt(1), tableAt(3));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.text(0, DataTableModel::Number), QStringLiteral("          2"));
        QCOMPARE(model.text(2, DataTableModel::Number), QStringLiteral("          4"));
        model.filterData(tableAt(10), tableAt(20));
        QCOMPARE(model.rowCount(), 0);
        model.cancelFilter();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.text(4, DataTableModel::Number), QStringLiteral("          5"));
    }

    // A read brings its records into the logger object the table shows: until the table is
    // handed the logger again, its rows keep showing the records they were made of, whether
    // the new list is shorter, empty or longer.
    void rowsKeepTheirRecordsWhenTheLoggerIsReadAgain_data()
    {
        // The rows go round the original count of five. With 0 or 2 new records the fifth no
        // longer exists in the logger; with 9 it exists but holds another value.
        QTest::addColumn<int>("newCount");
        QTest::newRow("emptied") << 0;
        QTest::newRow("shorter") << 2;
        QTest::newRow("longer") << 9;
    }
    void rowsKeepTheirRecordsWhenTheLoggerIsReadAgain()
    {
        QFETCH(int, newCount);
        auto d = tableLogger({1, 2, 3, 4, 5});
        DataTableModel model;
        model.setDevice(d);
        QList<double> again;
        for (int i = 0; i < newCount; ++i)
            again << 20 + i;
        // Replaces the list inside the same logger object. With nine records the fifth is now
        // 24.0, so 5.0 in the last row proves that the model still shows its own records.
        d->RecordList = tableLogger(again)->RecordList;
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.text(4, DataTableModel::Temperature), QStringLiteral("5.0"));
        model.setDevice(d);
        QCOMPARE(model.rowCount(), newCount);
        if (newCount > 0)
            QCOMPARE(model.text(0, DataTableModel::Temperature), QStringLiteral("20.0"));
    }

    void pausePlaceholdersOfThePauseCapableModel()
    {
        // The pause handling belongs to a particular class, so a plain Device won't do, and the
        // test is skipped when the class can't be made.
        const std::shared_ptr<Device> made = DeviceClasses::create(QStringLiteral("ZI4DadUsb"));
        if (!made)
            QSKIP("no pause-capable class in the catalogue");
        auto d = made;
        auto source = tableLogger({1, N, N, 4});
        d->RecordList = source->RecordList;
        // Both middle records carry the pause flag, but only the one with a pause number gets a
        // row.
        d->RecordList[1].PauseFlagBit = 1;
        d->RecordList[1].numberOfPauseBit = 2;
        d->RecordList[2].PauseFlagBit = 1; // an empty placeholder of the pause
        DataTableModel model;
        model.setDevice(d);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.text(1, DataTableModel::Temperature), QStringLiteral("暂停"));
        // Numbers count the rows left after the placeholder is dropped: the fourth record becomes
        // number 3. Under a filter, by contrast, rows keep their numbers.
        QCOMPARE(model.text(2, DataTableModel::Number), QStringLiteral("          3"));
        QCOMPARE(model.text(2, DataTableModel::Temperature), QStringLiteral("4.0"));
    }
};

CORVANE_TEST_MAIN(TestDataTableModel)
#include "tst_datatablemodel.moc"
