/*
 * Tests helpers that read and change JSON values, variant containers and text without failing on
 * bad input. Reads answer with an optional, so a missing or unsuitable value can be told from a
 * real one, and the write cases compare the container before and after a refused change. The
 * table-driven cases take their rows from a _data slot, where an invalid QVariant stands for an
 * expected empty answer. JSON containers are covered first, then text, then the validity checks,
 * and last the same helper names on QVariantMap and QVariantList.
 */
#include "foundation/collections/TRWSafeJson.h"
#include "foundation/collections/TRWSafeString.h"
#include "foundation/collections/TRWSafeVariant.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

namespace {

// Text that does not parse gives an empty object without any error, so a typo in a literal shows
// up later as missing keys.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

} // namespace

// Qt Test runs a slot named X_data before X and then calls X once for each row, so the two names
// have to be changed together.
class TestTrwSafe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void objectAtIndex_data();
    void objectAtIndex();
    void numberAtIndexConvertsTextOnlyWhenAsked();
    void listChangesThatCannotBeDoneChangeNothing();
    void rangesOnLists();

    void keyValidity_data();
    void keyValidity();
    void typedReadsByKey_data();
    void typedReadsByKey();
    void jsonNullAnswersAsNothing();
    void followingKeys();
    void keyPaths_data();
    void keyPaths();
    void dictionaryWrites();

    void textTests_data();
    void textTests();
    void numberValue_data();
    void numberValue();
    void substring_data();
    void substring();
    void percentEncoding_data();
    void percentEncoding();
    void percentEncodingFailureIsNotSuccess();

    void validityChecks();
    void variantFamily();
};

void TestTrwSafe::objectAtIndex_data()
{
    QTest::addColumn<QJsonArray>("array");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("found");
    // The last element is a JSON null on purpose: index 2 must still count as found, because only
    // the position decides here.
    const QJsonArray three = jsonArray("[1, \"a\", null]");
    QTest::newRow("first") << three << qint64(0) << true;
    QTest::newRow("last") << three << qint64(2) << true;
    QTest::newRow("equal to count") << three << qint64(3) << false;
    QTest::newRow("negative") << three << qint64(-1) << false;
    // The conversion to qint64 turns this value into -1, so it takes the same path as the negative
    // row.
    QTest::newRow("largest unsigned as signed") << three << qint64(std::numeric_limits<quint64>::max()) << false;
    QTest::newRow("largest signed") << three << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("empty list") << QJsonArray() << qint64(0) << false;
}

void TestTrwSafe::objectAtIndex()
{
    QFETCH(QJsonArray, array);
    QFETCH(qint64, index);
    QFETCH(bool, found);
    QCOMPARE(trw_objectAtIndex(array, index).has_value(), found);
}

void TestTrwSafe::numberAtIndexConvertsTextOnlyWhenAsked()
{
    // The text "12" is read as a number only with the third argument set, while true gives 1
    // without it. The flag does not force a result: "x" still gives nothing.
    const QJsonArray array = jsonArray("[\"12\", 7, true, \"x\"]");
    QVERIFY(!trw_numberValueAtIndex(array, 0).has_value());
    QCOMPARE(trw_numberValueAtIndex(array, 0, true), std::optional<double>(12));
    QCOMPARE(trw_numberValueAtIndex(array, 1), std::optional<double>(7));
    QCOMPARE(trw_numberValueAtIndex(array, 2), std::optional<double>(1));
    QVERIFY(!trw_numberValueAtIndex(array, 3, true).has_value());
    QCOMPARE(trw_stringValueAtIndex(array, 0), std::optional<QString>(QStringLiteral("12")));
    QVERIFY(!trw_stringValueAtIndex(array, 1).has_value()); // no number-to-text on lists
}

