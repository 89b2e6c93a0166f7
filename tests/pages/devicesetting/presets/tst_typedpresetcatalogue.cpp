/*
 * Checks how the preset catalogue is decoded from JSON and property lists, encoded again, and
 * stored as a user's copy. The data nests as categories, sub-categories, goods and parameter sets,
 * and the tests fix what each level tolerates: a category needs its list, a sub-category its
 * goods, a parameter set its five whole numbers, while a goods entry always decodes. An invalid
 * element is dropped from its parent's list with a warning that gives its position. The later
 * tests load whole catalogues, first built in memory, then from the user's path, then from the
 * application's resources.
 */
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "pages/devicesetting/presets/typed/TypedPresetJson.h"

#include "foundation/archive/PropertyListResource.h"
#include "support/SuiteMain.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Parses a fixture and aborts the whole run if it is malformed, so that a typing error in a test
// cannot pass for input the decoder rejected. A JSON document's root is an array or an object, so
// two cases suffice.
QJsonValue json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// A valid parameter set with all nine keys. Tests replace or remove single keys, so a rejection
// can only come from the key they touched; it is also spliced into a larger text for the round
// trip.
const char kFullSet[] = R"({"alarmDelay":10,"interval":5,"lowerLimit":2,"upperLimit":8,"startDelay":0,
                            "alarmType":"单次报警","standardName":"S","standardNo":"N-1","useType":"Storage"})";

} // namespace

class TestTypedPresetCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Test mode moves the QStandardPaths locations to separate test directories, which keeps the
    // user copy written below away from a real user's files. It has to be on before the first path
    // is asked for.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void categoryFieldsFallBack_data();
    void categoryFieldsFallBack();
    void parameterSetValidity_data();
    void parameterSetValidity();
    void parameterSetTextsFallBack();
    void goodsDataIsOptional();
    void invalidElementsAreSkippedNotTheirParents();
    void encodesUnderItsDecodingKeys();
    void catalogueFromPropertyList();
    void userCopyIsWrittenAndPreferred();
    void shippedCatalogueDecodesWhole();
};

// Only the category list decides validity. A missing or mistyped name becomes an empty string and
// an unusable Id becomes 0, so the text "3" and the fraction 2.5 both give 0 without an error. In
// the invalid rows the last two columns are placeholders.
void TestTypedPresetCatalogue::categoryFieldsFallBack_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("id");

    QTest::newRow("name, Id, empty list") << R"({"name":"Food","Id":3,"category":[]})"_ba << true << u"Food"_s << qint64(3);
    QTest::newRow("lower-case id ignored") << R"({"id":7,"category":[]})"_ba << true << QString() << qint64(0);
    QTest::newRow("Id as text") << R"({"Id":"3","category":[]})"_ba << true << QString() << qint64(0);
    QTest::newRow("Id fractional") << R"({"Id":2.5,"category":[]})"_ba << true << QString() << qint64(0);
    QTest::newRow("name as number") << R"({"name":5,"Id":-4,"category":[]})"_ba << true << QString() << qint64(-4);
    QTest::newRow("no category") << R"({"name":"Food","Id":3})"_ba << false << QString() << qint64(0);
    QTest::newRow("category not an array") << R"({"category":{"a":1}})"_ba << false << QString() << qint64(0);
    QTest::newRow("not an object") << R"([1,2])"_ba << false << QString() << qint64(0);
}

void TestTypedPresetCatalogue::categoryFieldsFallBack()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(qint64, id);

    QString why;
    const std::optional<LeftItem> item = decodeLeftItem(json(input.constData()), &why);
    // A rejected input must also give a reason; the remaining columns are not compared then.
    QCOMPARE(item.has_value(), valid);
    if (!valid) {
        QVERIFY(!why.isEmpty());
        return;
    }
    // Compared with a present optional: a text missing from the input decodes to an empty string,
    // not to an absent value.
    QCOMPARE(item->name, std::optional(name));
    QCOMPARE(item->Id, id);
    QCOMPARE(item->category, std::optional(QList<ItemCategory>{}));
    QCOMPARE(item->icon, std::optional(QString()));
    QCOMPARE(item->image, std::optional(QString()));
}

