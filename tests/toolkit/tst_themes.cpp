/*
 * Checks how colours are read from hex text, how the shared theme switches between its modes, and
 * how the shared font store falls back and caches. Colours are compared as text, which makes the
 * tables and failure messages readable. The theme and font objects are singletons that outlive a
 * test, so a test that changes one puts the old state back before it ends.
 */
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes the alpha with two decimals, which hides the small rounding a QColor adds when it stores
// a value such as 0.3.
QString rgba(const QColor &c)
{
    return u"%1,%2,%3,%4"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

} // namespace

class TestThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void colorFromHex_data();
    void colorFromHex();
    void themeColours_data();
    void themeColours();
    void changingModePostsOnce();
    void fontsFallBackToTheSystemFont_data();
    void fontsFallBackToTheSystemFont();
    void fontsAreLookedUpOnce();
};

// Each # is dropped wherever it stands, and six characters must then remain. These are read as
// three hex pairs; any other length gives a fully transparent black.
void TestThemes::colorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("expected");

    const QString blue = u"91,130,230,1.00"_s;
    const QString clear = u"0,0,0,0.00"_s;
    QTest::newRow("plain") << u"5B82E6"_s << 1.0 << blue;
    QTest::newRow("leading #") << u"#5B82E6"_s << 1.0 << blue;
    QTest::newRow("two #") << u"##5B82E6"_s << 1.0 << blue;
    QTest::newRow("# inside") << u"5B8#2E6"_s << 1.0 << blue;
    QTest::newRow("lower case") << u"5b82e6"_s << 1.0 << blue;
    QTest::newRow("alpha passed through") << u"1B1B2B"_s << 0.5 << u"27,27,43,0.50"_s;
    // The last pair "5G" is read up to the first character that is not a hex digit, which leaves
    // 5. The text is not rejected for it.
    QTest::newRow("pair stops at G") << u"12345G"_s << 1.0 << u"18,52,5,1.00"_s;
    // Six characters with the blanks counted, so the pairs are " 1", " 2" and " 3". A blank before
    // a digit is skipped within its pair.
    QTest::newRow("blanks before digits") << u" 1 2 3"_s << 1.0 << u"1,2,3,1.00"_s;
    // The requested alpha of 0.7 is not applied to the fallback colour, which stays at alpha 0.
    QTest::newRow("empty") << QString() << 0.7 << clear;
    QTest::newRow("three digits") << u"FFF"_s << 1.0 << clear;
    QTest::newRow("eight digits") << u"5B82E6FF"_s << 1.0 << clear;
    QTest::newRow("0x prefix") << u"0x5B82E6"_s << 1.0 << clear;
    // Blanks count towards the length and are not trimmed, so this has seven characters and fails.
    QTest::newRow("seven with a blank") << u" 5B82E6"_s << 1.0 << clear;
}

void TestThemes::colorFromHex()
{
    QFETCH(QString, text);
    QFETCH(double, alpha);
    QFETCH(QString, expected);
    QCOMPARE(rgba(colorWithStringForMac(text, alpha)), expected);
    // Leaving the alpha out has to mean 1.0, so the short call is comparable in the rows with that
    // alpha.
    if (alpha == 1.0)
        QCOMPARE(rgba(colorWithStringForMac(text)), expected);
}

void TestThemes::themeColours_data()
{
    QTest::addColumn<quint64>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // name, mode 0, mode 1
    const QList<std::array<QString, 3>> rows{
        {u"mainBackgroundColor"_s, u"234,235,238,1.00"_s, u"234,235,238,1.00"_s},
        {u"containerBackgroundColor"_s, u"240,241,245,1.00"_s, u"240,241,245,1.00"_s},
        {u"mainTextColor"_s, u"27,27,43,1.00"_s, u"27,27,43,1.00"_s},
        {u"blueBackgroundColor"_s, u"91,130,230,1.00"_s, u"91,130,230,1.00"_s},
        {u"lightTextColor"_s, u"19,22,27,1.00"_s, u"19,22,27,1.00"_s},
        {u"shadowColor"_s, u"0,0,0,1.00"_s, u"0,0,0,0.10"_s},
        {u"channelSelectedTitleColor"_s, u"20,138,255,1.00"_s, u"20,138,255,1.00"_s},
        {u"channelSelectedBackgroundColor"_s, u"231,243,255,1.00"_s, u"26,30,33,1.00"_s},
        {u"searchBackgroundColor"_s, u"239,239,239,1.00"_s, u"26,30,33,1.00"_s},
        {u"searchTextColor"_s, u"94,101,106,1.00"_s, u"255,255,255,0.50"_s},
        {u"scrollerColor"_s, u"170,170,170,0.50"_s, u"255,255,255,0.30"_s},
    };
    // Each entry becomes two test rows, one for each mode. Most colours are the same in both, and
    // listing them twice makes sure that a mode switch does not disturb them.
    for (const auto &row : rows) {
        QTest::addRow("%s mode 0", qPrintable(row[0])) << quint64(0) << row[0] << row[1];
        QTest::addRow("%s mode 1", qPrintable(row[0])) << quint64(1) << row[0] << row[2];
    }
}

