/*
 * Checks how dates are written, read, stepped and converted to epoch times, mostly against fixed
 * texts and instants. Table-driven tests take their rows from the function of the same name ending
 * in _data, and an invalid date in a row stands for input that must be refused. Two pieces of
 * state outlive a test, the stored dateFormat setting and the default locale, so both are reset
 * before each test function and each row. Tests that depend on a time zone hold a ZoneScope and
 * must create it before they build or convert a local time. The last tests compare the fast
 * converters with Qt and with the C library over many instants.
 */
#include "devices/DeviceLayer.h"
#include "foundation/dates/DateArithmetic.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/DateParsing.h"
#include "foundation/dates/LocalEpoch.h"
#include "foundation/dates/LocalOffsets.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The clock reading is taken in whatever zone is in force, so the same arguments name different
// instants inside and outside a ZoneScope.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

// Qt Test runs the private slots in the order declared and treats initTestCase, init and the _data
// slots specially, so a renamed test needs its _data partner renamed with it.
class TestDates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void cacheSharesFormattersPerPatternAndLocale();
    void cacheStillAnswersAfterEviction();
    void cacheUnderConcurrentRequests();
    void numericPatternsAreStrict_data();
    void numericPatternsAreStrict();
    void textFieldsFollowTheLocale();
    void styleFormatter();

    void displayForms();
    void userPatternChoice_data();
    void userPatternChoice();
    void machineFormsIgnoreTheUserLocale();

    void timeZoneString_data();
    void timeZoneString();
    void timeZoneStringRoundTripsThroughCsfDates_data();
    void timeZoneStringRoundTripsThroughCsfDates();

    void dateArithmetic_data();
    void dateArithmetic();
    void dayStepsKeepTheWallClockAcrossDst();

    void parsers_data();
    void parsers();
    void localReadingsInDstGapAndOverlap_data();
    void localReadingsInDstGapAndOverlap();
    void localReadingsRoundTripInThisZone();
    void localEpochAgreesWithQt_data();
    void localEpochAgreesWithQt();
    void localOffsetsAgreeWithTheCLibrary();
};

void TestDates::initTestCase()
{
    installDeviceLayerHooks();
    TestSupport::initTestApplication();
}

void TestDates::init()
{
    // Runs before each data row too. Without it a pattern stored by userPatternChoice, or the
    // Arabic default locale set by machineFormsIgnoreTheUserLocale, would change the texts the
    // following tests expect.
    QSettings().remove(QStringLiteral("dateFormat"));
    QLocale::setDefault(QLocale::c());
}

void TestDates::cacheSharesFormattersPerPatternAndLocale()
{
    QVDateFormatManager *m = QVDateFormatManager::sharedFactory();
    // The same locale given by name and as a QLocale must lead to one shared object, so a and b
    // are compared by address. The German request differs in locale alone and must get its own
    // object.
    const auto a = m->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"), QStringLiteral("en_US"));
    const auto b = m->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"), QLocale(QStringLiteral("en_US")));
    const auto c = m->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"), QStringLiteral("de_DE"));
    QVERIFY(a);
    QCOMPARE(a.get(), b.get());
    QVERIFY(a.get() != c.get());
    // Both parts of the key matter: a key without the locale would hand a German caller the
    // English formatter.
    QCOMPARE(QVDateFormatManager::patternKey(QStringLiteral("yyyyMMddHHmmss"), QLocale(QStringLiteral("en_US"))),
             QStringLiteral("yyyyMMddHHmmss|en_US"));
    // Date style, time style and locale name run together, with a bar only between the two styles:
    // 1 and 2 for en_US give d1|t2en_US.
    QCOMPARE(QVDateFormatManager::styleKey(1, 2, QLocale(QStringLiteral("en_US"))), QStringLiteral("d1|t2en_US"));
    QCOMPARE(a->stringFromDate(local(2024, 5, 11, 8, 30, 5)), QStringLiteral("20240511083005"));
    // The German formatter reads the text the English one has just written, since a pattern of
    // digits alone has nothing that depends on the language.
    QCOMPARE(c->dateFromString(QStringLiteral("20240511083005")), std::optional<QDateTime>(local(2024, 5, 11, 8, 30, 5)));
}

