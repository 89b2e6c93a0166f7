/*
 * Checks what GraphModel derives from small recordings: series and chips, limit lines, fault
 * segments, bars for marked records, the time filter, click markers and axis labels. A typical
 * case builds a recording, passes it through modelOf and compares a series, looked up by
 * identifier, as text. Records lie 60 seconds apart unless a case sets another step, and x on the
 * time axis is seconds from the first record, so record 3 is at 180. Many expected values rest on
 * the limits set by the fixture: temperature 2 to 8, humidity 30 to 70.
 */
#include "graph/GraphAxes.h"
#include "graph/GraphModel.h"
#include "graph/GraphPalette.h"
#include "GraphFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QTest>

#include <cmath>

using GraphFixture::N;
using GraphFixture::recording;

namespace {

// Needs at least one device, because the first becomes the model's single device as well as the
// head of its list. The channels are set again after cancelFilter(true), and filterData without
// bounds comes last, so a case starts with all records shown.
GraphModel modelOf(QList<std::shared_ptr<Device>> devices, GraphChannels channels = GraphChannels::Both)
{
    GraphModel model;
    model.setDevice(devices.first());
    model.setDeviceList(devices);
    model.setChannels(channels);
    model.setTempUnits(QStringLiteral("℃"));
    model.cancelFilter(true);
    model.setChannels(channels);
    model.filterData(std::nullopt, std::nullopt);
    return model;
}

QStringList identifiers(const QList<GraphSeries> &plots)
{
    QStringList ids;
    for (const GraphSeries &s : plots)
        ids << s.identifier;
    return ids;
}

// The result points into the given list, so the list must outlive it: callers keep the plots in a
// local variable. An unknown identifier gives nullptr.
const GraphSeries *find(const QList<GraphSeries> &plots, const QString &id)
{
    for (const GraphSeries &s : plots) {
        if (s.identifier == id)
            return &s;
    }
    return nullptr;
}

// Points of a series as text, "x:y" with "-" for a break, so tables can state them.
QString points(const GraphSeries &s)
{
    QStringList out;
    for (size_t i = 0; i < s.x.size(); ++i) {
        if (std::isnan(s.x[i]) || std::isnan(s.y[i]))
            out << QStringLiteral("-");
        else
            out << QStringLiteral("%1:%2").arg(s.x[i]).arg(s.y[i]);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestGraphModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void seriesOfOneLogger()
    {
        // The humidity limits are crossed by 80 and 20, the temperature limits by 9 and 1. The
        // third temperature is missing, which gives the fault series something to bridge.
        auto d = recording(QStringLiteral("A"), {5, 9, N, 1, 5}, {50, 50, 80, 50, 20});
        // The alarm results are set by hand, not computed from the samples. TL1Count stays 0
        // although the sample 1 lies below the limit of 2, so the low alarm series is still drawn
        // but its chip must be absent.
        d->statistics->TH1Count = 1;
        d->statistics->TL1Count = 0;
        d->statistics->HHState = 1;
        DeviceDataRecord tag = d->RecordList.at(1);
        d->TagRecordList.append(tag);
        GraphModel model = modelOf({d});
        QList<GraphChip> chips;
        const QList<GraphSeries> plots = model.getPlotLine(&chips);
        QCOMPARE(identifiers(plots),
                 QStringList({"A:temp", "A:tempfault", "A:alarmtemphigh", "A:alarmtemplow", "TLine", "A:humi",
                              "A:alarmhumihigh", "A:alarmhumilow", "HLine", "OHLCHUMI"}));
        QStringList names;
        for (const GraphChip &c : chips)
            names << c.name;
        // Alarm chips only for zones that alarmed.
        QCOMPARE(names, QStringList({"温度", "故障", "温度告警上限", "温度上下限", "湿度", "湿度告警", "湿度上下限", "标记"}));
        QCOMPARE(find(plots, "A:temp")->title, QStringLiteral("温度(℃)"));
        QCOMPARE(find(plots, "A:temp")->style.color, QColor(Qt::black));
        QCOMPARE(find(plots, "A:humi")->style.color, GraphPalette::hex("16B44B"));
        // Alarm series draw only samples strictly beyond their limit.
        QCOMPARE(points(*find(plots, "A:alarmtemphigh")), QStringLiteral("- 60:9 - - -"));
        QCOMPARE(points(*find(plots, "A:alarmtemplow")), QStringLiteral("- - - 180:1 -"));
    }

    void seriesOfSeveralLoggers()
    {
        QList<std::shared_ptr<Device>> devices;
        // Thirty-one loggers are needed to see the colours start over: logger 30 must get the
        // colour of logger 0.
        for (int i = 0; i < 31; ++i)
            devices << recording(QString::number(i), {5, 6, 7}, {40, 41, 42});
        GraphModel model = modelOf(devices);
        // The recordings do hold humidity, so exactly 31 series proves that the channel choice
        // drops it. With several loggers the alarm series, limit line and marked-record bars must
        // be gone too.
        model.setChannels(GraphChannels::Temperature);
        model.filterData(std::nullopt, std::nullopt);
        QList<GraphChip> chips;
        const QList<GraphSeries> plots = model.getPlotLine(&chips);
        QCOMPARE(plots.size(), 31);
        for (const GraphSeries &s : plots) {
            QVERIFY(!s.identifier.contains("alarm") && s.identifier != "TLine" && s.identifier != "OHLCHUMI");
        }
        QCOMPARE(plots.at(0).title, QStringLiteral("SN-0"));
        QCOMPARE(plots.at(1).style.color, GraphPalette::hex("008000"));
        QCOMPARE(plots.at(30).style.color, plots.at(0).style.color);
        QCOMPARE(chips.first().color, QColor(Qt::black));
    }

    void limitLines_data()
    {
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("low");
        QTest::addColumn<QString>("line");
        // Three records end at 120 seconds, so each limit is a line from 0 to 120: the upper pair,
        // a break, the lower pair. A limit that reaches 300 in size is off and its two points turn
        // into breaks, while -299.5 is still drawn.
        QTest::newRow("both on") << 8.0 << 2.0 << "0:8 120:8 - 0:2 120:2";
        QTest::newRow("only upper: no line at the held lower limit") << 8.0 << -300.0 << "0:8 120:8 - - -";
        QTest::newRow("S itself is off") << 300.0 << 2.0 << "- - - 0:2 120:2";
        QTest::newRow("300.5 is off") << 300.5 << -300.5 << "";
        QTest::newRow("-299.5 is on") << 8.0 << -299.5 << "0:8 120:8 - 0:-299.5 120:-299.5";
    }

    void limitLines()
    {
        QFETCH(double, high);
        QFETCH(double, low);
        QFETCH(QString, line);
        auto d = recording(QStringLiteral("A"), {5, 6, 7});
        d->config->TempAlarmHigh1 = high;
        d->config->TempAlarmLow1 = low;
        const QList<GraphSeries> plots = modelOf({d}, GraphChannels::Temperature).getPlotLine();
        const GraphSeries *tline = find(plots, "TLine");
        // A TLine that is not in the list reads as empty text, so the row with both limits off
        // accepts no series as well as a series without points.
        QCOMPARE(tline ? points(*tline) : QString(), line);
    }

    void faultSegments_data()
    {
        QTest::addColumn<QList<double>>("temps");
        QTest::addColumn<QString>("segments");
        // A segment joins the valued records on both sides of the gap, here record 0 at 0 seconds
        // and record 3 at 180, and ends with a break so that it does not run into the next one.
        QTest::newRow("one gap") << QList<double>{5, N, N, 8} << "0:5 180:8 -";
        // Both gaps are bridged, the valued record between them ends one and starts the other.
        QTest::newRow("two gaps around one value") << QList<double>{5, N, 6, N, 7} << "0:5 120:6 - 120:6 240:7 -";
        // With a value on one side only, the segment keeps that value: the first one, 4, is
        // carried back to x = 0. In the next row the last one, 5, is carried on to 120.
        QTest::newRow("gap at the start is flat") << QList<double>{N, N, N, 4, 5} << "0:4 180:4 -";
        QTest::newRow("gap at the end is flat") << QList<double>{4, 5, N} << "60:5 120:5 -";
        QTest::newRow("markers are gaps") << QList<double>{5, -100.0, -1000.0, 8} << "0:5 180:8 -";
        // Without any value to join, each record gets the middle of the limits, (8 + 2) / 2 = 5,
        // and no break follows.
        QTest::newRow("all missing: middle of the limits") << QList<double>{N, N, N} << "0:5 60:5 120:5";
    }

    void faultSegments()
    {
        QFETCH(QList<double>, temps);
        QFETCH(QString, segments);
        const QList<GraphSeries> plots = modelOf({recording("A", temps)}, GraphChannels::Temperature).getPlotLine();
        const GraphSeries *fault = find(plots, "A:tempfault");
        QVERIFY(fault);
        QCOMPARE(points(*fault), segments);
        // A marker is never drawn as a value.
        for (double y : find(plots, "A:temp")->y)
            QVERIFY(std::isnan(y) || y > -99);
    }

    void markedRecordBars_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("close");
        // With both channels the bar runs from the temperature, 4, to the humidity as drawn on the
        // temperature scale. The shift is the mean humidity minus the mean temperature plus 5, so
        // 41 - 5 + 5 = 41, and 40 is drawn at -1.
        QTest::newRow("both") << int(GraphChannels::Both) << 4.0 << double(40.0f - (41.0f - 5.0f + 5.0f));
        // With one channel there is no second value to reach, so the bar is a short one around the
        // sample: 4 plus and minus 0.5 for temperature, 40 plus and minus 1 for humidity, where
        // open is the upper end.
        QTest::newRow("temperature") << int(GraphChannels::Temperature) << 3.5 << 4.5;
        QTest::newRow("humidity") << int(GraphChannels::Humidity) << 41.0 << 39.0;
    }

    void markedRecordBars()
    {
        QFETCH(int, channels);
        QFETCH(double, open);
        QFETCH(double, close);
        auto d = recording("A", {4, 6}, {40, 42});
        d->TagRecordList.append(d->RecordList.at(0));
        GraphModel model = modelOf({d}, GraphChannels(channels));
        const QList<GraphSeries> plots = model.getPlotLine();
        const GraphSeries *bars = find(plots, "OHLCHUMI");
        QVERIFY(bars);
        // Field 0 is x, fields 1 and 2 both hold the open value, 3 and 4 both the close. There is
        // one marked record, so asking for bar 1 must give nothing.
        QCOMPARE(numberForPlot(*bars, 0, 0).value_or(-1), 0.0);
        QCOMPARE(*numberForPlot(*bars, 1, 0), open);
        QCOMPARE(*numberForPlot(*bars, 2, 0), open);
        QCOMPARE(*numberForPlot(*bars, 3, 0), close);
        QCOMPARE(*numberForPlot(*bars, 4, 0), close);
        QVERIFY(!numberForPlot(*bars, 1, 1));
    }

    void filterBoundsAreInclusive()
    {
        auto d = recording("A", {1, 2, 3, 4, 5});
        d->TagRecordList.append(d->RecordList.at(0));
        GraphModel model = modelOf({d}, GraphChannels::Temperature);
        const QDateTime s = GraphFixture::start();
        // The bounds fall exactly on records 1 and 3, and both must stay. The marked record is
        // record 0, before the start, so the filter drops it.
        model.filterData(s.addSecs(60), s.addSecs(180));
        QCOMPARE(model.shownIndexes(*d), (std::vector<qsizetype>{1, 2, 3}));
        QCOMPARE(model.minDate(), s.addSecs(60));
        QVERIFY(model.filterTagData().isEmpty());
        model.filterData(s.addSecs(180), std::nullopt);
        QCOMPARE(model.shownIndexes(*d), (std::vector<qsizetype>{3, 4}));
        // A start after the end keeps nothing and leaves the fault flags set.
        model.filterData(s.addSecs(200), s.addSecs(100));
        QVERIFY(model.shownIndexes(*d).empty());
        QVERIFY(model.isAllFaultTemp());
        QCOMPARE(model.tempHumiDiff(), 0.0f);
        // Clearing always clears, and recomputes the flags over what is shown again.
        model.filterData(std::nullopt, s.addSecs(60));
        model.cancelFilter(false);
        QVERIFY(!model.isFiltered() && !model.endTime());
        QCOMPARE(model.shownIndexes(*d).size(), size_t(5));
        QVERIFY(!model.isAllFaultTemp());
        QCOMPARE(model.filterTagData().size(), 1);
    }

    void faultFlagsRecomputedAfterFilter()
    {
        GraphModel model = modelOf({recording("A", {N, N, 5})}, GraphChannels::Temperature);
        const QDateTime s = GraphFixture::start();
        // Only the two missing samples are inside these bounds, so everything shown is a fault.
        // Clearing brings back the 5 and must reset the flag.
        model.filterData(s, s.addSecs(60));
        QVERIFY(model.isAllFaultTemp());
        model.cancelFilter(false);
        QVERIFY(!model.isAllFaultTemp());
    }

    void tempHumiDiffIgnoresMarkers()
    {
        GraphModel model = modelOf({recording("A", {10, 10, -1000}, {40, 40, -100})});
        // The means are 10 and 40 without the markers, so the shift is 40 - 10 + 5 = 35. Counting
        // -1000 or -100 as samples would move it far off.
        QCOMPARE(model.tempHumiDiff(), 35.0f);
    }

    void clickMapping_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<double>("markerX");
        // A click goes to the nearest record: 89 / 60 is about 1.48 and gives record 1, 91 / 60 is
        // about 1.52 and gives record 2. The marker then stands on the record's own x, not on the
        // clicked one.
        QTest::newRow("89 rounds to record 1") << 89.0 << qsizetype(1) << 60.0;
        QTest::newRow("91 rounds to record 2") << 91.0 << qsizetype(2) << 120.0;
        QTest::newRow("0 is record 0") << 0.0 << qsizetype(0) << 0.0;
    }