void TestTrwSafe::listChangesThatCannotBeDoneChangeNothing()
{
    QJsonArray a = jsonArray("[1, 2]");
    trw_insertObject(a, 3, 2); // index == count appends
    QCOMPARE(a, jsonArray("[1, 2, 3]"));
    trw_insertObject(a, 4, 4); // count + 1
    trw_insertObject(a, 4, -1);
    trw_insertObject(a, QJsonValue(QJsonValue::Undefined), 0);
    trw_addObject(a, QJsonValue(QJsonValue::Undefined));
    trw_replaceObjectAtIndex(a, 3, 9);
    trw_replaceObjectAtIndex(a, 0, QJsonValue(QJsonValue::Undefined));
    trw_removeObjectAtIndex(a, 3);
    // One index is valid and the other equals the count. Neither element may move in that case.
    trw_exchangeObjectAtIndex(a, 0, 3);
    QCOMPARE(a, jsonArray("[1, 2, 3]"));

    trw_addObject(a, QJsonValue()); // a JSON null is a value
    QCOMPARE(a.size(), 4);
    // Traced from [1, 2, 3, null]: the exchange gives [3, 2, 1, null], and the replacement turns
    // the null into 4.
    trw_exchangeObjectAtIndex(a, 0, 2);
    trw_replaceObjectAtIndex(a, 3, 4);
    QCOMPARE(a, jsonArray("[3, 2, 1, 4]"));
    // Traced: [3, 2, 1, 4, 5, 6] after appending, [3, 2, 1, 4, 5] without the last, [2, 1, 4, 5]
    // without the first.
    trw_addObjectsFromArray(a, jsonArray("[5, 6]"));
    trw_removeLastObject(a);
    trw_removeObjectAtIndex(a, 0);
    QCOMPARE(a, jsonArray("[2, 1, 4, 5]"));

    QJsonArray empty;
    trw_removeLastObject(empty);
    QVERIFY(empty.isEmpty());
}

void TestTrwSafe::rangesOnLists()
{
    QJsonArray a = jsonArray("[0, 1, 2, 3, 4]");
    QCOMPARE(trw_subarrayWithRange(a, {3, 2}), std::optional<QJsonArray>(jsonArray("[3, 4]")));
    // 3 + 3 = 6 runs past the five elements. The range is refused as a whole, not cut down to the
    // part that exists.
    QVERIFY(!trw_subarrayWithRange(a, {3, 3}).has_value());
    // A length of 0 is refused even at a valid location, so a caller gets nothing here and not an
    // empty list.
    QVERIFY(!trw_subarrayWithRange(a, {0, 0}).has_value());
    QVERIFY(!trw_subarrayWithRange(a, {TRWNotFound, 1}).has_value());
    // A location near the top of the range must not wrap around when the length is added.
    QVERIFY(!trw_subarrayWithRange(a, {std::numeric_limits<quint64>::max(), 2}).has_value());

    // Index 4 exists but index 5 does not, and element 4 has to stay: removal is all or nothing.
    // The next range covers indexes 1 to 3 and leaves 0 and 4.
    trw_removeObjectsInRange(a, {4, 2});
    QCOMPARE(a.size(), 5);
    trw_removeObjectsInRange(a, {1, 3});
    QCOMPARE(a, jsonArray("[0, 4]"));
}

void TestTrwSafe::keyValidity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "name" << true;
    QTest::newRow("null lower") << "null" << false;
    QTest::newRow("null capitals") << "NULL" << false;
    QTest::newRow("null mixed") << "NuLl" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("number text") << "7" << true;
    QTest::newRow("missing") << "other" << false;
}

void TestTrwSafe::keyValidity()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    // The object really holds values under the spellings of null, so those rows show that the key
    // itself is refused. With the keys left out, the rows would pass for the wrong reason.
    const QJsonObject o = json(R"({"name": 1, "null": 2, "NULL": 3, "NuLl": 4, "": 5, "7": 6})");
    QCOMPARE(trw_objectForKey(o, key).has_value(), found);
}

