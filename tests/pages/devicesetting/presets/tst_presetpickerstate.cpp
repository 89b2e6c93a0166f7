/*
 * Tests the picker's selection logic without any widgets. The state gets a catalogue through
 * parsePlist, orders it by identifier and selects the first category, sub-category, goods and
 * parameter set. It reports each step to a view, here a recorder that logs the calls as short
 * strings and keeps the texts of the parameter rows. The tests compare this log with the state's
 * own fields, so the order of the calls counts as well. Missing levels, equal identifiers, unit
 * conversion and the shipped catalogue are covered too.
 */
#include "pages/devicesetting/presets/picker/PresetPickerState.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "pages/devicesetting/presets/typed/TypedPresetJson.h"
#include "support/SuiteMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records what the selection asked of the views.
class RecordingPickerView : public PresetPickerView
{
public:
    void showCategoryImage(const QString &imageName) override { calls << u"image "_s + imageName; }
    void reloadSubCategories() override { calls << u"cells"_s; }
    void reloadGoodsBox(qsizetype row) override { calls << u"goods %1"_s.arg(row); }
    void reloadParameterSetBox(qsizetype row) override { calls << u"sets %1"_s.arg(row); }
    // Logged at each request. Building the rows just once is left to the real view, so the log can
    // show this call again for a later category.
    void buildSidebarOnce(const QList<LeftItem> &categories) override
    {
        QStringList names;
        for (const LeftItem &c : categories)
            names << c.name.value_or(QString());
        calls << u"sidebar "_s + names.join(u',');
    }
    void selectSidebarCategory(qsizetype index) override { calls << u"select %1"_s.arg(index); }
    // Rows stay out of the call log. They are kept by number, and a later call for the same row
    // replaces its texts.
    void showRow(int row, const PresetRowTexts &texts) override { rows[row] = texts; }

    // Holds the calls in order since the last clear; tests empty it to look at a single step.
    QStringList calls;
    QMap<int, PresetRowTexts> rows;
};

// Builds the JSON of one parameter set, with times in minutes and limits in degrees Celsius. Each
// arg call fills the lowest marker still left, so the calls must follow the order of the keys.
QString pickerSet(const char *use, int interval, int startDelay, int alarmDelay, int lower, int upper)
{
    return u"{\"useType\":\"%1\",\"interval\":%2,\"startDelay\":%3,\"alarmDelay\":%4,\"lowerLimit\":%5,\"upperLimit\":%6}"_s
        .arg(QString::fromUtf8(use))
        .arg(interval)
        .arg(startDelay)
        .arg(alarmDelay)
        .arg(lower)
        .arg(upper);
}

// Three categories, out of order by identifier; the middle one has two sub-categories, also
// out of order, the first of which has three goods (the third without parameter sets).
QList<LeftItem> pickerCatalogue()
{
    // This form of arg fills all its markers in one pass, so the inserted JSON is not searched for
    // markers again. G3 has no data key at all, which differs from an empty list.
    const QString s1 = u"{\"name\":\"S1\",\"Id\":1,\"goods\":["
                       "{\"name\":\"G1\",\"data\":[%1,%2,%3]},{\"name\":\"G2\",\"data\":[%4]},{\"name\":\"G3\"}]}"_s
                           .arg(pickerSet("A", 90, 0, 1439, -20, 8), pickerSet("B", 1440, 59, 0, 2, 8),
                                pickerSet("C", 5, 0, 0, -18, 37), pickerSet("D", 10, 61, 0, 0, 4));
    // C3 comes first in the text, and S2 stands before S1 inside C1, so a test passes only if both
    // levels are sorted. C2 has no image and an empty sub-category list.
    const QString text = u"["
                         "{\"name\":\"C3\",\"Id\":3,\"image\":\"pic3\",\"category\":[{\"name\":\"T\",\"Id\":1,\"goods\":[{\"name\":\"GT\",\"data\":[%1]}]}]},"
                         "{\"name\":\"C1\",\"Id\":1,\"image\":\"pic1\",\"category\":[{\"name\":\"S2\",\"Id\":2,\"goods\":[]},%2]},"
                         "{\"name\":\"C2\",\"Id\":2,\"category\":[]}]"_s
                             .arg(pickerSet("T", 30, 0, 0, 0, 10), s1);
    // Each decoded entry is dereferenced at once, so the JSON above has to stay decodable when it
    // is edited.
    QList<LeftItem> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array())
        out << *decodeLeftItem(v);
    return out;
}

} // namespace