    void clickMapping()
    {
        QFETCH(double, x);
        QFETCH(qsizetype, index);
        QFETCH(double, markerX);
        GraphModel model = modelOf({recording("A", {1, 2, 3, 4})}, GraphChannels::Temperature);
        const auto hit = markerAt(model, x, -10, 400);
        QVERIFY(hit);
        QCOMPARE(hit->index, index);
        QCOMPARE(hit->x, markerX);
        QVERIFY(hit->text.startsWith(QStringLiteral("ID %1\n").arg(index)));
        // The records span 0 to 180, so a press left of the first or far right of the last gets no
        // marker, even though -1 is inside the -10 passed as a bound.
        QVERIFY(!markerAt(model, -1, -10, 400));
        QVERIFY(!markerAt(model, 500, -10, 400));
    }

    // The logger was read again after the graph was made of it and holds fewer records now:
    // a press never reads past its list, on either axis.
    void clickAfterTheLoggerShrank()
    {
        auto d = recording("A", {1, 2, 3, 4});
        GraphModel model = modelOf({d}, GraphChannels::Temperature);
        d->RecordList.resize(2);
        // 120 and 180 were the places of the two removed records. No marker or one on a remaining
        // record is accepted there, and the x of a removed record must be NaN.
        for (const double x : {0.0, 60.0, 120.0, 180.0}) {
            const auto hit = markerAt(model, x, -10, 400);
            QVERIFY(!hit || hit->index < 2);
            QVERIFY(std::isnan(model.xOf(*d, 3)));
        }
        model.setAxisType(GraphAxisType::RecordNumber);
        // On this axis x is the record number itself, so 3 is gone and 1 is still there.
        QVERIFY(!markerAt(model, 3, -10, 400));
        QVERIFY(markerAt(model, 1, -10, 400));
    }

