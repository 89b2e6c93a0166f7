/*
 * Checks the way from a list of preferred languages to the text a user sees: the language type and
 * Chinese flag derived from the first entry, the table that type reads, and the fallback to the
 * source text when no translation is found. Most tests build their own manager, either around a
 * ready table or around a folder of fixture tables, so they don't depend on the machine's
 * language. The shared instance is checked against environment variables set for the run. Loading
 * is tested for merge order, broken files and absent folders.
 */
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/PreferredLanguages.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

using Type = LocalizedStringManager;

class TestLocalizedStringManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void languageMatrix_data();
    void languageMatrix();
    void platformLanguageCodes_data();
    void platformLanguageCodes();

    void translationFallback_data();
    void translationFallback();

    void upgradeInfo_data();
    void upgradeInfo();
    void upgradeInfoMissingOrNotText();

    void tableFollowsInterfaceLanguage_data();
    void tableFollowsInterfaceLanguage();
    void mergesAreaFilesAndLeavesOutBrokenOnes();
    void noReadableTableIsAbsent();

    void sharedInstanceFollowsSystemLanguage();
    void charFormIsNulTerminatedUtf8();

private:
    // Gives the full path of a fixture folder; the result goes either to loadTable, which reads
    // that folder itself, or to a manager, which picks the table by language.
    static QString fixtures(const QString &relative)
    {
        return TestSupport::testDataPath(u"foundation/i18n/fixtures/"_s + relative);
    }
};

void TestLocalizedStringManager::languageMatrix_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("languageZh");
    QTest::addColumn<QString>("table");

    QTest::newRow("en-GB") << QStringList{u"en-GB"_s} << int(Type::TypeEnglish) << false << u"en"_s;
    QTest::newRow("es-419") << QStringList{u"es-419"_s} << int(Type::TypeSpanishLatinAmerica) << false << u"es"_s;
    QTest::newRow("es-ES") << QStringList{u"es-ES"_s} << int(Type::TypeSpanish) << false << u"es"_s;
    QTest::newRow("pt-BR") << QStringList{u"pt-BR"_s} << int(Type::TypePortugueseBrazil) << false << u"pt"_s;
    QTest::newRow("pt-PT") << QStringList{u"pt-PT"_s} << int(Type::TypePortuguesePortugal) << false << u"pt"_s;
    // The flag is true only for simplified Chinese, while the type is Chinese for the rows below
    // as well. The type alone therefore doesn't tell whether source texts are shown untranslated.
    QTest::newRow("zh-Hans-CN") << QStringList{u"zh-Hans-CN"_s} << int(Type::TypeChinese) << true << u"en"_s;
    QTest::newRow("zh-Hant-TW") << QStringList{u"zh-Hant-TW"_s} << int(Type::TypeChinese) << false << u"en"_s;
    QTest::newRow("de-DE") << QStringList{u"de-DE"_s} << int(Type::TypeChinese) << false << u"en"_s;
    QTest::newRow("empty list") << QStringList{} << int(Type::TypeChinese) << false << u"en"_s;
    // Later entries are not searched for a supported language: German comes first, so the result
    // is the same as for German alone, although English follows.
    QTest::newRow("only the first counts") << QStringList{u"de-DE"_s, u"en-GB"_s, u"zh-Hans-CN"_s}
                                           << int(Type::TypeChinese) << false << u"en"_s;
    QTest::newRow("tests are case-sensitive") << QStringList{u"EN-gb"_s} << int(Type::TypeChinese) << false
                                              << u"en"_s;
}

void TestLocalizedStringManager::languageMatrix()
{
    QFETCH(QStringList, preferred);
    QFETCH(int, type);
    QFETCH(bool, languageZh);
    QFETCH(QString, table);

    // The typed empty optional selects the constructor that takes a ready table, so no table file
    // has a part in this test.
    const LocalizedStringManager manager(preferred, std::optional<StringsTable>{});
    QCOMPARE(manager.type(), type);
    QCOMPARE(manager.languageZh(), languageZh);
    QCOMPARE(LocalizedStringManager::tableLanguageFor(manager.type()), table);
}