// The insensitive flag opens conversion in both directions, number to text and text to number. A
// value that already has the wanted type is read with or without it.
void TestTrwSafe::typedReadsByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("insensitive");
    QTest::addColumn<QVariant>("asString");
    QTest::addColumn<QVariant>("asNumber");
    const QVariant none;
    QTest::newRow("integer") << "int" << true << QVariant("12") << QVariant(12.0);
    QTest::newRow("integer, strict") << "int" << false << none << QVariant(12.0);
    QTest::newRow("decimal") << "real" << true << QVariant("1.5") << QVariant(1.5);
    QTest::newRow("integral decimal") << "whole" << true << QVariant("3") << QVariant(3.0);
    // A double cannot hold this integer exactly; the nearest one is 1234567890123456768. The
    // expected text therefore requires formatting from the integer form and not by way of a
    // double.
    QTest::newRow("large integer keeps digits") << "big" << true << QVariant("1234567890123456789") << QVariant(1234567890123456789.0);
    QTest::newRow("boolean") << "flag" << true << QVariant("1") << QVariant(1.0);
    QTest::newRow("digit text") << "digits" << true << QVariant("12") << QVariant(12.0);
    QTest::newRow("digit text, strict") << "digits" << false << QVariant("12") << none;
    // Converting text to a number accepts digits only, so "1.5" and "-3" give nothing as numbers
    // although both are readable as text.
    QTest::newRow("decimal text") << "decimalText" << true << QVariant("1.5") << none;
    QTest::newRow("signed text") << "signedText" << true << QVariant("-3") << none;
    QTest::newRow("list") << "list" << true << none << none;
    QTest::newRow("null") << "nothing" << true << none << none;
}

void TestTrwSafe::typedReadsByKey()
{
    QFETCH(QString, key);
    QFETCH(bool, insensitive);
    QFETCH(QVariant, asString);
    QFETCH(QVariant, asNumber);
    const QJsonObject o = json(R"({"int": 12, "real": 1.5, "whole": 3.0, "big": 1234567890123456789,
        "flag": true, "digits": "12", "decimalText": "1.5", "signedText": "-3", "list": [1], "nothing": null})");
    const auto s = trw_stringValueForKey(o, key, insensitive);
    // Presence is compared first, and a mismatch ends the row here. The value is then looked at
    // only when there is one.
    QCOMPARE(s.has_value(), asString.isValid());
    if (s)
        QCOMPARE(*s, asString.toString());
    const auto n = trw_numberValueForKey(o, key, insensitive);
    QCOMPARE(n.has_value(), asNumber.isValid());
    if (n)
        QCOMPARE(*n, asNumber.toDouble());
}

// A key that holds null is present for the untyped read, but the typed reads and a path leading
// through it answer with nothing. Callers that need to tell null from missing must use
// trw_objectForKey.
void TestTrwSafe::jsonNullAnswersAsNothing()
{
    const QJsonObject o = json(R"({"a": null})");
    const auto value = trw_objectForKey(o, QStringLiteral("a"));
    QVERIFY(value.has_value());
    QVERIFY(value->isNull());
    QVERIFY(!trw_stringValueForKey(o, QStringLiteral("a")).has_value());
    QVERIFY(!trw_dictionaryValueForKey(o, QStringLiteral("a")).has_value());
    QVERIFY(!trw_arrayValueForKey(o, QStringLiteral("a")).has_value());
    QVERIFY(!trw_stringValueForKeyPath(o, QStringLiteral("a.b")).has_value());
    // Qt's own accessors already answer a null with empty values, like the platform's null.
    QCOMPARE(value->toString().size(), 0);
    QCOMPARE(value->toInt(), 0);
    QCOMPARE(value->toDouble(), 0.0);
    QCOMPARE(value->toBool(), false);
    QVERIFY((*value)[QStringLiteral("anything")].isUndefined());
    QVERIFY(!TRWSafeMethod::checkValidString(*value));
}

void TestTrwSafe::followingKeys()
{
    const QJsonObject o = json(R"({"a": {"x": 1, "b": {"c": "deep"}}, "s": "text"})");
    // Each key is looked up in the object found by the one before: a, then b, then c gives "deep".
    QCOMPARE(trw_objectForKeys(o, {"a", "b", "c"}), std::optional<QJsonValue>(QStringLiteral("deep")));
    QVERIFY(!trw_objectForKeys(json(R"({"a": {"x": 1}})"), {"a", "b", "c"}).has_value());
    // The value of s is a text, so there is nowhere to look up c and the walk ends with nothing.
    QVERIFY(!trw_objectForKeys(o, {"s", "c"}).has_value());
    // An empty list of keys gives nothing; it does not return the starting object.
    QVERIFY(!trw_objectForKeys(o, {}).has_value());
    QCOMPARE(trw_objectForKeys(o, {"s"}), std::optional<QJsonValue>(QStringLiteral("text")));
}