void TestDates::cacheStillAnswersAfterEviction()
{
    // A manager of its own keeps the count of cached patterns independent of what other tests
    // asked of the shared one.
    QVDateFormatManager manager;
    const auto first = manager.dateFormatterWithFormat(QStringLiteral("yyyy"), QLocale::c());
    // The quoted text makes sixteen different patterns, 'p0' yyyy to 'p15' yyyy, so each is a new
    // entry that can push out the plain yyyy asked for first.
    for (int i = 0; i < 16; ++i)
        manager.dateFormatterWithFormat(QStringLiteral("'p%1' yyyy").arg(i), QLocale::c());
    // Only the answer is checked, not the address: the cache may return the kept formatter or
    // build another.
    const auto again = manager.dateFormatterWithFormat(QStringLiteral("yyyy"), QLocale::c());
    QCOMPARE(again->stringFromDate(local(2024, 5, 11, 8, 30)), QStringLiteral("2024"));
    // The one handed out before stays usable even when the cache let it go.
    QCOMPARE(first->stringFromDate(local(2024, 5, 11, 8, 30)), QStringLiteral("2024"));
}

void TestDates::cacheUnderConcurrentRequests()
{
    // Declared before the threads because they use it by reference; it must outlive them.
    QVDateFormatManager manager;
    QList<QThread *> threads;
    // The workers only count mismatches, and the single comparison is made in the test's own
    // thread after they have ended.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([&manager, &wrong, t] {
            for (int i = 0; i < 500; ++i) {
                // The thread number shifts the sequence, so threads 0 to 3 start at patterns 0, 1,
                // 2 and 3 and then keep asking for patterns the others use. Twenty patterns over
                // 500 rounds mix repeated requests with new ones.
                const QString pattern = QStringLiteral("yyyy-MM-dd '%1'").arg((i + t) % 20);
                const auto f = manager.dateFormatterWithFormat(pattern, QLocale::c());
                // The pattern is checked as well as the text, to catch a formatter handed out
                // under another request's key. For number 7 the text must be 2024-05-11 7, as the
                // quotes are not written.
                if (f->pattern() != pattern
                    || f->stringFromDate(QDateTime(QDate(2024, 5, 11), QTime(1, 0))) != QStringLiteral("2024-05-11 %1").arg((i + t) % 20))
                    ++wrong;
            }
        }));
        threads.last()->start();
    }
    // Waiting comes before deleting, since a running QThread must not be destroyed, and all four
    // are finished before the counter is read.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    QCOMPARE(wrong.load(), 0);
}

void TestDates::numericPatternsAreStrict_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date
    const QDateTime none;
    const QString codec = QStringLiteral("yyyyMMddHHmmss");
    QTest::newRow("codec") << codec << "20240511083005" << local(2024, 5, 11, 8, 30, 5);
    QTest::newRow("codec, one digit short") << codec << "2024051108300" << none;
    QTest::newRow("codec, trailing text") << codec << "20240511083005x" << none;
    // The fields are all digits of the right width, yet 2024 has only 29 days in February. The
    // date must be refused, not rolled over into March.
    QTest::newRow("codec, 30 February") << codec << "20240230083005" << none;
    QTest::newRow("codec, hour 24") << codec << "20240511243005" << none;
    QTest::newRow("codec, sign in a field") << codec << "2024-5110830051" << none;
    // The year is 2024 in Arabic-Indic digits. They count as digits in Unicode, but a numeric
    // pattern accepts only 0 to 9.
    QTest::newRow("codec, other-script digits") << codec << QString::fromUtf8("٢٠٢٤0511083005") << none;
    // A pattern without time fields gives 00:00 local time.
    QTest::newRow("date only is midnight") << "dd/MM/yyyy" << "11/05/2024" << local(2024, 5, 11, 0, 0);
    // MM asks for exactly two digits, so a lone 5 does not match.
    QTest::newRow("single-digit month") << "yyyy-MM-dd" << "2024-5-11" << none;
    QTest::newRow("quoted literals") << "yyyy'年'MM'月'dd'日' HH:mm" << QString::fromUtf8("2024年05月11日 08:30")
                                     << local(2024, 5, 11, 8, 30);
    QTest::newRow("quoted literal missing") << "yyyy'年'MM'月'dd'日' HH:mm" << "20240511 08:30" << none;
    // Two quotes in a row stand for one literal quote, so yyyy''MM''dd matches 2024'05'11.
    QTest::newRow("escaped quote") << "yyyy''MM''dd" << "2024'05'11" << local(2024, 5, 11, 0, 0);
}