void TestLocalizedStringManager::platformLanguageCodes_data()
{
    QTest::addColumn<QString>("uiLanguage");
    QTest::addColumn<QString>("platform");

    QTest::newRow("zh_CN") << u"zh_CN"_s << u"zh-Hans-CN"_s;
    QTest::newRow("zh-Hans-CN") << u"zh-Hans-CN"_s << u"zh-Hans-CN"_s;
    // Without a script in the code, the region decides: Singapore gets Hans, while Taiwan and Hong
    // Kong below get Hant.
    QTest::newRow("zh-SG") << u"zh-SG"_s << u"zh-Hans-SG"_s;
    QTest::newRow("zh alone") << u"zh"_s << u"zh-Hans-CN"_s;
    QTest::newRow("zh-TW") << u"zh-TW"_s << u"zh-Hant-TW"_s;
    QTest::newRow("zh-HK") << u"zh-HK"_s << u"zh-Hant-HK"_s;
    // Spanish regions of the Americas are folded into the one code es-419, which the manager maps
    // to its Latin American type. Spain and bare "es" stay es-ES.
    QTest::newRow("es-MX") << u"es-MX"_s << u"es-419"_s;
    QTest::newRow("es_AR") << u"es_AR"_s << u"es-419"_s;
    QTest::newRow("es-US") << u"es-US"_s << u"es-419"_s;
    QTest::newRow("es-419") << u"es-419"_s << u"es-419"_s;
    QTest::newRow("es-ES") << u"es-ES"_s << u"es-ES"_s;
    QTest::newRow("es alone") << u"es"_s << u"es-ES"_s;
    QTest::newRow("pt_BR") << u"pt_BR"_s << u"pt-BR"_s;
    // Bare "pt" means Brazil, but a region other than Brazil, such as Angola below, goes to
    // Portugal's code.
    QTest::newRow("pt alone") << u"pt"_s << u"pt-BR"_s;
    QTest::newRow("pt_PT") << u"pt_PT"_s << u"pt-PT"_s;
    QTest::newRow("pt-AO") << u"pt-AO"_s << u"pt-PT"_s;
    QTest::newRow("en-GB") << u"en-GB"_s << u"en-GB"_s;
    // The script is dropped for English, leaving language and region.
    QTest::newRow("en-Latn-US") << u"en-Latn-US"_s << u"en-US"_s;
    QTest::newRow("de alone") << u"de"_s << u"de-DE"_s;
    // The C locale names no language, so it yields an empty code, just as an empty input does.
    QTest::newRow("C locale") << u"C"_s << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestLocalizedStringManager::platformLanguageCodes()
{
    QFETCH(QString, uiLanguage);
    QFETCH(QString, platform);
    QCOMPARE(platformLanguageCode(uiLanguage), platform);
}

void TestLocalizedStringManager::translationFallback_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<bool>("hasTable");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    const QStringList english{u"en-GB"_s};
    QTest::newRow("entry present") << english << true << u"保存"_s << u"Save"_s;
    // An entry with an empty value counts as untranslated; otherwise the text would vanish from
    // the interface.
    QTest::newRow("empty entry") << english << true << u"空白"_s << u"空白"_s;
    QTest::newRow("no entry") << english << true << u"未翻译"_s << u"未翻译"_s;
    // "Save" is a value of the table and not a key, so translating a text twice leaves it as it
    // was after the first time.
    QTest::newRow("already translated") << english << true << u"Save"_s << u"Save"_s;
    QTest::newRow("languageZh ignores the table") << QStringList{u"zh-Hans-CN"_s} << true << u"保存"_s
                                                  << u"保存"_s;
    QTest::newRow("traditional Chinese reads the table") << QStringList{u"zh-Hant-TW"_s} << true
                                                         << u"保存"_s << u"Save"_s;
    QTest::newRow("missing table") << english << false << u"保存"_s << u"保存"_s;
    // The table built in the test has an entry for the empty key, and an empty source must still
    // not come back as "Nothing".
    QTest::newRow("empty source") << english << true << u""_s << u""_s;
}

void TestLocalizedStringManager::translationFallback()
{
    QFETCH(QStringList, preferred);
    QFETCH(bool, hasTable);
    QFETCH(QString, source);
    QFETCH(QString, expected);

    std::optional<StringsTable> table;
    if (hasTable)
        table = StringsTable{{u"保存"_s, u"Save"_s}, {u"空白"_s, QString()}, {QString(), u"Nothing"_s}};
    const LocalizedStringManager manager(preferred, table);
    QCOMPARE(manager.localizedString(source), expected);
    // Comparing strings in Qt treats null and empty as equal, so the check asks isNull() directly:
    // a null source has to stay null and not merely empty.
    QCOMPARE(manager.localizedString(QString()).isNull(), true);
}