// Each row changes one key of kFullSet. Unlike a category's Id, these numbers have no fallback: a
// fraction, text, boolean or null rejects the whole set. 1e19 is whole but lies above the 64-bit
// maximum of about 9.22e18.
void TestTypedPresetCatalogue::parameterSetValidity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("whole number") << u"interval"_s << QJsonValue(90) << true;
    QTest::newRow("negative") << u"lowerLimit"_s << QJsonValue(-18) << true;
    QTest::newRow("whole real") << u"upperLimit"_s << QJsonValue(8.0) << true;
    QTest::newRow("fraction") << u"interval"_s << QJsonValue(30.5) << false;
    QTest::newRow("digits as text") << u"startDelay"_s << QJsonValue(u"30"_s) << false;
    QTest::newRow("boolean") << u"alarmDelay"_s << QJsonValue(true) << false;
    QTest::newRow("null") << u"upperLimit"_s << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("missing") << u"startDelay"_s << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("beyond 64 bits") << u"interval"_s << QJsonValue(1e19) << false;
}

void TestTypedPresetCatalogue::parameterSetValidity()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, valid);

    QJsonObject o = json(kFullSet).toObject();
    // An undefined value stands for a missing key.
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    QString why;
    const auto m = decodeItemCategoryGoodDetailModel(o, &why);
    QCOMPARE(m.has_value(), valid);
    // Reading the value back from the encoded object under the same key lets one line serve every
    // field: 90 put in under interval must come out under interval.
    if (valid)
        QCOMPARE(encodeJson(*m).value(key).toInteger(), value.toInteger());
    else
        QVERIFY2(why.contains(key), qPrintable(why));
}

void TestTypedPresetCatalogue::parameterSetTextsFallBack()
{
    const auto bare = decodeItemCategoryGoodDetailModel(
        json(R"({"alarmDelay":1,"interval":2,"lowerLimit":3,"upperLimit":4,"startDelay":5})"));
    // Without its texts a set is still valid. Three of them fall back to an empty string, but
    // useType falls back to the word "error".
    QVERIFY(bare);
    QCOMPARE(bare->alarmType, std::optional(QString()));
    QCOMPARE(bare->standardName, std::optional(QString()));
    QCOMPARE(bare->standardNo, std::optional(QString()));
    QCOMPARE(bare->useType, std::optional(u"error"_s));
    // Five different numbers make swapped fields visible. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    QCOMPARE((std::array{bare->alarmDelay, bare->interval, bare->lowerLimit, bare->upperLimit, bare->startDelay}),
             (std::array<qint64, 5>{1, 2, 3, 4, 5}));

    // A text of the wrong type or null falls back just like a missing one, and the neighbouring
    // standardNo keeps its value.
    QJsonObject o = json(kFullSet).toObject();
    o.insert(u"alarmType"_s, 3);
    o.insert(u"useType"_s, QJsonValue::Null);
    const auto mistyped = decodeItemCategoryGoodDetailModel(o);
    QVERIFY(mistyped);
    QCOMPARE(mistyped->alarmType, std::optional(QString()));
    QCOMPARE(mistyped->useType, std::optional(u"error"_s));
    QCOMPARE(mistyped->standardNo, std::optional(u"N-1"_s));
}

// Decoding goods returns a plain value, so it has no way to fail. A data entry that is missing or
// not an array is left absent rather than empty, and an absent list is not written out.
void TestTypedPresetCatalogue::goodsDataIsOptional()
{
    const ItemCategoryGoods noData = decodeItemCategoryGoods(json(R"({"name":"Milk"})"));
    QCOMPARE(noData.name, std::optional(u"Milk"_s));
    QVERIFY(!noData.data);
    QVERIFY(!encodeJson(noData).contains(u"data"_s));

    const ItemCategoryGoods wrongData = decodeItemCategoryGoods(json(R"({"data":"none"})"));
    QVERIFY(!wrongData.data);
    QCOMPARE(wrongData.name, std::optional(QString()));
}