void TestDates::numericPatternsAreStrict()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // No locale is passed here.
    const auto f = QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(pattern);
    const auto parsed = f->dateFromString(text);
    // Compared before the value is touched, because an empty optional must not be dereferenced.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) {
        QCOMPARE(*parsed, expected);
        // A strict pattern has one spelling for a date, so writing the parsed date must give back
        // the very text that was read.
        QCOMPARE(f->stringFromDate(*parsed), text);
    }
}

void TestDates::textFieldsFollowTheLocale()
{
    QVDateFormatManager *m = QVDateFormatManager::sharedFactory();
    // An afternoon hour tells the 12-hour and 24-hour fields apart: 15:30 is 03:30 PM with hh and
    // a, but 15 with HH.
    const QDateTime when = local(2024, 5, 11, 15, 30);
    const auto en = m->dateFormatterWithFormat(QStringLiteral("dd MMM yyyy hh:mm a"), QStringLiteral("en_US"));
    const auto de = m->dateFormatterWithFormat(QStringLiteral("EEEE, d. MMMM yyyy"), QStringLiteral("de_DE"));
    QCOMPARE(en->stringFromDate(when), QStringLiteral("11 May 2024 03:30 PM"));
    QCOMPARE(en->dateFromString(QStringLiteral("11 May 2024 03:30 PM")), std::optional<QDateTime>(when));
    QCOMPARE(de->stringFromDate(when), QStringLiteral("Samstag, 11. Mai 2024"));
    // Letters in quotes are plain text. Unquoted, the a of at and the h after HH would be taken
    // for pattern fields.
    const auto quoted = m->dateFormatterWithFormat(QStringLiteral("yyyy'年'MM'月'dd'日' 'at' HH'h'"), QLocale::c());
    QCOMPARE(quoted->stringFromDate(when), QStringLiteral("2024年05月11日 at 15h"));
    QVERIFY(!en->dateFromString(QString()).has_value());
}

// The wording of a style comes from the locale's data, so the test looks for fragments, the year's
// last digits and the time, and does not pin the whole text.
void TestDates::styleFormatter()
{
    const auto f = QVDateFormatManager::sharedFactory()->dateFormatterWithDateStyle(1, 1, QStringLiteral("en_US"));
    const QString text = f->stringFromDate(local(2024, 5, 11, 8, 30));
    QVERIFY(text.contains(QStringLiteral("24")));
    QVERIFY(text.contains(QStringLiteral("8:30")));
    // Asks only that the formatter can read its own text, not which date comes out.
    QVERIFY(f->dateFromString(text).has_value());
}

void TestDates::displayForms()
{
    const QDateTime when = local(2024, 5, 11, 8, 30);
    QCOMPARE(format(when), QStringLiteral("2024-05-11 08:30:00"));
    // The zone argument is not expected to move the clock time: the text is the same 08:30:00 that
    // format gives without it.
    QCOMPARE(formatWithTimeZone(when, QTimeZone("Asia/Tokyo")), QStringLiteral("2024-05-11 08:30:00"));
    QCOMPARE(formatDate(when), QStringLiteral("2024-05-11"));
    QCOMPARE(formatTime(when), QStringLiteral("08:30:00"));
    QCOMPARE(formatyyyyMMdd_HH_mm_ss(when), QStringLiteral("2024.05.11 08:30:00"));
    QCOMPARE(formatGeneralData(when), QStringLiteral("2024-05-11T08:30:00"));
    QCOMPARE(formatDate(when, QStringLiteral("dd/MM/yyyy")), QStringLiteral("11/05/2024"));
    QCOMPARE(formatTime(when, QStringLiteral("hh:mm:ss a")), QStringLiteral("08:30:00 AM"));
    // An instant given in UTC is shown in the computer's zone.
    QCOMPARE(formatGeneralData(when.toUTC()), QStringLiteral("2024-05-11T08:30:00"));
    // An invalid date is shown as empty text.
    QCOMPARE(format(QDateTime()), QString());
}

