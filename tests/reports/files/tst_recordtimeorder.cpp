/*
 * Feeds the record texts of one day to a RecordTimeOrder, one after another, and checks both where
 * each lands in UTC and which kind of clock the object settles on. Each data row gives the texts,
 * an optional logger interval, the expected UTC texts and the expected verdict. The verdict is
 * asked for only after all texts are placed, on the same object that placed them.
 */
#include "reports/files/RecordTimeOrder.h"
#include "support/SuiteMain.h"
#include "support/ZoneScope.h"

#include <QTest>

#include <optional>

// Which clock a data file's record texts run on, worked out from the texts themselves, in
// Berlin: summer time begins on 2024-03-31 at 01:00 UTC (02:00 local becomes 03:00) and ends
// on 2024-10-27 at 01:00 UTC (03:00 local becomes 02:00). The expected instants are written
// out in UTC by hand.
namespace {

// Starts from a fresh order in the caller's object, so that the caller can ask it for its verdict
// afterwards. Only hours and minutes are returned: 00:00 in Berlin's summer time comes back as
// 22:00, without showing that this is the day before.
QStringList placedInUtc(const QDate &day, const QStringList &texts, std::optional<qint64> interval,
                        RecordTimeOrder *order)
{
    *order = RecordTimeOrder(interval);
    QStringList placed;
    for (const QString &text : texts) {
        // The texts must go in file order: a repeated 02:00 has to give two different instants,
        // which the text alone cannot tell.
        const QDateTime at = order->place(day, QTime::fromString(text, QStringLiteral("HH:mm")));
        placed << at.toUTC().toString(QStringLiteral("HH:mm"));
    }
    return placed;
}

} // namespace

