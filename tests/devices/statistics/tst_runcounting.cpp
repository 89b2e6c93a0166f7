/*
 * Checks the counting functions that take a list of values and a limit: how many unbroken runs lie
 * above or below the limit, how many single values do, and whether a run outlasts a given time.
 * Each test is a pair: Qt Test calls the _data function first and then runs the function without
 * that suffix once per row. The column names and types set up in the first must match the QFETCH
 * lines in the second.
 */
#include "devices/statistics/RunCounting.h"
#include "support/SuiteMain.h"

#include <QTest>

#include <cmath>

using Values = std::vector<double>;
// Makes the vector known to Qt's metatype system, through which a data column stores its cells and
// QFETCH gets them back.
Q_DECLARE_METATYPE(Values)

class TestRunCounting : public QObject
{
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void statuses_data();
    void statuses();
};

void TestRunCounting::counts_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("limit");
    QTest::addColumn<quint64>("runsAbove");
    QTest::addColumn<quint64>("valuesAbove");
    QTest::addColumn<quint64>("runsBelow");
    QTest::addColumn<QString>("valuesBelow");

    QTest::newRow("empty") << Values{} << 5.0 << quint64(0) << quint64(0) << quint64(0) << "0";
    QTest::newRow("first value starts a run")
        << Values{9, 9, 1, 9, 1, 1} << 5.0 << quint64(2) << quint64(3) << quint64(2) << "3";
    QTest::newRow("a one-value run at the end counts")
        << Values{1, 9} << 5.0 << quint64(1) << quint64(1) << quint64(1) << "1";
    QTest::newRow("equal to the limit is neither")
        << Values{5, 5, 5} << 5.0 << quint64(0) << quint64(0) << quint64(0) << "0";
    // NaN compares false with any number, so it adds no value of its own, but it does end a run:
    // the two 9s count as two runs, not one.
    QTest::newRow("NaN is neither") << Values{NAN, 9, NAN, 9} << 5.0 << quint64(2) << quint64(2)
                                    << quint64(0) << "0";
    // 8.1 as stored by the logger lies above the double 8.1 but equals it at single precision:
    // only the run count compares in double precision.
    QTest::newRow("single precision at the limit")
        << Values{double(8.1f), 1, 8.2} << 8.1 << quint64(2) << quint64(1) << quint64(1) << "1";
}

void TestRunCounting::counts()
{
    QFETCH(Values, values);
    QFETCH(double, limit);
    QFETCH(quint64, runsAbove);
    QFETCH(quint64, valuesAbove);
    QFETCH(quint64, runsBelow);
    QFETCH(QString, valuesBelow);
    QCOMPARE(RunCounting::getContuntCount(values, limit), runsAbove);
    // Narrowing turns the limit 8.1 into 8.1f. A value stored as 8.1f then equals the limit
    // instead of lying above it, which is why the last row expects 2 runs but only 1 value.
    QCOMPARE(RunCounting::getContuntNum(values, float(limit)), valuesAbove);
    QCOMPARE(RunCounting::getMinContuntCount(values, float(limit)), runsBelow);
    QCOMPARE(RunCounting::getMinContuntNum(values, float(limit)), valuesBelow);
}

void TestRunCounting::statuses_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");

    // Runs above 5 and below 5 of three values each: high needs time < 7200, low < 10800.
    const Values three{9, 9, 9, 1, 1, 1, 9};
    QTest::newRow("three-value runs, time 7199") << three << qint64(7199) << 1 << 1;
    QTest::newRow("three-value runs, time 7200") << three << qint64(7200) << 0 << 1;
    QTest::newRow("three-value runs, time 10800") << three << qint64(10800) << 0 << 0;
    // A run that only starts at the last value is not measured; a longer one is.
    QTest::newRow("lone last value") << Values{1, 1, 9} << qint64(-1) << 0 << 1;
    QTest::newRow("trailing run of two") << Values{1, 9, 9} << qint64(3599) << 1 << 1;
    // Time -1 is also used by the lone-value row, where the low status is 1; an empty list gives 0
    // for both.
    QTest::newRow("no values") << Values{} << qint64(-1) << 0 << 0;
}

void TestRunCounting::statuses()
{
    QFETCH(Values, values);
    QFETCH(qint64, time);
    QFETCH(int, high);
    QFETCH(int, low);
    QCOMPARE(RunCounting::getHeightStatuse(values, 5.0f, time), high);
    QCOMPARE(RunCounting::getLowStatuse(values, 5.0f, time), low);
}

CORVANE_TEST_GUILESS_MAIN(TestRunCounting)
#include "tst_runcounting.moc"
