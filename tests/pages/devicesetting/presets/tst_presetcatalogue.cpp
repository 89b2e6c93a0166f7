/*
 * Checks how a variant tree becomes nested models of categories, sub-categories, goods and sets,
 * and which file the loader takes the tree from. Small trees are built from the bottom up with
 * set, goods and oneCategory, passed to presetCatalogueFromRoot and read back by position. The
 * last two tests use loadPresetCatalogue and real data: one inspects the shipped catalogue, the
 * other puts a changed copy at the user's path. That copy takes precedence over the installed one,
 * so it is removed before and after the checks.
 */
#include "pages/devicesetting/presets/PresetCatalogue.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "support/SuiteMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Use type and interval vary so that a test can recognise a set by them. The other values are
// fixed, and tests rely on them, such as the upper limit 8.
QVariantMap set(const QString &useType, qint64 interval)
{
    return {{u"useType"_s, useType}, {u"interval"_s, interval}, {u"startDelay"_s, 0}, {u"alarmDelay"_s, 10},
            {u"lowerLimit"_s, 2}, {u"upperLimit"_s, 8}, {u"alarmType"_s, u"单次报警"_s},
            {u"standardName"_s, u"S"_s}, {u"standardNo"_s, u"N-1"_s}};
}

// An invalid name leaves the key out altogether instead of storing an invalid value, so goods({},
// ...) stands for an entry without a name.
QVariantMap goods(const QVariant &name, const QVariantList &data)
{
    QVariantMap g{{u"data"_s, data}};
    if (name.isValid())
        g.insert(u"name"_s, name);
    return g;
}

// Passes the list on as given, which lets a test mix in an entry that is not a dictionary.
QVariant oneCategory(const QVariantList &goodsList)
{
    const QVariantMap sub{{u"name"_s, u"Sub"_s}, {u"Id"_s, 1}, {u"goods"_s, goodsList}};
    const QVariantMap cat{{u"name"_s, u"Cat"_s}, {u"Id"_s, 1}, {u"category"_s, QVariantList{sub}}};
    return QVariantList{cat};
}

} // namespace

class TestPresetCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void emptyOrUnusableRoots_data();
    void emptyOrUnusableRoots();
    void readsEveryLevelInFileOrder();
    void missingAndWrongKindsReadAsEmpty_data();
    void missingAndWrongKindsReadAsEmpty();
    void choiceCarriesCatalogueIndexPastDuplicatesAndGaps();
    void titleListsAreKeptOnceRead();
    void shippedCatalogueIsUsable();
    void readsTheUsersCopyFirst();
};

void TestPresetCatalogue::emptyOrUnusableRoots_data()
{
    QTest::addColumn<QVariant>("root");
    QTest::newRow("empty array") << QVariant(QVariantList{});
    QTest::newRow("dictionary root") << QVariant(QVariantMap{{u"name"_s, u"x"_s}});
    QTest::newRow("no root") << QVariant();
    QTest::newRow("only non-dictionaries") << QVariant(QVariantList{1, u"text"_s});
}

void TestPresetCatalogue::emptyOrUnusableRoots()
{
    QFETCH(QVariant, root);
    QVERIFY(presetCatalogueFromRoot(root).isEmpty());
}