void TestLocalizedStringManager::upgradeInfo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    // The digits in the row names are the numeric values of the types; the language variants of
    // the shared instance test compare type() with such a number too.
    QTest::newRow("0 Chinese") << int(Type::TypeChinese) << u"中文说明"_s;
    QTest::newRow("1 English") << int(Type::TypeEnglish) << u"English notes"_s;
    QTest::newRow("2 Spanish") << int(Type::TypeSpanish) << u"Notas"_s;
    QTest::newRow("3 Latin-American Spanish") << int(Type::TypeSpanishLatinAmerica) << u"Notas"_s;
    // Both Portuguese types read the "zh" notes, unlike interface texts, for which they have a
    // table language of their own.
    QTest::newRow("4 Brazilian Portuguese") << int(Type::TypePortugueseBrazil) << u"中文说明"_s;
    QTest::newRow("5 European Portuguese") << int(Type::TypePortuguesePortugal) << u"中文说明"_s;
}

void TestLocalizedStringManager::upgradeInfo()
{
    QFETCH(int, type);
    QFETCH(QString, expected);

    LocalizedStringManager manager(QStringList{}, std::optional<StringsTable>{});
    // The empty language list leaves the type at Chinese, so the type under test has to be set by
    // hand after construction.
    manager.setType(type);
    const QVariantMap notes{{u"en"_s, u"English notes"_s}, {u"es"_s, u"Notas"_s}, {u"zh"_s, u"中文说明"_s}};
    QCOMPARE(manager.getUpgradeInfo(notes), std::optional<QString>(expected));
    // The same notes are passed as a JSON object, since both forms must give the same answer.
    QCOMPARE(manager.getUpgradeInfo(QJsonObject::fromVariantMap(notes)), std::optional<QString>(expected));
}

void TestLocalizedStringManager::upgradeInfoMissingOrNotText()
{
    LocalizedStringManager manager(QStringList{u"es-419"_s}, std::optional<StringsTable>{});
    const QJsonObject onlyEnglish = QJsonDocument::fromJson(R"({"en": "Notes"})").object();
    // A missing language gives no value at all: the English notes are not used in place of the
    // Spanish ones.
    QCOMPARE(manager.getUpgradeInfo(onlyEnglish), std::nullopt);
    QCOMPARE(manager.getUpgradeInfo(onlyEnglish.toVariantMap()), std::nullopt);

    // The key exists but holds JSON null. It must not turn into an empty string, nor lead to the
    // "zh" notes beside it.
    const QJsonObject nullSpanish = QJsonDocument::fromJson(R"({"es": null, "zh": "说明"})").object();
    QCOMPARE(manager.getUpgradeInfo(nullSpanish), std::nullopt);
    QCOMPARE(manager.getUpgradeInfo(nullSpanish.toVariantMap()), std::nullopt);
    // A QVariant could convert the number 3 to the text "3"; the lookup has to insist on a string.
    QCOMPARE(manager.getUpgradeInfo(QVariantMap{{u"es"_s, 3}}), std::nullopt);
}

void TestLocalizedStringManager::tableFollowsInterfaceLanguage_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en-GB reads en") << u"en-GB"_s << u"保存"_s << u"Save"_s;
    QTest::newRow("en merges its area files") << u"en-GB"_s << u"设备"_s << u"Device"_s;
    QTest::newRow("es-419 reads es") << u"es-419"_s << u"保存"_s << u"Guardar"_s;
    // The Spanish fixture lacks this entry. The fallback is the source text and not the English
    // table, which does have "Device".
    QTest::newRow("es-419 falls back to the source") << u"es-419"_s << u"设备"_s << u"设备"_s;
    QTest::newRow("de-DE reads en") << u"de-DE"_s << u"保存"_s << u"Save"_s;
    QTest::newRow("pt-BR without a pt table") << u"pt-BR"_s << u"保存"_s << u"保存"_s;
    QTest::newRow("zh-Hans-CN shows the source") << u"zh-Hans-CN"_s << u"保存"_s << u"保存"_s;
}

