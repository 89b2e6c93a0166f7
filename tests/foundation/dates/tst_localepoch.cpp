#include "foundation/dates/LocalEpoch.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

class TestLocalEpoch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void agreesWithQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("New York") << QByteArrayLiteral("America/New_York");
        QTest::newRow("Berlin") << QByteArrayLiteral("Europe/Berlin");
        // Daylight saving of half an hour.
        QTest::newRow("Lord Howe") << QByteArrayLiteral("Australia/Lord_Howe");
        QTest::newRow("Shanghai") << QByteArrayLiteral("Asia/Shanghai");
        QTest::newRow("UTC") << QByteArrayLiteral("UTC");
    }

    // One converter over a year of dates, as an archive of a reading uses it: every instant
    // it gives is the one Qt gives, also for the hours that are skipped or come twice.
    void agreesWithQt()
    {
        QFETCH(QByteArray, zone);
        const ZoneScope inZone(zone);
        LocalEpoch converter;
        int checked = 0;
        const auto check = [&](const QDateTime &when) {
            const qint64 expected = when.toMSecsSinceEpoch();
            const qint64 got = converter.msecs(when);
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(when.toString(Qt::ISODateWithMs)).arg(got).arg(expected)));
            ++checked;
        };
        // Instants as a logger's records are made: local times that know which pass of a
        // repeated hour they are, with seconds and milliseconds.
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (qint64 at = start; at < start + 366LL * 86'400'000; at += 17 * 60'000 + 13'250) {
            check(QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime));
            if (QTest::currentTestFailed())
                return;
        }
        // Wall-clock times, also inside the skipped and the repeated hours.
        for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
            for (int minute = 0; minute < 24 * 60; minute += 10) {
                check(QDateTime(day, QTime(minute / 60, minute % 60, 30)));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Dates that are not local, and local dates outside the years it takes up itself.
        check(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC));
        check(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::OffsetFromUTC, 3600));
        check(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)));
        check(QDateTime(QDate(2040, 6, 1), QTime(12, 0)));
        QVERIFY(checked > 80'000);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestLocalEpoch)
#include "tst_localepoch.moc"