void TestPresetCatalogue::readsEveryLevelInFileOrder()
{
    const auto list = presetCatalogueFromRoot(
        oneCategory({goods(u"G1"_s, {set(u"A"_s, 1), set(u"B"_s, 2), set(u"C"_s, 3)}), goods(u"G2"_s, {})}));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].categoryTitles(), QStringList{u"Sub"_s});
    // The file's "Id" is not the model's id.
    QVERIFY(!list[0].id.isValid());
    const QVSubCategoryModel &sub = list[0].category()[0];
    QCOMPARE(sub.goodsTitles(), (QStringList{u"G1"_s, u"G2"_s}));
    QCOMPARE(sub.goods()[0].usedTitle(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(sub.goods()[1].usedTitle().isEmpty());
    const QVItemModel &c = sub.goods()[0].data()[2];
    QCOMPARE(c.interval, 3);
    QCOMPARE(c.alarmDelay, 10);
    QCOMPARE(c.lowerLimit, 2);
    QCOMPARE(c.upperLimit, 8);
    QCOMPARE(c.alarmType, u"单次报警"_s);
    QCOMPARE(c.standardNo, u"N-1"_s);

    // A dictionary counts as a category even with no sub-categories, so one entry remains here.
    const auto noSubs = presetCatalogueFromRoot(QVariantList{QVariantMap{{u"name"_s, u"Empty"_s}, {u"category"_s, QVariantList{}}}});
    QCOMPARE(noSubs.size(), 1);
    QVERIFY(noSubs[0].categoryTitles().isEmpty());
}

void TestPresetCatalogue::missingAndWrongKindsReadAsEmpty_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QString>("useType");

    // An invalid value tells the test body to remove the key instead of replacing it.
    QTest::newRow("interval missing") << u"interval"_s << QVariant() << qint64(0) << u"A"_s;
    // A plain QVariant conversion would turn this text into 15 and the boolean below into 1;
    // expecting 0 shows that the stored kind decides.
    QTest::newRow("interval as text") << u"interval"_s << QVariant(u"15"_s) << qint64(0) << u"A"_s;
    QTest::newRow("interval as boolean") << u"interval"_s << QVariant(true) << qint64(0) << u"A"_s;
    QTest::newRow("interval fractional") << u"interval"_s << QVariant(15.9) << qint64(15) << u"A"_s;
    // Fractions are cut toward zero: 15.9 gives 15 and -1.5 gives -1, where rounding down would
    // give -2.
    QTest::newRow("interval negative fraction") << u"interval"_s << QVariant(-1.5) << qint64(-1) << u"A"_s;
    QTest::newRow("interval huge") << u"interval"_s << QVariant(1e300) << qint64(0) << u"A"_s;
    QTest::newRow("use type as number") << u"useType"_s << QVariant(7) << qint64(5) << QString();
    QTest::newRow("use type missing") << u"useType"_s << QVariant() << qint64(5) << QString();
}

void TestPresetCatalogue::missingAndWrongKindsReadAsEmpty()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(qint64, interval);
    QFETCH(QString, useType);

    // The untouched interval is 5, so a row that expects 0, 15 or -1 cannot pass by leaving the
    // set as it was.
    QVariantMap s = set(u"A"_s, 5);
    if (value.isValid())
        s.insert(key, value);
    else
        s.remove(key);
    const auto list = presetCatalogueFromRoot(oneCategory({goods(u"G"_s, {s})}));
    const QVItemModel &item = list[0].category()[0].goods()[0].data()[0];
    QCOMPARE(item.interval, interval);
    QCOMPARE(item.useType, useType);
    QCOMPARE(item.upperLimit, 8);
}

void TestPresetCatalogue::choiceCarriesCatalogueIndexPastDuplicatesAndGaps()
{
    // Goods 0 has no name, goods 1 and 2 share one; a non-dictionary sits between them.
    const auto list = presetCatalogueFromRoot(oneCategory(
        {goods({}, {set(u"A"_s, 1)}), goods(u"Twin"_s, {set(u"A"_s, 2), set(u"A"_s, 3)}), u"junk"_s,
         goods(u"Twin"_s, {set(u"B"_s, 4)})}));
    const QVSubCategoryModel &sub = list[0].category()[0];
    QCOMPARE(sub.goods().size(), 3);
    // The nameless goods adds no title, so title 0 belongs to goods 1 here. A title's position
    // cannot serve as a goods index.
    QCOMPARE(sub.goodsTitles(), (QStringList{u"Twin"_s, u"Twin"_s}));
    QCOMPARE(sub.goods()[1].data()[1].catalogueIndex, (PresetIndex{0, 0, 1, 1}));
    QCOMPARE(sub.goods()[1].data()[1].interval, 3);
    // Positions count the goods that were kept: this one is fourth in the array passed in but has
    // goods index 2.
    QCOMPARE(sub.goods()[2].data()[0].catalogueIndex, (PresetIndex{0, 0, 2, 0}));
    QCOMPARE(sub.goods()[2].data()[0].interval, 4);
}