void TestTypedPresetCatalogue::invalidElementsAreSkippedNotTheirParents()
{
    // One bad parameter set, one sub-category without goods, one goods that is not an object:
    // each costs only itself, and the log says which and why.
    const QByteArray text = R"({"name":"Cold","Id":1,"category":[
        {"name":"Broken","Id":1},
        {"name":"Vaccines","Id":2,"goods":[
            "junk",
            {"name":"Vials","data":[
                {"useType":"Bad","interval":2.5,"alarmDelay":0,"lowerLimit":2,"upperLimit":8,"startDelay":0},
                {"useType":"Good","interval":5,"alarmDelay":0,"lowerLimit":2,"upperLimit":8,"startDelay":0}]}]}]})"_ba;
    // An expected message that never arrives fails the test, so these lines assert the log as well
    // as silence it; they must precede the decoding. Positions count from 0 in the input: Vaccines
    // is reported as sub-category 1 although it ends up first in the decoded list.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"category 1 / sub-category 0 skipped: .*goods"_s));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"sub-category 1 / goods 1 / parameter set 0 skipped: .*interval"_s));
    // The last argument names the category in the warnings; it is the leading part of the path
    // matched above.
    const auto item = decodeLeftItem(json(text.constData()), nullptr, u"category 1"_s);
    QVERIFY(item);
    QCOMPARE(item->category->size(), 1);
    const ItemCategory &vaccines = item->category->first();
    QCOMPARE(vaccines.name, std::optional(u"Vaccines"_s));
    // A goods entry that is not an object has no required part: it reads as an empty entry.
    QCOMPARE(vaccines.goods->size(), 2);
    // Entry 1 is Vials, since the junk entry keeps its place at 0. Of its two sets, the one with
    // interval 2.5 is gone.
    QCOMPARE(vaccines.goods->at(1).data->size(), 1);
    QCOMPARE(vaccines.goods->at(1).data->first().useType, std::optional(u"Good"_s));
}

void TestTypedPresetCatalogue::encodesUnderItsDecodingKeys()
{
    const auto item = decodeLeftItem(json(R"({"category":[]})"));
    QVERIFY(item);
    QCOMPARE(QJsonValue(encodeJson(*item)),
             json(R"({"name":"","Id":0,"category":[],"icon":"","image":""})"));

    // An item built in code has unset texts and lists, which are left out of the JSON; Id is a
    // plain number and is always written. The decoded item above had its gaps filled with empty
    // values, so there all five keys appear.
    LeftItem made;
    made.Id = 4;
    QCOMPARE(QJsonValue(encodeJson(made)), json(R"({"Id":4})"));

    const QByteArray full = R"({"name":"Pharma","Id":2,"icon":"i","image":"p","category":[{"name":"Vaccines","Id":5,
        "goods":[{"name":"Vials","data":[)"_ba + kFullSet + "]}]}]}";
    const QJsonValue input = json(full.constData());
    const auto decoded = decodeLeftItem(input);
    QVERIFY(decoded);
    // The round trip is checked both ways: JSON to types and back gives the same JSON, and
    // decoding that again gives equal types.
    QCOMPARE(QJsonValue(encodeJson(*decoded)), input);
    QCOMPARE(decodeLeftItem(encodeJson(*decoded)), decoded);
}

void TestTypedPresetCatalogue::catalogueFromPropertyList()
{
    // The root must be a list. An empty list is a valid catalogue with no categories, whereas a
    // dictionary or an invalid variant gives no catalogue at all.
    QVERIFY(!typedPresetCatalogueFromRoot(QVariantMap{}));
    QVERIFY(!typedPresetCatalogueFromRoot(QVariant()));
    QCOMPARE(typedPresetCatalogueFromRoot(QVariantList{})->size(), 0);

    // Plist reals that are whole count as whole numbers; dates are no JSON value at all.
    const QVariantMap set{{u"useType"_s, u"A"_s}, {u"interval"_s, 15.0}, {u"alarmDelay"_s, 0},
                          {u"lowerLimit"_s, -18}, {u"upperLimit"_s, -15}, {u"startDelay"_s, 0},
                          {u"standardNo"_s, QDateTime::currentDateTimeUtc()}};
    const QVariantMap goods{{u"name"_s, u"Fish"_s}, {u"data"_s, QVariantList{set}}};
    const QVariantMap sub{{u"name"_s, u"Frozen"_s}, {u"Id"_s, 1}, {u"goods"_s, QVariantList{goods}}};
    // Three entries of which one survives: the string at position 1 is no dictionary, and the
    // dictionary at position 2 has no category list.
    const QVariantList root{QVariantMap{{u"name"_s, u"Food"_s}, {u"Id"_s, 2}, {u"category"_s, QVariantList{sub}}},
                            u"not a dictionary"_s, QVariantMap{{u"name"_s, u"No list"_s}}};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"category 1 skipped: not a dictionary"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"category 2 skipped: .*category"_s));
    const auto catalogue = typedPresetCatalogueFromRoot(root);
    QVERIFY(catalogue);
    QCOMPARE(catalogue->size(), 1);
    const ItemCategoryGoodDetailModel &m = catalogue->first().category->first().goods->first().data->first();
    QCOMPARE(m.interval, 15);
    QCOMPARE(m.lowerLimit, -18);
    // The date given as standardNo is treated like a missing text.
    QCOMPARE(m.standardNo, std::optional(QString()));
}