void TestDates::userPatternChoice_data()
{
    QTest::addColumn<QVariant>("choice");
    QTest::addColumn<QString>("shown");
    // An invalid QVariant means that nothing is stored, which is not the same as storing an
    // unknown number.
    QTest::newRow("absent") << QVariant() << "2024-05-11 08:30:00";
    QTest::newRow("month first") << QVariant(2) << "05/11/2024 08:30:00";
    QTest::newRow("day first") << QVariant(3) << "11/05/2024 08:30:00";
    // Some QSettings formats, INI files among them, hand numbers back as text, so the text 1 must
    // select the same pattern as the number would.
    QTest::newRow("stored as text") << QVariant(QStringLiteral("1")) << "2024/05/11 08:30:00";
    // A choice the table lacks keeps the date in reports (the first pattern).
    QTest::newRow("unknown choice") << QVariant(99) << "2024-05-11 08:30:00";
}

void TestDates::userPatternChoice()
{
    QFETCH(QVariant, choice);
    QFETCH(QString, shown);
    // Without a choice nothing is written, and init has already removed the key, so the default
    // pattern is what gets tested.
    if (choice.isValid())
        QSettings().setValue(QStringLiteral("dateFormat"), choice);
    QCOMPARE(format(local(2024, 5, 11, 8, 30)), shown);
    // Every date part in the table is ten characters long, so the first ten characters of the full
    // text are what formatDate must show.
    QCOMPARE(formatDate(local(2024, 5, 11, 8, 30)), shown.left(10));
}

void TestDates::machineFormsIgnoreTheUserLocale()
{
    // Egyptian Arabic writes numbers with its own digits, so any form that followed the default
    // locale would show up here. The next init puts the C locale back.
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    const QDateTime when = local(2024, 5, 11, 8, 30);
    QCOMPARE(formatGeneralData(when), QStringLiteral("2024-05-11T08:30:00"));
    QCOMPARE(formatyyyyMMdd_HH_mm_ss(when), QStringLiteral("2024.05.11 08:30:00"));
    QCOMPARE(formatToGeneralDate(QStringLiteral("2024-05-11T08:30:00")), std::optional<QDateTime>(when));
    // No locale is passed, so this shows that the stored form keeps 0 to 9 even when the default
    // locale has other digits.
    const auto codec = QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(QStringLiteral("yyyyMMddHHmmss"));
    QCOMPARE(codec->stringFromDate(when), QStringLiteral("20240511083000"));
    QCOMPARE(format(when), QStringLiteral("2024-05-11 08:30:00"));
}

void TestDates::timeZoneString_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << utc(2024, 1, 15, 12, 0) << "UTC +08:00";
    // This row and the next share a zone but not a season: the offset must be the one in force on
    // the given date, not today's.
    QTest::newRow("New York winter") << QByteArray("America/New_York") << utc(2024, 1, 15, 12, 0) << "UTC -05:00";
    QTest::newRow("New York summer") << QByteArray("America/New_York") << utc(2024, 7, 15, 12, 0) << "UTC -04:00";
    QTest::newRow("Kolkata keeps minutes") << QByteArray("Asia/Kolkata") << utc(2024, 1, 15, 12, 0) << "UTC +05:30";
    // The sign belongs to the whole offset: -210 minutes are written as one minus, then 03 and 30.
    QTest::newRow("St John's keeps minutes") << QByteArray("America/St_Johns") << utc(2024, 1, 15, 12, 0) << "UTC -03:30";
    QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << utc(2024, 1, 15, 12, 0) << "UTC +05:45";
    // Zero takes a plus sign.
    QTest::newRow("UTC") << QByteArray("UTC") << utc(2024, 1, 15, 12, 0) << "UTC +00:00";
}

void TestDates::timeZoneString()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    // Has to stay alive until the string is made, as the offset is taken from the zone in force at
    // the call.
    const ZoneScope scope(zone);
    QCOMPARE(getTimeZoneString(date), text);
}

void TestDates::timeZoneStringRoundTripsThroughCsfDates_data()
{
    // Uses the same rows; the text column is filled but not fetched.
    timeZoneString_data();
}

// Data files store an audit entry's time as formatGeneralData plus getTimeZoneString; the
// reader strips "UTC " and ":" and parses the joined text. That must give the instant back.
void TestDates::timeZoneStringRoundTripsThroughCsfDates()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, date);
    const ZoneScope scope(zone);
    QString offset = getTimeZoneString(date);
    // Turns UTC +08:00 into +0800. For Shanghai, 12:00 UTC is written as 2024-01-15T20:00:00, and
    // the joined 2024-01-15T20:00:00+0800 must read back as 12:00 UTC.
    offset.remove(QStringLiteral("UTC ")).remove(u':');
    const auto back = formatCSFDate(formatGeneralData(date) + offset);
    QVERIFY(back.has_value());
    QCOMPARE(back->toUTC(), date);
}