class TestPresetPickerState : public QObject
{
    Q_OBJECT
private slots:
    // Moves the QStandardPaths locations to test folders before any other slot runs. This matters
    // because the last slot deletes the user's catalogue.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void unitFromTempUnit_data();
    void unitFromTempUnit();
    void firstSelectionIsLowestIdAtEveryLevel();
    void equalIdsKeepFileOrder();
    void timeRows_data();
    void timeRows();
    void limitTexts_data();
    void limitTexts();
    void laterCategoryKeepsSidebar();
    void reloadContentGoesBackToFirstEntries();
    void emptyAndMissingLevelsChangeNothingBelow();
    void nothingToReadLeavesPickerEmpty();
    void shippedCatalogueOpensOnItsFirstCategory();
};

void TestPresetPickerState::unitFromTempUnit_data()
{
    QTest::addColumn<std::optional<qint64>>("tempUnit");
    QTest::addColumn<bool>("fahrenheit");
    QTest::newRow("unset") << std::optional<qint64>() << false;
    QTest::newRow("0") << std::optional<qint64>(0) << false;
    QTest::newRow("1") << std::optional<qint64>(1) << true;
    // Any value other than 0 counts as Fahrenheit, not just 1, while an unset value means Celsius.
    QTest::newRow("-1") << std::optional<qint64>(-1) << true;
}

void TestPresetPickerState::unitFromTempUnit()
{
    QFETCH(std::optional<qint64>, tempUnit);
    QFETCH(bool, fahrenheit);
    PresetPickerState state;
    // The value is set first and then applied, which updates the flag and the unit sign together.
    state.setTempUnit(tempUnit);
    state.applyTempUnit();
    QCOMPARE(state.isFahrenheit, fahrenheit);
    QCOMPARE(state.unit, fahrenheit ? u"℉"_s : u"℃"_s);
}

void TestPresetPickerState::firstSelectionIsLowestIdAtEveryLevel()
{
    RecordingPickerView view;
    PresetPickerState state(&view);
    state.parsePlist(pickerCatalogue());

    QCOMPARE(state.datas.size(), 3);
    // C1 is second in the text but has the lowest identifier. The same holds for S1 inside it,
    // which is why G1 and its set A end up selected.
    QCOMPARE(state.datas[0].name, std::optional(u"C1"_s));
    QCOMPARE(state.datas[2].name, std::optional(u"C3"_s));
    QCOMPARE(state.selectItem->name, std::optional(u"C1"_s));
    QCOMPARE(state.categorys->first().name, std::optional(u"S1"_s));
    QCOMPARE(state.selectCty->name, std::optional(u"S1"_s));
    QCOMPARE(state.productDatas.size(), 3);
    QCOMPARE(state.selectGood->name, std::optional(u"G1"_s));
    QCOMPARE(state.wayDatas.size(), 3);
    QCOMPARE(state.selectMode->useType, std::optional(u"A"_s));
    // The goods and set boxes are filled twice: once while the category is selected, and again by
    // the refresh that follows the sidebar's selection.
    QCOMPARE(view.calls, (QStringList{u"image pic1"_s, u"goods 0"_s, u"sets 0"_s, u"cells"_s, u"sidebar C1,C2,C3"_s,
                                      u"select 0"_s, u"goods 0"_s, u"sets 0"_s}));
    // Set A records every 90 minutes, shown as 1 hour and 30 minutes.
    QCOMPARE(view.rows.value(1), (PresetRowTexts{u"记录间隔"_s, u"1"_s, u"30"_s, u"时"_s, u"分"_s}));
    QCOMPARE(view.rows.value(4), (PresetRowTexts{u"温度范围"_s, u"-20.0"_s, u"8.0"_s, u"至"_s, u"℃"_s}));
}

void TestPresetPickerState::equalIdsKeepFileOrder()
{
    QList<LeftItem> catalogue = pickerCatalogue();
    for (LeftItem &c : catalogue)
        c.Id = 0;
    // No view is attached here, so the state has to work without one. With equal identifiers the
    // sort must be stable: C3 stays ahead of C1, as in the text.
    PresetPickerState state;
    state.parsePlist(catalogue);
    QCOMPARE(state.datas[0].name, std::optional(u"C3"_s));
    QCOMPARE(state.datas[1].name, std::optional(u"C1"_s));
    QCOMPARE(state.selectItem->name, std::optional(u"C3"_s));
}

