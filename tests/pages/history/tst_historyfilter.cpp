/*
 * Tests which history rows a set of criteria keeps, in what order, and when the panel asks for a
 * new filter run. Two tests pass made-up rows to HistoryFilter::apply and compare the returned
 * ids, order included. The other two drive the panel and count calls of its changCallback, with a
 * FakeScheduler standing in for real time. Each test builds its own rows or panel, so none relies
 * on another having run.
 */
#include "FakeScheduler.h"

#include "foundation/dates/DateArithmetic.h"
#include "pages/history/list/HistoryFilter.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kStart(QDate(2024, 3, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2024, 4, 1), QTime(0, 0));

// The defaults describe a local row without alarm, so a case spells out only what it varies.
HistoryRow row(const QString &logid, const QDateTime &savedAt, const QString &sn = u"AB12"_s, qint16 alarm = 0,
               bool local = true)
{
    HistoryRow r;
    r.logid = logid;
    r.logTime = savedAt;
    r.sn = sn;
    r.alarmState = alarm;
    r.hasLocalData = local;
    return r;
}

QStringList ids(const QList<HistoryRow> &rows)
{
    QStringList list;
    for (const HistoryRow &r : rows)
        list.append(r.logid);
    return list;
}

} // namespace

class TestHistoryFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void criteria_data()
    {
        QTest::addColumn<bool>("alarmOnly");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>("expected");
        // Rows: on the start instant, a second after it, in alarm, another serial, a cloud
        // row, a second before the end, on the end instant.
        QTest::newRow("range only") << false << QString() << QStringList{u"end-1"_s, u"cloud"_s, u"other"_s, u"alarm"_s, u"start+1"_s};
        // Both ends of the range are exclusive: the rows exactly on kStart and kEnd are in no
        // expected list.
        QTest::newRow("alarm only") << true << QString() << QStringList{u"alarm"_s};
        // The cloud row has serial AB12 too, yet it is absent here: a serial search keeps only
        // rows with local data.
        QTest::newRow("prefix in any case") << false << u"ab"_s << QStringList{u"end-1"_s, u"alarm"_s, u"start+1"_s};
        // AB12 and XY12 both contain 12, but neither begins with it.
        QTest::newRow("text later in the serial") << false << u"12"_s << QStringList{};
        QTest::newRow("a blank is a search text") << false << u" "_s << QStringList{};
        // Both conditions must hold on one row: XY12 is not in alarm, and the row in alarm is
        // ab99.
        QTest::newRow("alarm and serial") << true << u"XY"_s << QStringList{};
    }

    void criteria()
    {
        QFETCH(bool, alarmOnly);
        QFETCH(QString, serial);
        QFETCH(QStringList, expected);
        // Listed oldest first, the reverse of the expected order, so a filter that did not sort
        // would fail.
        const QList<HistoryRow> rows = {
            row(u"start"_s, kStart),
            row(u"start+1"_s, kStart.addSecs(1)),
            row(u"alarm"_s, kStart.addDays(2), u"ab99"_s, 1),
            row(u"other"_s, kStart.addDays(3), u"XY12"_s),
            row(u"cloud"_s, kStart.addDays(4), u"AB12"_s, 0, false),
            row(u"end-1"_s, kEnd.addSecs(-1)),
            row(u"end"_s, kEnd),
        };
        HistoryCriteria c{kStart, kEnd, alarmOnly, serial};
        QCOMPARE(ids(HistoryFilter::apply(rows, c)), expected);
    }

    void newestFirstKeepingTies()
    {
        const QDateTime t = kStart.addDays(1);
        // a and c share one time and b is five seconds later, so b leads and a stays before c as
        // in the input.
        const QList<HistoryRow> rows = {row(u"a"_s, t), row(u"b"_s, t.addSecs(5)), row(u"c"_s, t)};
        QCOMPARE(ids(HistoryFilter::apply(rows, {kStart, kEnd, false, {}})), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    }

    // Typing runs the filter once, 0.8 s after the last keystroke.
    void searchIsDebounced()
    {
        FakeScheduler clock;
        // The panel holds a pointer to the clock, so the clock is declared first and destroyed
        // last.
        QVHistoryRightViewController panel(nullptr, &clock);
        int runs = 0;
        panel.changCallback = [&] { ++runs; };
        // Edits fall at 0, 500, 1000 and 1500 ms and the loop ends at 2000. Each edit restarts the
        // wait, so the run is due at 1500 + 800 = 2300, which the steps of 299 and 1 reach
        // exactly.
        for (int i = 0; i < 4; ++i) {
            panel.textDidEdit();
            clock.advance(500);
        }
        QCOMPARE(runs, 0);
        clock.advance(299);
        QCOMPARE(runs, 0);
        clock.advance(1);
        QCOMPARE(runs, 1);
        clock.advance(5000);
        QCOMPARE(runs, 1);
    }

    void popUpSetsTheRangeAndFilters()
    {
        FakeScheduler clock;
        QVHistoryRightViewController panel(nullptr, &clock);
        int runs = 0;
        panel.changCallback = [&] { ++runs; };
        const QDateTime now(QDate(2024, 5, 31), QTime(10, 30, 15));
        panel.timeSelectPopup()->setCurrentIndex(1);
        panel.timeSelectChange(now);
        QCOMPARE(runs, 1);
        QCOMPARE(panel.endTime()->dateTime(), now);
        // 31 May has no matching day in February, so the expected start comes from dateByAdd, not
        // from a written date.
        QCOMPARE(panel.startTime()->dateTime(), dateByAdd(now, -3, DateUnitMonth));

        // A full reload resets the range, the pop-up and the alarm box without a filter run,
        // and keeps the search text.
        panel.checkBox1()->setChecked(true);
        panel.snSearchTF()->setText(u"AB"_s);
        // Drops any run caused by the setup above, leaving only what resetRange does to be
        // counted.
        runs = 0;
        panel.resetRange(now);
        QCOMPARE(runs, 0);
        QCOMPARE(panel.timeSelectPopup()->currentIndex(), 0);
        QVERIFY(!panel.criteria().alarmOnly);
        QCOMPARE(panel.criteria().serialPrefix, u"AB"_s);
        QCOMPARE(panel.criteria().start, dateByAdd(now, -1, DateUnitMonth));
    }
};

CORVANE_TEST_MAIN(TestHistoryFilter)
#include "tst_historyfilter.moc"