void TestDates::dateArithmetic_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<quint64>("unit");
    QTest::addColumn<QDateTime>("expected");
    // The 31st is chosen for the month steps, because February and September have no such day and
    // the result must fall on their last one.
    const QDateTime base = local(2024, 3, 31, 8, 0);
    // Units are single bits: 4 years, 8 months, 16 days, 32 hours, 64 minutes, 128 seconds. Plain
    // numbers in the rows pin these values, so renumbering the constants makes the test fail.
    QTest::newRow("one minute in seconds") << base << qint64(60) << quint64(128) << local(2024, 3, 31, 8, 1);
    QTest::newRow("record interval") << base << qint64(600) << quint64(DateUnitSecond) << local(2024, 3, 31, 8, 10);
    QTest::newRow("minutes") << base << qint64(-5) << quint64(64) << local(2024, 3, 31, 7, 55);
    QTest::newRow("hours") << base << qint64(2) << quint64(32) << local(2024, 3, 31, 10, 0);
    QTest::newRow("month back clamps to leap day") << base << qint64(-1) << quint64(8) << local(2024, 2, 29, 8, 0);
    QTest::newRow("six months back") << base << qint64(-6) << quint64(8) << local(2023, 9, 30, 8, 0);
    QTest::newRow("days") << base << qint64(1) << quint64(16) << local(2024, 4, 1, 8, 0);
    // 2025 has no 29 February, so the step ends on the 28th.
    QTest::newRow("years from leap day") << local(2024, 2, 29, 8, 0) << qint64(1) << quint64(4) << local(2025, 2, 28, 8, 0);
    QTest::newRow("unknown unit") << base << qint64(5) << quint64(2) << base;
    // The combined value 24 equals no single unit, so the date comes back unchanged, as it does
    // for an unknown unit.
    QTest::newRow("two units at once are not one unit") << base << qint64(5) << quint64(8 | 16) << base;
}

void TestDates::dateArithmetic()
{
    QFETCH(QDateTime, date);
    QFETCH(qint64, value);
    QFETCH(quint64, unit);
    QFETCH(QDateTime, expected);
    QCOMPARE(dateByAdd(date, value, unit), expected);
}

void TestDates::dayStepsKeepTheWallClockAcrossDst()
{
    const ZoneScope scope("America/New_York");
    const QDateTime before = local(2024, 3, 9, 12, 0);
    const QDateTime next = dateByAdd(before, 1, DateUnitDay);
    QCOMPARE(next, local(2024, 3, 10, 12, 0));
    // Noon on 9 March is 17:00 UTC and noon on 10 March is 16:00 UTC, because the clock went
    // forward between them. A day step therefore covers 23 hours here.
    QCOMPARE(before.secsTo(next), qint64(23 * 3600));
    // Hours are elapsed time: two hours after 01:00 on the gap day is 04:00 local.
    QCOMPARE(dateByAdd(local(2024, 3, 10, 1, 0), 2, DateUnitHour).time(), QTime(4, 0));
    // 04:00 summer time is 08:00 UTC; two hours less is 06:00 UTC, which is 01:00 standard time.
    // The result is converted to local time before its clock is read.
    QCOMPARE(subtractHours(2, local(2024, 3, 10, 4, 0)).toLocalTime().time(), QTime(1, 0));
    QCOMPARE(subtractHours(1, 30, local(2024, 3, 10, 4, 0)).toLocalTime().time(), QTime(1, 30));
}