    void clickWithoutEvenSteps()
    {
        // Every record at one time, or a single record: no division, the nearest wins.
        GraphModel model = modelOf({recording("A", {1, 2, 3}, {}, 0)}, GraphChannels::Temperature);
        QVERIFY(markerAt(model, 0, 0, 10));
        GraphModel one = modelOf({recording("A", {7})}, GraphChannels::Temperature);
        const auto hit = markerAt(one, 0.4, 0, 10);
        QVERIFY(hit);
        // Only the first two lines are checked; the rest of the expected text is taken from the
        // result itself. The interval below must be 1, since a single record has no distance to
        // the next and zero would be no usable step.
        QCOMPARE(hit->text, QStringLiteral("ID 0\n7.0℃\n") + hit->text.section('\n', 2));
        QCOMPARE(getAxis(one).xMajorInterval, qint64(1));
    }

    void clickLabelTexts()
    {
        auto d = recording("A", {N, -1000}, {55.5, N});
        GraphModel model = modelOf({d});
        // Section 1 is the second line, which holds the values. A missing sample and the marker
        // -1000 must read alike as 故障, each channel on its own.
        QCOMPARE(markerAt(model, 0, 0, 100)->text.section('\n', 1, 1), QStringLiteral("故障 & 55.5%"));
        QCOMPARE(markerAt(model, 60, 0, 100)->text.section('\n', 1, 1), QStringLiteral("故障 & 故障"));
        GraphModel several = modelOf({d, recording("B", {1})});
        QVERIFY(!markerAt(several, 0, 0, 100));
    }

