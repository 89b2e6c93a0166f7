/*
 * Checks the JSON decoding and encoding of three nested types: an Item holds Types, and these hold
 * Settings. The two upper levels return a value for whatever input they get and fill gaps with
 * empty texts, while a Settings element is either fully valid or rejected with a reason. A
 * rejected element or a list of the wrong kind is absorbed by the level above with a warning. The
 * tests also fix the key names, which differ between reading and writing.
 */
#include "pages/devicesetting/presets/typed/TypedSettingsJson.h"
#include "support/SuiteMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse is passed on as a JSON string, which lets a row such as "hello" test
// input that is neither an object nor an array.
QJsonValue settingsJson(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isNull())
        return QJsonValue(QString::fromUtf8(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

class TestTypedSettingsCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void upperLevelsNeverFail_data();
    void upperLevelsNeverFail();
    void settingsDecodeStrictly_data();
    void settingsDecodeStrictly();
    void badListsAreAbsorbed();
    void encodingWritesFieldNames();
};

// A numeric id is not converted: 7 gives an empty text just as a missing key does. The empty
// object in types still counts as one element, since decoding a group cannot fail.
void TestTypedSettingsCatalogue::upperLevelsNeverFail_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iD");
    QTest::addColumn<int>("types"); // -1: absent

    QTest::newRow("array") << "[1,2]"_ba << QString() << QString() << -1;
    QTest::newRow("plain text") << "hello"_ba << QString() << QString() << -1;
    QTest::newRow("text id") << R"({"id":"7","name":"Cold","types":[]})"_ba << u"Cold"_s << u"7"_s << 0;
    QTest::newRow("number id") << R"({"id":7,"name":null,"types":[{}]})"_ba << QString() << QString() << 1;
    QTest::newRow("iD key is not read") << R"({"iD":"7"})"_ba << QString() << QString() << -1;
}

void TestTypedSettingsCatalogue::upperLevelsNeverFail()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, name);
    QFETCH(QString, iD);
    QFETCH(int, types);

    const Item item = decodeItem(settingsJson(input));
    QCOMPARE(item.name, std::optional(name));
    QCOMPARE(item.iD, std::optional(iD));
    QCOMPARE(item.types.has_value(), types >= 0);
    if (types >= 0)
        QCOMPARE(item.types->size(), types);

    // The same input is also read as a group. No row has an icon or settings key, so the icon is
    // empty and the list absent throughout.
    const Types group = decodeTypes(settingsJson(input));
    QCOMPARE(group.iD, std::optional(iD));
    QCOMPARE(group.icon, std::optional(QString()));
    QVERIFY(!group.settings);
}

// At this level the identifier is read from "iD", not "id", and missing texts stay absent instead
// of becoming empty. Null counts as absent, but a number in a text field rejects the element, as
// does an enable that is missing or not a boolean.
void TestTypedSettingsCatalogue::settingsDecodeStrictly_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name"); // "-" absent
    QTest::addColumn<QString>("iD");
    QTest::addColumn<bool>("enable");

    QTest::newRow("name and false") << R"({"name":"Beep","enable":false})"_ba << true << u"Beep"_s << u"-"_s << false;
    QTest::newRow("null texts") << R"({"name":null,"iD":"a","enable":true})"_ba << true << u"-"_s << u"a"_s << true;
    QTest::newRow("lower-case id ignored") << R"({"id":"a","enable":true})"_ba << true << u"-"_s << u"-"_s << true;
    QTest::newRow("no enable") << R"({"name":"Beep"})"_ba << false << QString() << QString() << false;
    QTest::newRow("enable as number") << R"({"enable":1})"_ba << false << QString() << QString() << false;
    QTest::newRow("value as number") << R"({"value":3,"enable":true})"_ba << false << QString() << QString() << false;
    QTest::newRow("not an object") << "[]"_ba << false << QString() << QString() << false;
}

void TestTypedSettingsCatalogue::settingsDecodeStrictly()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(QString, iD);
    QFETCH(bool, enable);

    QString error;
    const std::optional<Settings> s = decodeSettings(settingsJson(input), &error);
    QCOMPARE(s.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // Turns the "-" marker into an absent optional, so that absent and empty remain distinct
    // expectations.
    const auto absentOr = [](const QString &t) { return t == u"-"_s ? std::nullopt : std::optional(t); };
    QCOMPARE(s->name, absentOr(name));
    QCOMPARE(s->iD, absentOr(iD));
    // None of the valid rows supplies a value.
    QVERIFY(!s->value);
    QCOMPARE(s->enable, enable);
}

void TestTypedSettingsCatalogue::badListsAreAbsorbed()
{
    // Element 1 lacks enable and is dropped, leaving only "On" in the list. The warning has to be
    // announced before the decoding that causes it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"settings element 1 skipped: .*enable"_s));
    const Types group = decodeTypes(settingsJson(
        R"({"name":"Alarm","icon":"bell","settings":[{"name":"On","enable":true},{"name":"Off"}]})"_ba));
    QCOMPARE(group.icon, std::optional(u"bell"_s));
    QCOMPARE(group.settings, std::optional(QList<Settings>{Settings(u"On"_s)}));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"types is not an array"_s));
    // A types entry of the wrong kind leaves the list absent, not empty, and the item itself still
    // decodes.
    QVERIFY(!decodeItem(settingsJson(R"({"types":{"a":1}})"_ba)).types);
}

void TestTypedSettingsCatalogue::encodingWritesFieldNames()
{
    // A default Settings is enabled and has no texts; absent texts are not written, so a single
    // key remains.
    QCOMPARE(encodeJson(Settings()), (QJsonObject{{u"enable"_s, true}}));
    QCOMPARE(encodeJson(Settings(u"n"_s, u"i"_s, u"v"_s, false)),
             (QJsonObject{{u"name"_s, u"n"_s}, {u"iD"_s, u"i"_s}, {u"value"_s, u"v"_s}, {u"enable"_s, false}}));

    // The inner group gives neither name nor icon, yet both are written as empty strings because
    // decoding filled them in.
    const Item item = decodeItem(settingsJson(R"({"id":"7","name":"Cold","types":[{"id":"t","settings":[]}]})"_ba));
    const QJsonObject out = encodeJson(item);
    QCOMPARE(out, settingsJson(R"({"iD":"7","name":"Cold","types":[{"iD":"t","name":"","icon":"","settings":[]}]})"_ba)
                      .toObject());
    // The identifier goes out as "iD" but is read from "id": a round trip loses it.
    const Item again = decodeItem(out);
    QCOMPARE(again.iD, std::optional(QString()));
    QCOMPARE(again.types->first().iD, std::optional(QString()));
}

CORVANE_TEST_GUILESS_MAIN(TestTypedSettingsCatalogue)
#include "tst_typedsettingscatalogue.moc"