void TestDates::parsers_data()
{
    QTest::addColumn<int>("parser");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date
    // The order must match the case numbers in parsers, which cannot see this enum: 0 to 3 have
    // their own case and Type1Usa falls to the default.
    enum { General, Type1, Csf, GeneralUsa, Type1Usa };
    const QDateTime none;
    QTest::newRow("general") << int(General) << "2024-05-11T08:30:00" << local(2024, 5, 11, 8, 30);
    QTest::newRow("general, blank form") << int(General) << "2024-05-11 08:30:00" << none;
    QTest::newRow("general, trailing zone") << int(General) << "2024-05-11T08:30:00+0800" << none;
    QTest::newRow("general, empty") << int(General) << "" << none;
    QTest::newRow("general, bad month") << int(General) << "2024-13-11T08:30:00" << none;
    QTest::newRow("type 1") << int(Type1) << "2024-05-11 08:30:00" << local(2024, 5, 11, 8, 30);
    QTest::newRow("type 1, T form") << int(Type1) << "2024-05-11T08:30:00" << none;
    QTest::newRow("CSF +0800") << int(Csf) << "2024-05-11T08:30:00+0800" << utc(2024, 5, 11, 0, 30);
    // A negative offset is added to reach UTC: 08:30 at -03:30 is 12:00 UTC.
    QTest::newRow("CSF -0330") << int(Csf) << "2024-05-11T08:30:00-0330" << utc(2024, 5, 11, 12, 0);
    QTest::newRow("CSF +05:30") << int(Csf) << "2024-05-11T08:30:00+05:30" << utc(2024, 5, 11, 3, 0);
    QTest::newRow("CSF Z") << int(Csf) << "2024-05-11T08:30:00Z" << utc(2024, 5, 11, 8, 30);
    QTest::newRow("CSF without offset") << int(Csf) << "2024-05-11T08:30:00" << none;
    QTest::newRow("CSF offset out of range") << int(Csf) << "2024-05-11T08:30:00+2500" << none;
    // Stripping the prefix is the caller's task, as timeZoneStringRoundTripsThroughCsfDates does;
    // the parser refuses text that still has it.
    QTest::newRow("CSF with the UTC prefix left in") << int(Csf) << "2024-05-11T08:30:00UTC +0800" << none;
    QTest::newRow("CSF minutes out of range") << int(Csf) << "2024-05-11T08:30:00+0860" << none;
    QTest::newRow("CSF offset of other digits")
        << int(Csf) << QStringLiteral("2024-05-11T08:30:00+\u0660\u0668\u0660\u0660") << none;
    QTest::newRow("CSF offset cut short") << int(Csf) << "2024-05-11T08:30:00+08" << none;
    // A colon is accepted only between the hours and the minutes.
    QTest::newRow("CSF offset with a colon elsewhere") << int(Csf) << "2024-05-11T08:30:00+0:800" << none;
    QTest::newRow("CSF -00:00") << int(Csf) << "2024-05-11T08:30:00-00:00" << utc(2024, 5, 11, 8, 30);
    QTest::newRow("USA T form is UTC") << int(GeneralUsa) << "2024-05-11T08:30:00" << utc(2024, 5, 11, 8, 30);
    QTest::newRow("USA blank form is UTC") << int(Type1Usa) << "2024-05-11 08:30:00" << utc(2024, 5, 11, 8, 30);
    QTest::newRow("USA blank form, T text") << int(Type1Usa) << "2024-05-11T08:30:00" << none;
    // New York clocks skip 02:30 on this day. A parser that went through local time would shift
    // the result when the run's zone has this gap.
    QTest::newRow("USA in the local gap stays exact") << int(Type1Usa) << "2024-03-10 02:30:00" << utc(2024, 3, 10, 2, 30);
}

void TestDates::parsers()
{
    QFETCH(int, parser);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    std::optional<QDateTime> result;
    switch (parser) {
    case 0: result = formatToGeneralDate(text); break;
    case 1: result = formatType1ToGeneralDate(text); break;
    case 2: result = formatCSFDate(text); break;
    case 3: result = formatToGeneralDateUSA(text); break;
    default: result = formatType1ToGeneralDateUSA(text); break;
    }
    QCOMPARE(result.has_value(), expected.isValid());
    if (result) {
        // An optional can hold an invalid QDateTime, so having a value is not enough.
        QVERIFY(result->isValid());
        QCOMPARE(result->toUTC(), expected.toUTC());
    }
}

void TestDates::localReadingsInDstGapAndOverlap_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant");
    // The skipped reading is taken with the offset from before the change: 02:30 at -05:00 is
    // 07:30 UTC.
    QTest::newRow("New York gap") << QByteArray("America/New_York") << "2024-03-10T02:30:00" << utc(2024, 3, 10, 7, 30);
    // 01:30 comes twice, at 05:30 UTC in summer time and at 06:30 UTC in standard time; the
    // earlier one is expected.
    QTest::newRow("New York overlap takes the first") << QByteArray("America/New_York") << "2024-11-03T01:30:00"
                                                      << utc(2024, 11, 3, 5, 30);
    QTest::newRow("St John's gap") << QByteArray("America/St_Johns") << "2024-03-10T02:30:00" << utc(2024, 3, 10, 6, 0);
    QTest::newRow("Shanghai, no gap") << QByteArray("Asia/Shanghai") << "2024-03-10T02:30:00" << utc(2024, 3, 9, 18, 30);
}