// A path is split at its dots, and only objects can be stepped into. A list is not indexed by a
// number in the path, so "data.list.0" finds nothing.
void TestTrwSafe::keyPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("asString");
    QTest::addColumn<QVariant>("asNumber");
    const QVariant none;
    QTest::newRow("text at depth") << "data.user.name" << QVariant("Li") << none;
    QTest::newRow("number as text") << "data.user.id" << QVariant("42") << QVariant(42.0);
    QTest::newRow("digit text as number") << "data.count" << QVariant("7") << QVariant(7.0);
    QTest::newRow("through a text") << "data.user.name.first" << none << none;
    QTest::newRow("through a list") << "data.list.0" << none << none;
    QTest::newRow("through a number") << "data.user.id.x" << none << none;
    QTest::newRow("missing step") << "data.none.name" << none << none;
    QTest::newRow("null key path") << "null" << none << none;
    QTest::newRow("empty key path") << "" << none << none;
}

void TestTrwSafe::keyPaths()
{
    QFETCH(QString, path);
    QFETCH(QVariant, asString);
    QFETCH(QVariant, asNumber);
    const QJsonObject o = json(R"({"data": {"user": {"name": "Li", "id": 42}, "count": "7", "list": [1, 2]}})");
    // No flag is passed here, yet 42 is read as "42" and the text "7" as 7: reads by key path
    // convert in both directions by default.
    const auto s = trw_stringValueForKeyPath(o, path);
    QCOMPARE(s.has_value(), asString.isValid());
    if (s)
        QCOMPARE(*s, asString.toString());
    const auto n = trw_numberValueForKeyPath(o, path);
    QCOMPARE(n.has_value(), asNumber.isValid());
    if (n)
        QCOMPARE(*n, asNumber.toDouble());
}

void TestTrwSafe::dictionaryWrites()
{
    QJsonObject o;
    // trw_setObject refuses the key "null", a null QString as key and an undefined value.
    // trw_safe_setObject below does accept "null" as a key, so the two are not interchangeable.
    trw_setObject(o, QStringLiteral("null"), 1);
    trw_setObject(o, QString(), 1);
    trw_setObject(o, QStringLiteral("a"), QJsonValue(QJsonValue::Undefined));
    QVERIFY(o.isEmpty());
    trw_safe_setObject(o, QStringLiteral("7"), QStringLiteral("seven")); // a number key, as text
    trw_safe_setObject(o, QStringLiteral("null"), 1);
    trw_safe_setObject(o, QString(), 1); // no key at all
    QCOMPARE(o, json(R"({"7": "seven", "null": 1})"));
    trw_removeObjectForKey(o, QStringLiteral("null"));
    QCOMPARE(o.size(), 1);

    // What trw_setString does with no text depends on the last argument. Without it, a null
    // QString or an undefined value removes the key. With it, the null QString is stored and the
    // undefined value leaves the entry alone. A value of another type, such as 12, changes nothing
    // either way here.
    QJsonObject s = json(R"({"k": "v", "n": 5})");
    trw_setString(s, QStringLiteral("n"), 12); // not a text: nothing changes
    QCOMPARE(s.value(QStringLiteral("n")), QJsonValue(5));
    trw_setString(s, QStringLiteral("k"), QString());
    QVERIFY(!s.contains(QStringLiteral("k")));
    trw_setString(s, QStringLiteral("k"), QString(), true);
    QCOMPARE(s.value(QStringLiteral("k")), QJsonValue(QString()));
    trw_setString(s, QStringLiteral("k"), QJsonValue(QJsonValue::Undefined), true); // nothing, allowed: kept
    QVERIFY(s.contains(QStringLiteral("k")));
    trw_setString(s, QStringLiteral("k"), QJsonValue(QJsonValue::Undefined));
    QVERIFY(!s.contains(QStringLiteral("k")));
    trw_setString(s, QStringLiteral("null"), QStringLiteral("x"));
    QVERIFY(!s.contains(QStringLiteral("null")));

    // Each setter gets a value of the wrong type for the same unused key, so a single check
    // afterwards shows that none of them wrote anything.
    trw_setNumber(s, QStringLiteral("a"), QStringLiteral("1"));
    trw_setArray(s, QStringLiteral("a"), QJsonObject());
    trw_setDictionary(s, QStringLiteral("a"), QJsonArray());
    QVERIFY(!s.contains(QStringLiteral("a")));
    trw_setNumber(s, QStringLiteral("a"), 1);
    trw_setArray(s, QStringLiteral("b"), QJsonArray());
    trw_setDictionary(s, QStringLiteral("c"), QJsonObject());
    // k was removed above, which leaves n with its first value plus the three matching writes.
    QCOMPARE(s, json(R"({"n": 5, "a": 1, "b": [], "c": {}})"));
}