void TestTypedPresetCatalogue::userCopyIsWrittenAndPreferred()
{
    // A copy left by an earlier run would be loaded instead of the installed catalogue and spoil
    // the reference value.
    QFile::remove(userPresetCataloguePath());
    const auto installed = loadTypedPresetCatalogue();
    QVERIFY(installed && !installed->isEmpty());

    // Edits go to a copy. QList detaches when it is modified, so installed keeps its values for
    // the comparisons below.
    QList<LeftItem> changed = *installed;
    // & and < have to be escaped in XML, so this name shows whether such characters survive
    // writing and reading.
    changed.first().name = u"Mine & <yours>"_s;
    changed.first().category->first().goods->first().data->first().interval = 7;
    QString error;
    QVERIFY2(writeTypedPresetCatalogue(changed, userPresetCataloguePath(), &error), qPrintable(error));
    // The installed catalogue is untouched; the picker reads the user's copy from now on.
    QCOMPARE(loadTypedPresetCatalogue(QString::fromLatin1(":/BarConfig.plist")), installed);
    QCOMPARE(loadTypedPresetCatalogue(), std::optional(changed));
    QVERIFY(readPropertyList(userPresetCataloguePath()));

    // A broken user copy does not cost the user the presets.
    QFile broken(userPresetCataloguePath());
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a plist");
    broken.close();
    // Both warnings are expected from the single load below: one about the unreadable file, one
    // about turning to the installed catalogue.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"is missing or not a property list"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unusable; the installed one is read instead"_s));
    QCOMPARE(loadTypedPresetCatalogue(), installed);
    // Removed again so that the broken copy does not reach a later test or run.
    QFile::remove(userPresetCataloguePath());

    QTemporaryDir dir;
    // A regular file where the path needs a directory makes creating file/sub impossible, whatever
    // the permissions. The error text must name the path.
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!writeTypedPresetCatalogue(changed, dir.filePath(u"file/sub/BarConfig.plist"_s), &error));
    QVERIFY2(error.contains(u"file/sub"_s), qPrintable(error));
}

void TestTypedPresetCatalogue::shippedCatalogueDecodesWhole()
{
    // Every entry of the shipped catalogue is valid: nothing may be skipped from it.
    const std::optional<QVariant> root = readPropertyList(u":/BarConfig.plist"_s);
    QVERIFY(root);
    const auto catalogue = typedPresetCatalogueFromRoot(*root);
    QVERIFY(catalogue);
    // The undecoded tree serves as the reference for the counts below. Because the decoder drops
    // invalid elements, equal sizes at each level mean that nothing was skipped.
    const QVariantList categories = root->toList();
    QCOMPARE(catalogue->size(), categories.size());
    // The sidebar's icons and the category pictures are among the application's images.
    for (const LeftItem &c : *catalogue) {
        // A category without an icon or picture fails as well: its empty name would be looked up
        // as ":/images/.png".
        for (const QString &image : {c.icon.value_or(QString()), c.image.value_or(QString())})
            QVERIFY2(QFile::exists(u":/images/%1.png"_s.arg(image)), qPrintable(image));
    }
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QVariantList subs = categories[c].toMap().value(u"category"_s).toList();
        // Sizes are compared before the inner loop indexes both trees; a mismatch ends the test at
        // this point, so at() stays within range.
        QCOMPARE(catalogue->at(c).category->size(), subs.size());
        for (qsizetype s = 0; s < subs.size(); ++s) {
            const QVariantList goods = subs[s].toMap().value(u"goods"_s).toList();
            QCOMPARE(catalogue->at(c).category->at(s).goods->size(), goods.size());
            for (qsizetype g = 0; g < goods.size(); ++g)
                QCOMPARE(catalogue->at(c).category->at(s).goods->at(g).data->size(),
                         goods[g].toMap().value(u"data"_s).toList().size());
        }
    }
}

CORVANE_TEST_GUILESS_MAIN(TestTypedPresetCatalogue)
#include "tst_typedpresetcatalogue.moc"