void TestThemes::themeColours()
{
    QFETCH(quint64, mode);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    PZColorManager &theme = PZColorManager::sharedManager();
    theme.changeModeWithMode(mode);
    // Reads the colours while the requested mode is active. They are copies, so they keep their
    // values after the switch back below.
    const QHash<QString, QColor> colours{
        {u"mainBackgroundColor"_s, theme.mainBackgroundColor()},
        {u"containerBackgroundColor"_s, theme.containerBackgroundColor()},
        {u"mainTextColor"_s, theme.mainTextColor()},
        {u"blueBackgroundColor"_s, theme.blueBackgroundColor()},
        {u"lightTextColor"_s, theme.lightTextColor()},
        {u"shadowColor"_s, theme.shadowColor()},
        {u"channelSelectedTitleColor"_s, theme.channelSelectedTitleColor()},
        {u"channelSelectedBackgroundColor"_s, theme.channelSelectedBackgroundColor()},
        {u"searchBackgroundColor"_s, theme.searchBackgroundColor()},
        {u"searchTextColor"_s, theme.searchTextColor()},
        {u"scrollerColor"_s, theme.scrollerColor()},
    };
    // Restores mode 0 before the checks, because a failing check returns from the function at once
    // and would leave the shared theme in mode 1 for the following tests.
    theme.changeModeWithMode(0);
    // Catches a name in the data table that has no entry here, which would otherwise show up as a
    // puzzling default colour.
    QVERIFY(colours.contains(name));
    QCOMPARE(rgba(colours.value(name)), expected);
}

void TestThemes::changingModePostsOnce()
{
    PZColorManager &theme = PZColorManager::sharedManager();
    // The test counts the posts of a real change, so it has to start from the mode that the
    // earlier tests restore.
    QCOMPARE(theme.mode(), quint64(0));
    QObject receiver;
    int posted = 0;
    NotificationCenter::sharedInstance().observe(QString(NotificationName::ColorChange), &receiver,
                                                 [&](const Notification &n) {
                                                     // The notification carries no object and no data, so
                                                     // an observer has to fetch the new colours from the
                                                     // theme.
                                                     QVERIFY(!n.object.isValid());
                                                     QVERIFY(n.userInfo.isEmpty());
                                                     ++posted;
                                                 });
    bool blockCalled = false;
    theme.registerColorChangeWithBlock([&] { blockCalled = true; });
    theme.changeModeWithMode(1);
    // No event loop runs between the change and this check, so the observer has been called before
    // changeModeWithMode returned.
    QCOMPARE(posted, 1);
    QCOMPARE(theme.mode(), quint64(1));
    QVERIFY(!blockCalled); // kept for owners, never called by the theme
    theme.changeModeWithMode(0);
    // The registered block refers to a local variable of this test. Replacing it with an empty one
    // keeps the shared theme from holding that reference after the function returns.
    theme.registerColorChangeWithBlock({});
}

// The family column names the face that was asked for. It decides whether the row applies, because
// the fallback can be seen just where that face is not installed.
void TestThemes::fontsFallBackToTheSystemFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");

    QTest::newRow("YaHei bold 14") << u"Microsoft YaHei"_s << OMBFontManeger::sharedInstance().fontYaheiBold14() << 14
                                   << int(QFont::Bold);
    QTest::newRow("YaHei regular 14") << u"Microsoft YaHei"_s << OMBFontManeger::sharedInstance().fontYaheiRegular14()
                                      << 14 << int(QFont::Normal);
    // The medium face falls back to the regular weight, not to a medium one.
    QTest::newRow("PingFang medium 12") << u"PingFang SC"_s << pz_pingfangMediumFontWithSize(12) << 12
                                        << int(QFont::Normal);
    QTest::newRow("PingFang regular 9") << u"PingFang SC"_s << OMBFontManeger::sharedInstance().fontPingfangRegular9()
                                        << 9 << int(QFont::Normal);
    // No face is named here, so the row is not skipped. The weight 0.3 must come out as DemiBold.
    QTest::newRow("semibold title") << QString() << pz_systemFontOfSize(16, 0.3) << 16 << int(QFont::DemiBold);
}

void TestThemes::fontsFallBackToTheSystemFont()
{
    QFETCH(QString, family);
    QFETCH(QFont, font);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    if (!family.isEmpty() && QFontDatabase::families().contains(family))
        QSKIP("the named face is installed here");
    QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(int(font.weight()), weight);
}

// The first call may or may not search, depending on whether the font was used before. The counter
// is therefore read after it, and just the difference matters.
void TestThemes::fontsAreLookedUpOnce()
{
    OMBFontManeger &fonts = OMBFontManeger::sharedInstance();
    const QFont first = fonts.fontYaheiBold16();
    const int lookups = fonts.lookups();
    QCOMPARE(fonts.fontYaheiBold16(), first);
    QCOMPARE(fonts.lookups(), lookups);

    QFont replacement = first;
    replacement.setPixelSize(30);
    // A font set from outside replaces the stored one and is returned without a new search.
    fonts.setFontYaheiBold16(replacement);
    QCOMPARE(fonts.fontYaheiBold16().pixelSize(), 30);
    QCOMPARE(fonts.lookups(), lookups);
    // Puts the original font back, since the font store is shared by the whole test program.
    fonts.setFontYaheiBold16(first);
}

CORVANE_TEST_MAIN(TestThemes)
#include "tst_themes.moc"