// Both tests ignore blanks and line breaks around the text. trw_isNumber then wants digits only,
// while trw_isInteger also takes one leading sign directly before a digit. So "-3" is an integer
// but not a number in this sense.
void TestTrwSafe::textTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<bool>("isInteger");
    QTest::newRow("digits") << "0123" << true << true;
    QTest::newRow("surrounded by blanks and line breaks") << " \t12\n" << true << true;
    // Decimal digits of other scripts count as well, so a check limited to '0' to '9' would fail
    // these two rows.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٢٣") << true << true;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("１２") << true << true;
    QTest::newRow("negative") << "-3" << false << true;
    QTest::newRow("plus sign") << "+3" << false << true;
    QTest::newRow("sign alone") << "-" << false << false;
    QTest::newRow("sign then blank") << "- 3" << false << false;
    QTest::newRow("decimal") << "1.5" << false << false;
    QTest::newRow("inner blank") << "1 2" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blanks only") << "  " << false << false;
    QTest::newRow("letters") << "12a" << false << false;
}

void TestTrwSafe::textTests()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(bool, isInteger);
    QCOMPARE(trw_isNumber(text), isNumber);
    QCOMPARE(trw_isInteger(text), isInteger);
}

void TestTrwSafe::numberValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("plain") << "12" << QVariant(12.0);
    // Leading zeros do not switch to another base: the result is decimal 7.
    QTest::newRow("leading zeros") << "007" << QVariant(7.0);
    QTest::newRow("blanks") << " 42 " << QVariant(42.0);
    QTest::newRow("other script") << QString::fromUtf8("١٢") << QVariant(12.0);
    // The same digits-only rule as in trw_isNumber applies, so a decimal or a signed text gives
    // nothing and is not read in part.
    QTest::newRow("decimal is not a number text") << "1.5" << QVariant();
    QTest::newRow("sign is not a number text") << "-3" << QVariant();
}

void TestTrwSafe::numberValue()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const auto n = trw_numberValue(text);
    QCOMPARE(n.has_value(), value.isValid());
    if (n)
        QCOMPARE(*n, value.toDouble());
}

void TestTrwSafe::substring_data()
{
    QTest::addColumn<quint64>("location");
    QTest::addColumn<quint64>("length");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("middle") << quint64(1) << quint64(3) << QVariant("bcd");
    // The text has 6 units: 3 + 3 = 6 just fits, while 3 + 4 = 7 in the next row is refused and
    // not shortened.
    QTest::newRow("tail up to the end") << quint64(3) << quint64(3) << QVariant("def");
    QTest::newRow("past the end") << quint64(3) << quint64(4) << QVariant();
    QTest::newRow("length 0") << quint64(0) << quint64(0) << QVariant();
    QTest::newRow("not-found location") << TRWNotFound << quint64(1) << QVariant();
    // In 64 bits the largest value plus 2 wraps to 1, which a plain check of location + length
    // against the size would accept.
    QTest::newRow("wrapping sum") << std::numeric_limits<quint64>::max() << quint64(2) << QVariant();
}

