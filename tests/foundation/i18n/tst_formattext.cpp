/*
 * Pins down how printf-style formats are filled from a list of variants, and that a format is
 * translated before it is filled. The rows of the data function go one by one through a single
 * comparison, so a new rule costs one row. The last test goes through the shared string manager
 * instead, swapping its table and language flag for one check and then putting both back.
 */
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/SuiteMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFormatText : public QObject
{
    Q_OBJECT

private slots:
    void fills_data();
    void fills();
    void translatesBeforeFilling();
};

void TestFormatText::fills_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    // The platform's conversions.
    QTest::newRow("%@ text") << u"%@读取数据"_s << QVariantList{u"KQ5"_s} << u"KQ5读取数据"_s;
    QTest::newRow("%d %ld") << u"%ld/%ld"_s << QVariantList{3, qint64(1200)} << u"3/1200"_s;
    // A point without digits means precision zero, so 42.6 comes out as 43. The "%" argument is
    // plain text and is not read as the start of another placeholder.
    QTest::newRow("%.f rounds") << u"%.f %@"_s << QVariantList{42.6, u"%"_s} << u"43 %"_s;
    // 25.25 is exact in binary and lies halfway between two results, so the tie goes to the even
    // digit: 25.2, not 25.3.
    QTest::newRow("%0.1f") << u"%0.1f"_s << QVariantList{25.25f} << u"25.2"_s;
    QTest::newRow("%0.1f negative") << u"%0.1f℃"_s << QVariantList{-3.04} << u"-3.0℃"_s;
    QTest::newRow("width and zeros") << u"[%5d][%-4d][%03d][%+d]"_s << QVariantList{42, 7, 5, 9} << u"[   42][7   ][005][+9]"_s;
    QTest::newRow("hex") << u"%02X %x %#x"_s << QVariantList{0x0A, 255, 16} << u"0A ff 0x10"_s;
    // The length decides where a negative number wraps: -1 becomes 2^32 - 1 for %u and 2^64 - 1
    // for %lu.
    QTest::newRow("unsigned of a negative") << u"%u %lu"_s << QVariantList{-1, -1} << u"4294967295 18446744073709551615"_s;
    QTest::newRow("percent sign") << u"100%% %d%%"_s << QVariantList{5} << u"100% 5%"_s;
    QTest::newRow("positional") << u"%2$@ – %1$@"_s << QVariantList{u"A"_s, u"B"_s} << u"B – A"_s;
    QTest::newRow("positional number") << u"%2$d/%1$d"_s << QVariantList{1, 2} << u"2/1"_s;
    QTest::newRow("%c") << u"%c%C"_s << QVariantList{65, 0x6E29} << u"A温"_s;
    QTest::newRow("%s precision") << u"%.2s"_s << QVariantList{u"abc"_s} << u"ab"_s;
    // A wide value keeps its 64 bits even without a length; cut to 32 bits it would print as
    // 705032704.
    QTest::newRow("64-bit value in %d") << u"%d"_s << QVariantList{qint64(5000000000)} << u"5000000000"_s;

    // A translation whose placeholders differ from the source.
    QTest::newRow("more placeholders than arguments") << u"%@ - %@ (%d)"_s << QVariantList{u"A"_s} << u"A -  ()"_s;
    QTest::newRow("fewer placeholders") << u"only %@"_s << QVariantList{u"A"_s, u"B"_s, 3} << u"only A"_s;
    QTest::newRow("position beyond the arguments") << u"%3$@|%1$@"_s << QVariantList{u"A"_s} << u"|A"_s;
    // Positions count from 1, so position 0 names no argument and the placeholder is copied as it
    // stands.
    QTest::newRow("position 0") << u"%0$@"_s << QVariantList{u"A"_s} << u"%0$@"_s;
    QTest::newRow("number conversion, text argument") << u"%d℃"_s << QVariantList{u"abc"_s} << u"abc℃"_s;
    QTest::newRow("number conversion, numeric text") << u"%0.1f"_s << QVariantList{u"25.26"_s} << u"25.3"_s;
    QTest::newRow("text conversion, number") << u"%@ %@"_s << QVariantList{7, 2.5} << u"7 2.5"_s;
    QTest::newRow("real into %d") << u"%d"_s << QVariantList{25.9} << u"25"_s;
    QTest::newRow("integer into %f") << u"%.2f"_s << QVariantList{3} << u"3.00"_s;
    QTest::newRow("unknown conversion") << u"%k %y %d"_s << QVariantList{1} << u"%k %y 1"_s;
    QTest::newRow("trailing percent") << u"50%"_s << QVariantList{} << u"50%"_s;
    QTest::newRow("dangling length") << u"%ll"_s << QVariantList{1} << u"%ll"_s;
    // The width is capped at 100000 characters, here 99999 spaces and the digit.
    QTest::newRow("huge width is bounded") << u"%99999999999d|"_s << QVariantList{1} << QString(100000 - 1, u' ') + u"1|"_s;
    QTest::newRow("null argument") << u"[%@]"_s << QVariantList{QVariant()} << u"[]"_s;
    QTest::newRow("not a number") << u"%.1f"_s << QVariantList{std::nan("")} << u"nan"_s;
    QTest::newRow("no placeholders") << u"保存成功"_s << QVariantList{1} << u"保存成功"_s;
}

void TestFormatText::fills()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(formatText(format, arguments), expected);
}

void TestFormatText::translatesBeforeFilling()
{
    LocalizedStringManager *manager = LocalizedStringManager::sharedInstance();
    // The manager is shared by the whole process, so its table and flag are kept here to be
    // restored after the first comparison.
    const auto strings = manager->strings();
    const bool zh = manager->languageZh();
    manager->setStrings(StringsTable{{u"%@读取数据"_s, u"%@ read data (%d)"_s}});
    manager->setLanguageZh(false);
    // The unfilled format is the lookup key. The translation has a %d more than the source; with
    // no second argument it is filled with nothing, which leaves "()".
    QCOMPARE(localizedFormat(u"%@读取数据"_s, {u"KQ5"_s}), u"KQ5 read data ()"_s);
    manager->setStrings(strings);
    manager->setLanguageZh(zh);
    QCOMPARE(localizedFormat(u"%@读取数据"_s, {u"KQ5"_s}), u"KQ5读取数据"_s);
}

CORVANE_TEST_GUILESS_MAIN(TestFormatText)
#include "tst_formattext.moc"