void TestLocalizedStringManager::tableFollowsInterfaceLanguage()
{
    QFETCH(QString, preferred);
    QFETCH(QString, source);
    QFETCH(QString, expected);

    // The folder passed is the root of all fixture tables; which part of it is read follows from
    // the preferred language.
    const LocalizedStringManager manager(QStringList{preferred}, fixtures(u"tables"_s));
    QCOMPARE(manager.localizedString(source), expected);
}

void TestLocalizedStringManager::mergesAreaFilesAndLeavesOutBrokenOnes()
{
    // Expected warnings have to be announced before the call that prints them. Qt Test also fails
    // the function when an announced message never arrives, so both warnings are required here and
    // not just tolerated.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"b_device.strings.*取消.*differently"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"c_broken.strings.*left out.*line 2"_s));
    const auto table = LocalizedStringManager::loadTable(fixtures(u"merge"_s));
    QVERIFY(table.has_value());
    QCOMPARE(table->value(u"保存"_s), u"Save"_s);
    QCOMPARE(table->value(u"设备"_s), u"Device"_s);
    QCOMPARE(table->value(u"取消"_s), u"Dismiss"_s); // files merge in name order
    // These two keys must be absent from the merged table; an entry from a file that is left out
    // may not slip in.
    QVERIFY(!table->contains(u"记录"_s));
    QVERIFY(!table->contains(u"时间"_s));
}

void TestLocalizedStringManager::noReadableTableIsAbsent()
{
    // An absent folder gives no table, which callers can tell apart from a table that was read and
    // is empty.
    QCOMPARE(LocalizedStringManager::loadTable(fixtures(u"no-such-folder"_s)), std::nullopt);

    // Here the folder exists but its one reported file is broken. With nothing readable left, the
    // result is again no table and not an empty one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"only.strings.*left out"_s));
    QCOMPARE(LocalizedStringManager::loadTable(fixtures(u"brokenonly"_s)), std::nullopt);

    const LocalizedStringManager manager(QStringList{u"pt-PT"_s}, fixtures(u"tables"_s));
    QCOMPARE(manager.strings(), std::nullopt);
}

// Run under several languages by tests.cmake; the plain run has no expectation to check.
void TestLocalizedStringManager::sharedInstanceFollowsSystemLanguage()
{
    // An unset variable reads as empty, so a run without the language variables is skipped before
    // any expectation is looked at.
    const QByteArray expectedType = qgetenv("CORVANE_EXPECT_LANGUAGE_TYPE");
    if (expectedType.isEmpty())
        QSKIP("runs in the language variants only");

    const QStringList preferred = preferredLanguages();
    QVERIFY(!preferred.isEmpty());
    QCOMPARE(preferred.first(), QString::fromUtf8(qgetenv("CORVANE_EXPECT_FIRST_LANGUAGE")));

    const LocalizedStringManager *manager = LocalizedStringManager::sharedInstance();
    QCOMPARE(manager->type(), expectedType.toInt());
    QCOMPARE(manager->languageZh(), qgetenv("CORVANE_EXPECT_LANGUAGE_ZH") == "1");
    // The table has to be present in each variant, even where languageZh means that it isn't
    // consulted.
    QVERIFY2(manager->strings().has_value(), "the compiled-in table was not found");
}

void TestLocalizedStringManager::charFormIsNulTerminatedUtf8()
{
    // The text stands in no table, so the result is the source itself in whatever language the
    // test runs.
    const QString text = localizedString(u"不在任何表中的文字"_s);
    QCOMPARE(text, u"不在任何表中的文字"_s);
    const QByteArray bytes = localizedStringChar(u"不在任何表中的文字"_s);
    QCOMPARE(bytes, text.toUtf8());
    // Reading at index size() is allowed: QByteArray keeps a terminating zero there that size()
    // does not count. Code that takes a plain char pointer relies on it.
    QCOMPARE(bytes.constData()[bytes.size()], '\0');
    QCOMPARE(localizedStringSwift(u"不在任何表中的文字"_s), text);
}

CORVANE_TEST_GUILESS_MAIN(TestLocalizedStringManager)
#include "tst_localizedstringmanager.moc"