void TestTrwSafe::substring()
{
    QFETCH(quint64, location);
    QFETCH(quint64, length);
    QFETCH(QVariant, result);
    const auto s = trw_substringWithRange(QStringLiteral("abcdef"), {location, length});
    QCOMPARE(s.has_value(), result.isValid());
    if (s)
        QCOMPARE(*s, result.toString());
}

// Characters outside the allowed set are written as their UTF-8 bytes, each as % and two capital
// hex digits. Each of the two Chinese characters takes three bytes, the emoji four.
void TestTrwSafe::percentEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << "" << "";
    // Separators such as =, & and / stay as they are, so a whole query keeps its structure. A
    // single value containing & would not be escaped with this set.
    QTest::newRow("query characters stay") << "a=1&b=x/y?" << "a=1&b=x/y?";
    QTest::newRow("blank and percent") << "a b%" << "a%20b%25";
    QTest::newRow("Chinese") << QString::fromUtf8("温度") << "%E6%B8%A9%E5%BA%A6";
    QTest::newRow("the word null is encoded, not refused") << "null" << "null";
    QTest::newRow("emoji") << QString::fromUtf8("😀") << "%F0%9F%98%80";
    // A long text whose surrogate pair straddles the 50-unit mark comes out whole.
    QTest::newRow("long text") << QString(49, u'a') + QString::fromUtf8("😀") + QString(70, u'b')
                               << QString(49, u'a') + "%F0%9F%98%80" + QString(70, u'b');
}

void TestTrwSafe::percentEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(trw_stringByAddingPercentEncodingWithAllowedCharacters(text, trw_URLQueryAllowedCharacters()),
             std::optional<QString>(encoded));
}

void TestTrwSafe::percentEncodingFailureIsNotSuccess()
{
    // The units become a, 0xD800, b. A high surrogate must be followed by a low one, so this text
    // has no UTF-8 form and the answer is nothing, not a partly encoded text.
    QString broken = QStringLiteral("ab");
    broken.insert(1, QChar(0xD800)); // unpaired high surrogate
    QVERIFY(!trw_stringByAddingPercentEncodingWithAllowedCharacters(broken, trw_URLQueryAllowedCharacters()).has_value());
    QString lowFirst = QStringLiteral("x");
    lowFirst.prepend(QChar(0xDC00));
    // The other half of a pair fails too, here with a different allowed set, so the refusal comes
    // from the text and not from the set.
    QVERIFY(!trw_stringByAddingPercentEncodingWithAllowedCharacters(lowFirst, QByteArray()).has_value());
}

void TestTrwSafe::validityChecks()
{
    QVERIFY(TRWSafeMethod::checkValidString(QStringLiteral("a")));
    QVERIFY(!TRWSafeMethod::checkValidString(QStringLiteral("Null")));
    // These checks look at the stored type and convert nothing: the number 12 is not a valid
    // string, and further down the text "3" is not a nonzero number.
    QVERIFY(!TRWSafeMethod::checkValidString(QJsonValue(12)));
    QVERIFY(TRWSafeMethod::checkValidArray(QJsonValue(jsonArray("[1]"))));
    // For lists and dictionaries, valid also means not empty.
    QVERIFY(!TRWSafeMethod::checkValidArray(QJsonValue(QJsonArray())));
    QVERIFY(!TRWSafeMethod::checkValidDictionary(QJsonValue(QJsonObject())));
    QVERIFY(TRWSafeMethod::checkNonzeroNumber(QJsonValue(0.5)));
    QVERIFY(!TRWSafeMethod::checkNonzeroNumber(QJsonValue(0)));
    QVERIFY(!TRWSafeMethod::checkNonzeroNumber(QJsonValue(QStringLiteral("3"))));
    // Being well formed is not enough for a URL: the file scheme and the null scheme are both
    // refused.
    QVERIFY(TRWSafeMethod::checkValidURL(QUrl(QStringLiteral("https://example.org/x"))));
    QVERIFY(!TRWSafeMethod::checkValidURL(QUrl(QStringLiteral("file:///tmp/x"))));
    QVERIFY(!TRWSafeMethod::checkValidURL(QUrl(QStringLiteral("null://host"))));
    QVERIFY(TRWSafeMethod::checkValidRange({0, 1}));
    QVERIFY(!TRWSafeMethod::checkValidRange({TRWNotFound, 1}));
    QVERIFY(!TRWSafeMethod::initStringWithString(QString()).has_value());
    QCOMPARE(TRWSafeMethod::initStringWithString(QStringLiteral("x")), std::optional<QString>(QStringLiteral("x")));
    QVERIFY(!TRWSafeMethod::initDataWithData(QByteArray()).has_value());
    QVERIFY(TRWSafeMethod::checkValidData(QVariant(QByteArray("x"))));
    // QVariant itself can turn a text into bytes, so this check has to test the held type and not
    // whether a conversion works.
    QVERIFY(!TRWSafeMethod::checkValidData(QVariant(QStringLiteral("x"))));
}