// A logger's clock does not jump with daylight saving: its reading inside the gap must
// still give a date, not lose the record, and write back as it was read.
void TestDates::localReadingsInDstGapAndOverlap()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QDateTime, instant);
    const ZoneScope scope(zone);
    const auto parsed = formatToGeneralDate(text);
    QVERIFY(parsed.has_value());
    QVERIFY(parsed->isValid());
    QCOMPARE(parsed->toUTC(), instant);
    // Inside the gap New York clocks show this instant as 03:30, yet 02:30 must be written, so the
    // parsed date has to carry more than its instant.
    QCOMPARE(formatGeneralData(*parsed), text);
}

void TestDates::localReadingsRoundTripInThisZone()
{
    // Every quarter hour of a year with two daylight-saving changes in the zone this run uses
    // (of an hour, half an hour at Lord Howe, two hours at Troll): what is written is read back
    // as the same instant, except that within a period repeated when the zone's offset goes
    // back, the later instant reads back as the earlier one, off by that change.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVERIFY(zone.isValid());
    QDateTime t = utc(2024, 1, 1, 0, 0);
    const QDateTime end = utc(2025, 1, 1, 0, 0);
    int checked = 0;
    // The count goes up in the loop header, so a step left early by continue is still counted.
    for (; t < end; t = t.addSecs(900), ++checked) {
        const auto back = formatToGeneralDate(formatGeneralData(t));
        QVERIFY(back.has_value());
        // Positive when the text was read back as an earlier instant than the one written.
        const qint64 diff = back->secsTo(t);
        if (diff == 0)
            continue;
        // previousTransition looks strictly before its argument; the added second lets a change
        // that falls exactly on t be found.
        const QTimeZone::OffsetData change = zone.previousTransition(t.addSecs(1));
        QVERIFY2(change.atUtc.isValid(), qPrintable(formatGeneralData(t)));
        // In Berlin this is 7200 - 3600 = 3600. The change is at 01:00 UTC on 27 October, so 01:15
        // UTC is written as 02:15 and read back as 00:15 UTC: 3600 seconds early and 900 seconds
        // after the change, which is allowed.
        const qint64 wentBack = zone.offsetFromUtc(change.atUtc.addSecs(-1)) - change.offsetFromUtc;
        QVERIFY2(wentBack > 0 && diff == wentBack && change.atUtc.secsTo(t) < wentBack,
                 qPrintable(QStringLiteral("%1 reads back %2 s early").arg(formatGeneralData(t)).arg(diff)));
    }
    // 2024 is a leap year, with 96 quarter hours a day.
    QCOMPARE(checked, 366 * 96);
}

void TestDates::localEpochAgreesWithQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("Kolkata, no change") << QByteArray("Asia/Kolkata");
    QTest::newRow("UTC") << QByteArray("UTC");
    // A POSIX rule in place of a zone name, with summer time from the last Sunday in March to the
    // last Sunday in October.
    QTest::newRow("rule text") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
}