void TestPresetPickerState::timeRows_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<qint64>("rest");
    QTest::newRow("90") << qint64(90) << qint64(1) << qint64(30);
    QTest::newRow("1439") << qint64(1439) << qint64(23) << qint64(59);
    // A full day stays 24 hours and does not wrap to 0.
    QTest::newRow("1440") << qint64(1440) << qint64(24) << qint64(0);
    QTest::newRow("59") << qint64(59) << qint64(0) << qint64(59);
    QTest::newRow("0") << qint64(0) << qint64(0) << qint64(0);
    // Division and remainder both go toward zero, so the parts add up again: -1 * 60 - 1 = -61.
    QTest::newRow("-61 toward zero") << qint64(-61) << qint64(-1) << qint64(-1);
}

void TestPresetPickerState::timeRows()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, hours);
    QFETCH(qint64, rest);
    QCOMPARE(PresetPickerState::intToHourMin(minutes), std::make_pair(hours, rest));

    RecordingPickerView view;
    PresetPickerState state(&view);
    ItemCategoryGoodDetailModel m;
    m.startDelay = minutes;
    // The row is filled straight from the given set, so no catalogue has to be loaded. Row 2 is
    // the start delay, split by the same rule as above.
    state.reloadCtyView(m);
    QCOMPARE(view.rows.value(2),
             (PresetRowTexts{u"启动延时"_s, QString::number(hours), QString::number(rest), u"时"_s, u"分"_s}));
}

void TestPresetPickerState::limitTexts_data()
{
    QTest::addColumn<qint64>("celsius");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("text");
    // Whole degrees still get one decimal place.
    QTest::newRow("C -20") << qint64(-20) << false << u"-20.0"_s;
    QTest::newRow("C 8") << qint64(8) << false << u"8.0"_s;
    QTest::newRow("F -20") << qint64(-20) << true << u"-4.0"_s;
    QTest::newRow("F 8") << qint64(8) << true << u"46.4"_s;
    QTest::newRow("F 2") << qint64(2) << true << u"35.6"_s;
    // 37 * 1.8 + 32 is 98.6 on paper. The expected text keeps the rounding error of the double, so
    // rounding it for display would fail here.
    QTest::newRow("F 37 unrounded") << qint64(37) << true << u"98.60000000000001"_s;
    QTest::newRow("F -18 unrounded") << qint64(-18) << true << u"-0.3999999999999986"_s;
}

void TestPresetPickerState::limitTexts()
{
    QFETCH(qint64, celsius);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, text);
    QCOMPARE(PresetPickerState::limitText(celsius, fahrenheit), text);
}

void TestPresetPickerState::laterCategoryKeepsSidebar()
{
    RecordingPickerView view;
    PresetPickerState state(&view);
    state.setTempUnit(1);
    // The unit is applied before the catalogue is parsed, because parsing already writes the limit
    // texts.
    state.applyTempUnit();
    state.parsePlist(pickerCatalogue());
    view.calls.clear();
    // Index 2 counts in the sorted list, so this is C3, although it stands first in the text.
    state.selectCollectionIndexInit(2);
    // The sidebar is asked again but builds only once: the view keeps the user's rows.
    QCOMPARE(view.calls, (QStringList{u"image pic3"_s, u"goods 0"_s, u"sets 0"_s, u"cells"_s, u"sidebar C1,C2,C3"_s,
                                      u"select 2"_s, u"goods 0"_s, u"sets 0"_s}));
    QCOMPARE(state.selectMode->useType, std::optional(u"T"_s));
    // Set T runs from 0 to 10 degrees Celsius, which is 32 to 50 degrees Fahrenheit.
    QCOMPARE(view.rows.value(4), (PresetRowTexts{u"温度范围"_s, u"32.0"_s, u"50.0"_s, u"至"_s, u"℉"_s}));
}

