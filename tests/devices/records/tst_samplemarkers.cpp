/*
 * Checks how special temperature values are told apart from real readings. Each row gives one
 * value and unit with the expected answers of both predicates, so it also shows that a value taken
 * as one marker is not taken as the other. The no-value test depends on the unit, the no-probe
 * test does not.
 */
#include "devices/records/SampleMarkers.h"
#include "support/SuiteMain.h"

#include <QTest>

#include <limits>

class TestSampleMarkers : public QObject
{
    Q_OBJECT

private slots:
    void markers_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<bool>("noValue");
        QTest::addColumn<bool>("noProbe");

        QTest::newRow("-100.0") << -100.0f << false << true << false;
        QTest::newRow("-1000.0") << -1000.0f << false << true << false;
        QTest::newRow("-100.4 is a freezer's reading") << -100.4f << false << false << false;
        QTest::newRow("-100.9 is a reading") << -100.9f << false << false << false;
        QTest::newRow("-99.9 is a reading") << -99.9f << false << false << false;
        QTest::newRow("-1000.1 is not the marker") << -1000.1f << false << false << false;
        QTest::newRow("-148.0 in Celsius is a reading") << -148.0f << false << false << false;
        // Converting the markers to Fahrenheit gives -100 * 1.8 + 32 = -148 and -1000 * 1.8 + 32 =
        // -1768. These count only with the Fahrenheit flag set, because -148.0 in Celsius is an
        // ordinary reading.
        QTest::newRow("-148.0 converted marker") << -148.0f << true << true << false;
        QTest::newRow("-1768.0 converted marker") << -1768.0f << true << true << false;
        QTest::newRow("-100.0 stays a marker in Fahrenheit") << -100.0f << true << true << false;
        QTest::newRow("+400.0 probe missing") << 400.0f << false << false << true;
        QTest::newRow("-400.0 probe missing") << -400.0f << false << false << true;
        QTest::newRow("400.5 probe missing") << 400.5f << false << false << true;
        QTest::newRow("-400.5 probe missing") << -400.5f << false << false << true;
        // The probe marker goes by the whole part, with the fraction cut off: 400.9 still matches,
        // while 399.9 is not rounded up to it.
        QTest::newRow("400.9 probe missing") << 400.9f << false << false << true;
        QTest::newRow("399.9 is no marker") << 399.9f << false << false << false;
        QTest::newRow("-401.0 is no marker") << -401.0f << false << false << false;
        // NaN compares unequal to everything, so it must match neither marker.
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << true << false << false;
    }

    void markers()
    {
        QFETCH(float, value);
        QFETCH(bool, fahrenheit);
        QFETCH(bool, noValue);
        QFETCH(bool, noProbe);
        QCOMPARE(SampleMarkers::isNoValue(value, fahrenheit), noValue);
        QCOMPARE(SampleMarkers::isNoProbe(value), noProbe);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestSampleMarkers)
#include "tst_samplemarkers.moc"