void TestDates::localEpochAgreesWithQt()
{
    // Every wall-clock time in quarter hours around the changes of 2026, in hours over
    // several years (in order and back and forth, as filtered lists jump), and far from
    // today: the converter answers exactly what Qt answers, skipped and repeated hours too.
    QFETCH(QByteArray, zone);
    const ZoneScope scope(zone);
    QList<QDateTime> dates;
    // April is there for Lord Howe, where summer time ends in that month; its missing 31st day is
    // skipped below.
    for (int month : {3, 4, 10}) {
        for (int day = 1; day <= 31; ++day) {
            const QDate date(2026, month, day);
            if (!date.isValid())
                continue;
            // Quarter 9 gives 02:15:07. The seven seconds make sure that seconds are not lost.
            for (int quarter = 0; quarter < 96; ++quarter)
                dates.append(QDateTime(date, QTime(quarter / 4, quarter % 4 * 15, 7), Qt::LocalTime));
        }
    }
    // The odd 17 seconds make the steps drift through the minutes instead of hitting the same
    // clock times each day.
    for (QDateTime t = local(2023, 1, 1, 0, 30); t.date().year() < 2028; t = t.addSecs(3 * 3600 + 17))
        dates.append(t);
    // The year changes at each step, so neighbouring entries lie far apart. Days stop at 28 to be
    // valid in every month.
    for (int i = 0; i < 200; ++i)
        dates.append(local(2020 + i % 9, 1 + i % 12, 1 + i % 28, i % 24, i % 60));
    dates.append(local(1900, 6, 1, 12, 0));
    dates.append(local(1969, 12, 31, 23, 59, 59));
    dates.append(local(2100, 7, 1, 12, 0));
    // The 250 milliseconds must appear in msecs and be left out of secs.
    dates.append(QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 250), Qt::LocalTime));
    // From here on the dates are not local: one in UTC, one with a fixed offset, and one invalid
    // date, for which the answers must still equal Qt's.
    dates.append(utc(2026, 3, 29, 1, 30));
    dates.append(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::OffsetFromUTC, 3600));
    dates.append(QDateTime());
    // One converter serves the whole list, so anything it keeps from one date is put to the test
    // by the next.
    LocalEpoch epoch;
    for (const QDateTime &date : std::as_const(dates)) {
        QVERIFY2(epoch.msecs(date) == date.toMSecsSinceEpoch() && epoch.secs(date) == date.toSecsSinceEpoch(),
                 qPrintable(date.toString(Qt::ISODateWithMs)));
    }
}

void TestDates::localOffsetsAgreeWithTheCLibrary()
{
    // Every zone of the zone database, and a rule text: the instants on either side of each
    // of its changes from 1990 to 2040 and a seeded spread of others, asked out of order as
    // a file's signatures come, and the wall-clock texts around each change read as a file's
    // signature times. The offsets taken once per stretch are the C library's every time.
    QList<QByteArray> zones = QTimeZone::availableTimeZoneIds();
    zones.append(QByteArray("CET-1CEST,M3.5.0,M10.5.0/3"));
    // A fixed seed gives the same instants and the same order on each run, so a failure can be
    // repeated.
    QRandomGenerator random(20260314);
    const QDateTime from = utc(1990, 1, 1, 0, 0);
    const QDateTime to = utc(2040, 1, 1, 0, 0);
    qsizetype asked = 0;
    for (const QByteArray &zone : std::as_const(zones)) {
        const ZoneScope scope(zone);
        QList<QDateTime> instants;
        for (const QTimeZone::OffsetData &change : QTimeZone(zone).transitions(from, to)) {
            // One second before the change, the change itself and the second after show an offset
            // switched too early or too late; the outer two lie about an hour away on either side.
            for (const qint64 step : {-3601, -1, 0, 1, 3600})
                instants.append(change.atUtc.addSecs(step));
        }
        // Drawn as whole minutes from 1990 up to 2040, to reach the long stretches between
        // changes.
        for (int i = 0; i < 40; ++i)
            instants.append(from.addSecs(qint64(random.bounded(quint32(from.secsTo(to) / 60))) * 60));
        std::shuffle(instants.begin(), instants.end(), random);
        // Made anew for each zone, since offsets gathered under one zone do not hold for another.
        LocalOffsets offsets;
        for (const QDateTime &instant : std::as_const(instants)) {
            ++asked;
            // Asked afresh for each instant, this is the reference for the value that offsets
            // gives.
            const int exact = LocalOffsets::exactAt(instant);
            if (offsets.at(instant) != exact)
                QFAIL(qPrintable(QStringLiteral("%1: %2 gives %3, the C library %4")
                                     .arg(QString::fromLatin1(zone), instant.toString(Qt::ISODate))
                                     .arg(offsets.at(instant))
                                     .arg(exact)));
            // Built from the reference offset, so the text is what a clock in the zone really
            // showed: repeated readings occur, skipped ones do not. Both forms of
            // formatToGeneralDate must then agree on it.
            const QString wall = instant.toOffsetFromUtc(exact).toString(u"yyyy-MM-ddTHH:mm:ss");
            if (formatToGeneralDate(wall, offsets) != formatToGeneralDate(wall))
                QFAIL(qPrintable(
                    QStringLiteral("%1: the text %2 reads otherwise").arg(QString::fromLatin1(zone), wall)));
        }
    }
    // With few zones or changes available the loops would pass having compared little, so a
    // minimum is required.
    QVERIFY(asked > 50000);
}

CORVANE_TEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