void TestTrwSafe::variantFamily()
{
    const QDateTime when(QDate(2024, 5, 11), QTime(8, 30), Qt::UTC);
    // One value of each kind under its own key. The entry "null" is there to show that the key is
    // refused, and "j" holds a null pointer to play the part of a JSON null.
    QVariantMap m{{"n", 12}, {"u", 7u}, {"t", QStringLiteral("12")}, {"d", when}, {"b", QByteArray("x")},
                  {"l", QStringList{"a", "b"}}, {"m", QVariantMap{{"k", 1.5}}}, {"null", 1},
                  {"j", QVariant::fromValue(nullptr)}};
    // As with key paths, reads by key convert by default here. Reading a number by list index
    // needs the flag, as the end of this case shows.
    QCOMPARE(trw_stringValueForKey(m, QStringLiteral("n")), std::optional<QString>(QStringLiteral("12")));
    QCOMPARE(trw_stringValueForKey(m, QStringLiteral("u")), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(trw_numberValueForKey(m, QStringLiteral("t")), std::optional<double>(12));
    QCOMPARE(trw_dateValueForKey(m, QStringLiteral("d")), std::optional<QDateTime>(when));
    QVERIFY(!trw_dateValueForKey(m, QStringLiteral("t")).has_value());
    // Bytes are not offered as text, although QVariant could convert them.
    QVERIFY(!trw_stringValueForKey(m, QStringLiteral("b")).has_value());
    // A QStringList is accepted where a list is asked for, so callers need not convert it to
    // QVariantList first.
    QCOMPARE(trw_arrayValueForKey(m, QStringLiteral("l"))->size(), 2);
    QCOMPARE(trw_numberValueForKeyPath(m, QStringLiteral("m.k")), std::optional<double>(1.5));
    QCOMPARE(trw_valueForKeyPath(m, QStringLiteral("d"), TRWValueKind::Date), std::optional<QVariant>(when));
    // The key exists, but with no kind given there is no type to read it as, so the answer is
    // nothing.
    QVERIFY(!trw_valueForKeyPath(m, QStringLiteral("d"), std::nullopt).has_value());
    QVERIFY(!trw_objectForKey(m, QStringLiteral("null")).has_value());
    // A present null behaves as in the JSON family: the untyped read finds it, the typed read
    // below does not.
    QVERIFY(trw_objectForKey(m, QStringLiteral("j")).has_value());
    QVERIFY(!trw_stringValueForKey(m, QStringLiteral("j")).has_value());

    QVariantList list{1, QStringLiteral("2")};
    // An invalid QVariant counts as no value and is not added. Only the insertion at index 0
    // changes the list, from {1, "2"} to {0, 1, "2"}.
    trw_addObject(list, QVariant());
    trw_insertObject(list, 0, 0);
    QCOMPARE(list, (QVariantList{0, 1, QStringLiteral("2")}));
    QCOMPARE(trw_numberValueAtIndex(list, 2, true), std::optional<double>(2));
    QVERIFY(!trw_objectAtIndex(list, 3).has_value());
}

CORVANE_TEST_GUILESS_MAIN(TestTrwSafe)
#include "tst_trwsafe.moc"