class tst_RecordTimeOrder : public QObject
{
    Q_OBJECT

private slots:
    void clockOfTheTexts_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<std::optional<qint64>>("interval");
        QTest::addColumn<bool>("localTime");
        QTest::addColumn<QStringList>("utc");
        const QDate spring(2024, 3, 31), autumn(2024, 10, 27);
        // A typed empty optional, because a test value must have exactly its column's type; a bare
        // std::nullopt would not match.
        const std::optional<qint64> none;
        // 01:40 to 03:00 is 80 minutes on the wall, the usual 20 plus the skipped 60, so 03:00 is
        // 01:00 UTC.
        QTest::newRow("local time jumping the skipped hour")
            << spring << QStringList{"01:20", "01:40", "03:00", "03:20"} << none << true
            << QStringList{"00:20", "00:40", "01:00", "01:20"};
        QTest::newRow("the jump right after the first record, by the logger's interval")
            << spring << QStringList{"01:40", "03:00", "03:20"} << std::optional<qint64>(1200) << true
            << QStringList{"00:40", "01:00", "01:20"};
        // With a single record before it, nothing shows that the 80 minutes are not an ordinary
        // step, so UTC+1 is kept and 03:00 is 02:00 UTC.
        QTest::newRow("the jump right after the first record, no interval known")
            << spring << QStringList{"01:40", "03:00", "03:20"} << none << false
            << QStringList{"00:40", "02:00", "02:20"};
        // Local time has no 02:00 to 02:59 on this night, so such texts can only come from a clock
        // that stayed at UTC+1.
        QTest::newRow("one clock through the skipped hour")
            << spring << QStringList{"01:40", "02:00", "02:20", "02:40", "03:00"} << std::optional<qint64>(1200)
            << false << QStringList{"00:40", "01:00", "01:20", "01:40", "02:00"};
        QTest::newRow("one clock starting in the skipped hour")
            << spring << QStringList{"02:30", "02:50", "03:10"} << std::optional<qint64>(1200) << false
            << QStringList{"01:30", "01:50", "02:10"};
        // The step is 120 minutes; without the skipped hour 60 remain, not the interval's 20, so
        // it counts as a pause.
        QTest::newRow("one clock pausing across the night")
            << spring << QStringList{"01:20", "01:40", "03:40"} << std::optional<qint64>(1200) << false
            << QStringList{"00:20", "00:40", "02:40"};
        // Going back from 02:40 to 02:00 marks the change from UTC+2 to UTC+1: 00:40 UTC is
        // followed by 01:00.
        QTest::newRow("local time repeating the autumn hour")
            << autumn << QStringList{"02:20", "02:40", "02:00", "02:20", "03:00"} << none << true
            << QStringList{"00:20", "00:40", "01:00", "01:20", "02:00"};
        // Local time would show 02:00 again after 02:40. Going straight on to 03:00 keeps UTC+2,
        // hence 01:00 UTC.
        QTest::newRow("one clock through the autumn night")
            << autumn << QStringList{"02:20", "02:40", "03:00", "03:20"} << none << false
            << QStringList{"00:20", "00:40", "01:00", "01:20"};
        // The spring jump after a step other than the logger's interval.
        QTest::newRow("local time jumping after a longer step")
            << spring << QStringList{"01:00", "01:50", "03:10", "03:30", "03:50", "04:10", "04:30"}
            << std::optional<qint64>(1200) << true << QStringList{"00:00", "00:50", "01:10", "01:30", "01:50", "02:10", "02:30"};
        QTest::newRow("one clock through the skipped hour after a longer step")
            << spring << QStringList{"01:00", "01:50", "02:10", "02:30", "02:50", "03:10"} << std::optional<qint64>(1200)
            << false << QStringList{"00:00", "00:50", "01:10", "01:30", "01:50", "02:10"};
        // At an interval of an hour or more the repeated hour's time does not go back: it
        // stands still, or advances by less than the interval.
        QTest::newRow("local time repeating 02:00 at an hourly interval")
            << autumn << QStringList{"00:00", "01:00", "02:00", "02:00", "03:00"} << std::optional<qint64>(3600) << true
            << QStringList{"22:00", "23:00", "00:00", "01:00", "02:00"};
        QTest::newRow("local time repeating 02:00 at an hourly interval, none known")
            << autumn << QStringList{"00:00", "01:00", "02:00", "02:00", "03:00"} << none << true
            << QStringList{"22:00", "23:00", "00:00", "01:00", "02:00"};
        QTest::newRow("one clock through the autumn night at an hourly interval")
            << autumn << QStringList{"01:00", "02:00", "03:00", "04:00"} << std::optional<qint64>(3600) << false
            << QStringList{"23:00", "00:00", "01:00", "02:00"};
        // 02:00 to 03:00 is one hour where two have passed, so 03:00 is already at UTC+1, 02:00
        // UTC.
        QTest::newRow("local time through the autumn night at a two-hour interval")
            << autumn << QStringList{"00:00", "02:00", "03:00", "05:00"} << std::optional<qint64>(7200) << true
            << QStringList{"22:00", "00:00", "02:00", "04:00"};
        QTest::newRow("one clock through the autumn night at a two-hour interval")
            << autumn << QStringList{"00:00", "02:00", "04:00", "06:00"} << std::optional<qint64>(7200) << false
            << QStringList{"22:00", "00:00", "02:00", "04:00"};
    }

    void clockOfTheTexts()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, texts);
        QFETCH(std::optional<qint64>, interval);
        QFETCH(bool, localTime);
        QFETCH(QStringList, utc);
        // Must be in place before any text is placed, since the expected instants hold for Berlin
        // only.
        const ZoneScope inBerlin("Europe/Berlin");
        RecordTimeOrder order;
        QCOMPARE(placedInUtc(day, texts, interval, &order), utc);
        QCOMPARE(order.followsLocalTime(), localTime);
        // A single clock is reported exactly when the texts do not follow local time.
        QCOMPARE(order.oneClock().has_value(), !localTime);
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_RecordTimeOrder)
#include "tst_recordtimeorder.moc"
