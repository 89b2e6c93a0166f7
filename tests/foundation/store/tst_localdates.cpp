#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreValue.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMsPerHour = 3600 * 1000;

// The system zone of this process for the life of the object (TZ, as the C library and Qt
// read it), then the one it had.
class SystemZone
{
public:
    explicit SystemZone(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~SystemZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_before;
};

// Instants around every change of the zone's offset from 2023 to 2025 (to the millisecond
// on both sides, then every 15 minutes for 3 hours either way), and a walk over those years
// in steps of 7 h 13 min, which meets every hour of the day and both sides of every change.
QList<qint64> instantsOf(const QTimeZone &zone)
{
    const qint64 from = QDateTime(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QList<qint64> instants;
    for (const QTimeZone::OffsetData &change :
         zone.transitions(QDateTime::fromMSecsSinceEpoch(from, QTimeZone::utc()),
                          QDateTime::fromMSecsSinceEpoch(to, QTimeZone::utc()))) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        for (const qint64 near : {-1000, -1, 0, 1, 1000})
            instants.append(at + near);
        for (qint64 step = -3 * kMsPerHour; step <= 3 * kMsPerHour; step += kMsPerHour / 4)
            instants.append(at + step);
    }
    for (qint64 at = from; at < to; at += 7 * kMsPerHour + 13 * 60 * 1000)
        instants.append(at);
    std::sort(instants.begin(), instants.end());
    return instants;
}

} // namespace

// Dates read from the store are made with the system zone looked up once per read: in every
// zone, across every change of offset, each is the plain conversion's date (the same instant,
// wall clock, offset, daylight-saving state and abbreviation, and the plain date itself once
// in local time), and none is left to the plain conversion where the two agree.
class TestLocalDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void sameAsThePlainConversion_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<bool>("changes");
        QTest::newRow("Europe/Berlin") << "Europe/Berlin"_ba << true;
        QTest::newRow("Europe/Dublin, winter time below summer time's offset") << "Europe/Dublin"_ba << true;
        QTest::newRow("America/St_Johns, half an hour off") << "America/St_Johns"_ba << true;
        QTest::newRow("Antarctica/Troll, a change of two hours") << "Antarctica/Troll"_ba << true;
        QTest::newRow("Australia/Lord_Howe, a change of half an hour") << "Australia/Lord_Howe"_ba << true;
        QTest::newRow("Asia/Kolkata, no change") << "Asia/Kolkata"_ba << false;
    }
    void sameAsThePlainConversion()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, changes);
        const SystemZone system(zone);
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        const QList<qint64> instants = instantsOf(QTimeZone(zone));
        QVERIFY(instants.size() > 3000);
        // In order, as a read in time order meets them, then against it, every stretch
        // found again from the other end.
        QList<qint64> walk = instants;
        walk.append(QList<qint64>(instants.crbegin(), instants.crend()));
        StoreValue::LocalDates dates;
        int inZone = 0;
        int offsets = 0;
        int lastOffset = 0;
        for (const qint64 at : std::as_const(walk)) {
            const QDateTime made = dates.at(at);
            const QDateTime plain = QDateTime::fromMSecsSinceEpoch(at);
            const auto where = [&] { return qPrintable(u"%1 at %2"_s.arg(QString::fromLatin1(zone)).arg(at)); };
            QVERIFY2(made.toMSecsSinceEpoch() == at, where());
            QVERIFY2(made.date() == plain.date() && made.time() == plain.time(), where());
            QVERIFY2(made.offsetFromUtc() == plain.offsetFromUtc(), where());
            QVERIFY2(made.isDaylightTime() == plain.isDaylightTime(), where());
            QVERIFY2(made.timeZoneAbbreviation() == plain.timeZoneAbbreviation(), where());
            const QDateTime local = made.toLocalTime();
            QVERIFY2(local.timeSpec() == Qt::LocalTime && local.date() == plain.date() && local.time() == plain.time()
                         && local == plain,
                     where());
            if (made.timeSpec() == Qt::TimeZone) {
                QVERIFY2(made.timeZone().id() == zone, where());
                ++inZone;
            } else {
                QVERIFY2(made.timeSpec() == Qt::LocalTime, where());
            }
            if (plain.offsetFromUtc() != lastOffset)
                ++offsets;
            lastOffset = plain.offsetFromUtc();
        }
        // The walk crossed changes of offset where the zone has them, and only the first
        // dates of the read were made the plain way.
        QVERIFY(changes ? offsets > 10 : offsets == 1);
        QCOMPARE(inZone, walk.size() - StoreValue::LocalDates::kPlainFirst);
    }

    // A zone Qt cannot name from its rule alone is read the plain way: the same dates.
    void zoneGivenAsARuleReadsTheSame()
    {
        const SystemZone system("XST-5:30XDT,M3.5.0/2,M10.5.0/3"_ba);
        StoreValue::LocalDates dates;
        const qint64 from = QDateTime(QDate(2024, 3, 30), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        for (qint64 at = from; at < from + 48 * kMsPerHour; at += kMsPerHour / 4) {
            const QDateTime made = dates.at(at);
            const QDateTime plain = QDateTime::fromMSecsSinceEpoch(at);
            QCOMPARE(made.toMSecsSinceEpoch(), at);
            QCOMPARE(made.date(), plain.date());
            QCOMPARE(made.time(), plain.time());
            QCOMPARE(made.offsetFromUtc(), plain.offsetFromUtc());
        }
    }

    // What a read of the store gives: the rows' dates as the plain conversion makes them,
    // across the night summer time ended, also the rows read after the first few.
    void storeReadsGiveThePlainDates()
    {
        const SystemZone system("Europe/Berlin"_ba);
        StoreTestProfile profile;
        const QDateTime first(QDate(2024, 10, 26), QTime(23, 0), QTimeZone::utc());
        QList<qint64> times;
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            for (int i = 0; i < 40; ++i) {
                UserLog entry;
                entry.loginid = u"run"_s;
                entry.createTime = first.addSecs(i * 600);
                times.append(entry.createTime->toMSecsSinceEpoch());
                if (!ctx.save(entry))
                    return false;
            }
            return true;
        }));
        const StoreFetch<QList<UserLog>> read =
            LocalStore::shared().findAll<UserLog>(u"loginid"_s, u"run"_s, u"createTime"_s, true);
        QVERIFY(read);
        QCOMPARE(read.value.size(), times.size());
        for (qsizetype i = 0; i < times.size(); ++i) {
            const QDateTime made = *read.value.at(i).createTime;
            const QDateTime plain = QDateTime::fromMSecsSinceEpoch(times.at(i));
            QCOMPARE(made.toMSecsSinceEpoch(), times.at(i));
            QCOMPARE(made.date(), plain.date());
            QCOMPARE(made.time(), plain.time());
            QCOMPARE(made.offsetFromUtc(), plain.offsetFromUtc());
            QCOMPARE(made.timeSpec(), i < StoreValue::LocalDates::kPlainFirst ? Qt::LocalTime : Qt::TimeZone);
        }
    }
};

CORVANE_TEST_MAIN(TestLocalDates)
#include "tst_localdates.moc"