void TestPresetCatalogue::titleListsAreKeptOnceRead()
{
    auto list = presetCatalogueFromRoot(oneCategory({goods(u"G1"_s, {set(u"A"_s, 1)})}));
    QVSubCategoryModel sub = list[0].category()[0];
    // This call has to come before setGoods, since the first read fixes the title list.
    QCOMPARE(sub.goodsTitles(), QStringList{u"G1"_s});
    QVGoodModel other;
    other.name = u"Other"_s;
    sub.setGoods({other});
    QCOMPARE(sub.goodsTitles(), QStringList{u"G1"_s});
}

void TestPresetCatalogue::shippedCatalogueIsUsable()
{
    const auto list = loadPresetCatalogue();
    QVERIFY(list.size() >= 2);
    for (const QVCategoryModel &c : list) {
        QVERIFY(!c.name.isEmpty());
        QCOMPARE(c.categoryTitles().size(), c.category().size());
        for (const QVSubCategoryModel &s : c.category()) {
            const QStringList goodsTitles = s.goodsTitles();
            QCOMPARE(goodsTitles.size(), s.goods().size());
            // A QSet drops repeated titles, so equal sizes prove that goods titles are unique
            // within a sub-category.
            QCOMPARE(QSet<QString>(goodsTitles.begin(), goodsTitles.end()).size(), s.goods().size());
            for (const QVGoodModel &g : s.goods()) {
                QVERIFY2(!g.data().isEmpty(), qPrintable(g.name));
                QCOMPARE(g.usedTitle().size(), g.data().size());
                for (const QVItemModel &m : g.data()) {
                    QVERIFY2(m.lowerLimit < m.upperLimit, qPrintable(g.name));
                    QVERIFY(m.interval > 0 && m.startDelay >= 0 && m.alarmDelay >= 0);
                    QVERIFY(!m.standardName.isEmpty() && !m.standardNo.isEmpty());
                }
            }
        }
    }
    QVERIFY(loadPresetCatalogue(u":/no-such-catalogue.plist"_s).isEmpty());
}

void TestPresetCatalogue::readsTheUsersCopyFirst()
{
    // Test mode redirects the writable standard locations to test folders. It has to be on before
    // the path is asked for, or the files below could be the real user's.
    QStandardPaths::setTestModeEnabled(true);
    const QString user = userPresetCataloguePath();
    // A copy left by an earlier run would be read as the user's and spoil the installed baseline
    // taken next.
    QFile::remove(user);
    const auto installed = loadPresetCatalogue();
    std::optional<QList<LeftItem>> changed = loadTypedPresetCatalogue();
    QVERIFY(changed && !changed->isEmpty());
    (*changed)[0].category->first().goods->first().data->first().interval = 7;
    QVERIFY(writeTypedPresetCatalogue(*changed, user));

    // Both pickers show the user's change; the installed catalogue stays as shipped.
    const auto own = loadPresetCatalogue();
    QCOMPARE(own[0].category()[0].goods()[0].data()[0].interval, 7);
    QCOMPARE(own[0].name, installed[0].name);
    // Naming the path bypasses the user's copy, so this reads the installed interval and not 7.
    QCOMPARE(loadPresetCatalogue(QString::fromLatin1(kPresetCataloguePath))[0].category()[0].goods()[0].data()[0].interval,
             installed[0].category()[0].goods()[0].data()[0].interval);

    QFile broken(user);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("[");
    broken.close();
    // The expected warning must be registered before the load that emits it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unusable; the installed one is read instead"_s));
    QCOMPARE(loadPresetCatalogue().size(), installed.size());
    QFile::remove(user);
}

CORVANE_TEST_GUILESS_MAIN(TestPresetCatalogue)
#include "tst_presetcatalogue.moc"