    void axisLabels()
    {
        // The formatter adds the shift back: with a shift of 30, a humidity of 50 is drawn at 20
        // and must be labelled 50.0%. The right axis therefore has to carry the same shift as the
        // model, as checked below.
        QCOMPARE(HumiAxisFormatter(30.0f, "%").stringForObjectValue(20), QStringLiteral("50.0%"));
        QCOMPARE(HumiAxisFormatter(0.0f, "℃").stringForObjectValue(-5.0), QStringLiteral("-5.0℃"));
        GraphModel model = modelOf({recording("A", {1, 2, 3, 4, 5, 6}, {40, 41, 42, 43, 44, 45})});
        const GraphAxes axes = getAxis(model);
        QCOMPARE(axes.xMajorInterval, qint64(60));
        QCOMPARE(axes.left.unit(), QStringLiteral("℃"));
        QCOMPARE(axes.right.unit(), QStringLiteral("%"));
        QCOMPARE(axes.right.diffHumi(), model.tempHumiDiff());
        QCOMPARE(axes.timePattern, QStringLiteral("yyyy-MM-dd \n HH:mm:ss"));
        model.setAxisType(GraphAxisType::RecordNumber);
        QVERIFY(!getAxis(model).timeLabels);
    }

    // A recording through a night summer time begins or ends, on a logger clock that keeps
    // its offset: the time axis shows the logger's wall clock at even distances, whatever the
    // computer's zone does that night.
    void timeLabelsOnTheLoggersClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("offset");
        // The offset is the one in force before the change at 02:00 that night. Labels made in the
        // computer's zone would read 01, 03, 04, 05 in Berlin and 01, 01, 02, 03 in New York.
        QTest::newRow("Berlin spring") << QByteArray("Europe/Berlin") << QDate(2024, 3, 31) << 3600;
        QTest::newRow("New York autumn") << QByteArray("America/New_York") << QDate(2024, 11, 3) << -14400;
    }

    void timeLabelsOnTheLoggersClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(int, offset);
        const ZoneScope inZone(zone);
        // Thirty records ten minutes apart reach 04:50, well past the change. Their dates are
        // replaced below by ones with a fixed offset from UTC, as the fixture's own start is in
        // UTC on another day.
        auto d = recording("A", QList<double>(30, 5.0), {}, 600);
        const QDateTime first(day, QTime(0, 0), Qt::OffsetFromUTC, offset);
        for (qsizetype i = 0; i < d->RecordList.size(); ++i)
            d->RecordList[i].date = first.addSecs(i * 600);
        GraphModel model = modelOf({d});
        const GraphAxes axes = getAxis(model);
        QStringList times;
        for (const int hour : {1, 2, 3, 4})
            times << timeAxisLabel(model, axes, hour * 3600).section(QLatin1Char('\n'), 1).trimmed();
        QCOMPARE(times, (QStringList{"01:00:00", "02:00:00", "03:00:00", "04:00:00"}));
        // Every record one interval right of the one before: none coincide.
        const QList<GraphSeries> plots = model.getPlotLine();
        const GraphSeries *temperature = find(plots, QStringLiteral("A:temp"));
        QVERIFY(temperature);
        QCOMPARE(temperature->x.size(), size_t(30));
        for (size_t i = 0; i < temperature->x.size(); ++i)
            QCOMPARE(temperature->x[i], double(i * 600));
    }

    void pauseDoesNotHideLaterFaults()
    {
        auto d = recording("A", {5, N, 6, N, 7});
        // Only record 1 carries the pause flag, and record 3 is a gap without it.
        d->RecordList[1].PauseFlagBit = 1;
        GraphModel model = modelOf({d}, GraphChannels::Temperature);
        // A plain Device is not the pause-capable model: both gaps are faults.
        QVERIFY(model.hasFaultData(*d, true));
        QVERIFY(!GraphModel::hasPauseFaultData(*d, true));
    }
};

CORVANE_TEST_GUILESS_MAIN(TestGraphModel)
#include "tst_graphmodel.moc"