void TestPresetPickerState::reloadContentGoesBackToFirstEntries()
{
    RecordingPickerView view;
    PresetPickerState state(&view);
    state.parsePlist(pickerCatalogue());
    // The two numbers are the row of the goods and the row of the parameter set: 1 and 0 give G2
    // with D, then 0 and 2 give G1 with C.
    state.reloadComBoxContent(*state.selectCty, 1, 0);
    QCOMPARE(state.selectMode->useType, std::optional(u"D"_s));
    state.reloadComBoxContent(*state.selectCty, 0, 2);
    QCOMPARE(state.selectMode->useType, std::optional(u"C"_s));
    state.reloadContent();
    QCOMPARE(state.selectGood->name, std::optional(u"G1"_s));
    QCOMPARE(state.selectMode->useType, std::optional(u"A"_s));
    // Set C has an interval of 5 minutes and would show 0 hours, so the 1 proves that the row was
    // written again for set A.
    QCOMPARE(view.rows.value(1).firstTx, u"1"_s);
}

void TestPresetPickerState::emptyAndMissingLevelsChangeNothingBelow()
{
    RecordingPickerView view;
    PresetPickerState state(&view);
    state.parsePlist(pickerCatalogue());
    // A copy, so the later calls work from S1 whatever the state has selected by then.
    const ItemCategory s1 = *state.selectCty;

    // A sub-category without goods: nothing changes.
    view.calls.clear();
    state.reloadComBoxContent(state.categorys->at(1), 0, 0);
    QVERIFY(view.calls.isEmpty());
    QCOMPARE(state.selectGood->name, std::optional(u"G1"_s));

    // Goods without parameter sets: the goods follow, the parameter sets stay.
    state.reloadComBoxContent(s1, 2, 0);
    QCOMPARE(state.selectGood->name, std::optional(u"G3"_s));
    // These are still the three sets of G1, and A stays selected although G3 is now the chosen
    // goods.
    QCOMPARE(state.wayDatas.size(), 3);
    QCOMPARE(state.selectMode->useType, std::optional(u"A"_s));
    QCOMPARE(view.calls, (QStringList{u"goods 2"_s}));

    // A category with an empty sub-category list empties the cells' list and keeps the rest;
    // the refresh after it works from the sub-category chosen before.
    view.calls.clear();
    state.selectCollectionIndexInit(1);
    QCOMPARE(state.selectItem->name, std::optional(u"C2"_s));
    QVERIFY(state.categorys->isEmpty());
    QCOMPARE(state.selectCty->name, std::optional(u"S1"_s));
    // C2 has no image, so an empty name is passed on. The cells and the sidebar are not asked
    // again, and the refresh goes back to G1 and set A of S1.
    QCOMPARE(view.calls, (QStringList{u"image "_s, u"select 1"_s, u"goods 0"_s, u"sets 0"_s}));

    // An index outside the catalogue is no selection at all.
    view.calls.clear();
    state.selectCollectionIndexInit(7);
    state.reloadComBoxContent(s1, 9, 0);
    // Both calls come from the refresh that ends selectCollectionIndexInit. Goods row 9 is out of
    // range and adds nothing.
    QCOMPARE(view.calls, (QStringList{u"goods 0"_s, u"sets 0"_s}));
}

void TestPresetPickerState::nothingToReadLeavesPickerEmpty()
{
    RecordingPickerView view;
    PresetPickerState state(&view);
    // No catalogue and an empty one are treated alike: nothing is selected and the view is not
    // called.
    state.parsePlist(std::nullopt);
    state.parsePlist(QList<LeftItem>{});
    QVERIFY(state.datas.isEmpty());
    QVERIFY(!state.selectItem && !state.selectMode);
    QVERIFY(view.calls.isEmpty());
    QVERIFY(view.rows.isEmpty());
}

void TestPresetPickerState::shippedCatalogueOpensOnItsFirstCategory()
{
    // With the user's copy gone, parsePlist without an argument has to read the shipped catalogue.
    // The file may be missing already, so the result is ignored.
    QFile::remove(userPresetCataloguePath());
    RecordingPickerView view;
    PresetPickerState state(&view);
    state.parsePlist();
    QVERIFY(!state.datas.isEmpty());
    // Starts at 1 to compare each category with the one before it. Equal identifiers are allowed.
    for (qsizetype i = 1; i < state.datas.size(); ++i)
        QVERIFY(state.datas[i - 1].Id <= state.datas[i].Id);
    QVERIFY(state.selectMode);
    QCOMPARE(view.rows.size(), 4);
    QVERIFY(view.calls.contains(u"select 0"_s));
}

// Views are replaced by the recorder, so the test runs without a GUI application.
CORVANE_TEST_GUILESS_MAIN(TestPresetPickerState)
#include "tst_presetpickerstate.moc"
