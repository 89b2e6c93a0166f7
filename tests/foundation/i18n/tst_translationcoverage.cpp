// Guards the shipped translation tables against the code: every Chinese text that the code
// hands to the translation functions, and every option name of the device property list,
// must have a non-empty entry in each language's table; and every table file must parse,
// because the loader leaves out a broken file as a whole.

#include "foundation/i18n/LocalizedStringManager.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <plist/plist.h>

using namespace Qt::StringLiterals;

namespace {

// The languages with a table of their own. Chinese is absent because its texts are the keys of
// these tables.
const QStringList kLanguages{u"en"_s, u"es"_s, u"pt"_s};
const QString kTranslationsRoot = u":/translations"_s;

// A text to look up together with the place it came from, so that a failure can point to where the
// text is used.
struct SourceText
{
    QString text;
    QString location;
};

// Decides what counts as a source text. Besides the ideographs, the ranges take in CJK punctuation
// and the full-width forms, so a lone "：" needs a translation too, while "OK" does not.
bool containsChinese(const QString &text)
{
    static const QRegularExpression cjk(
        u"[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"_s);
    return text.contains(cjk);
}

// Gives 0 to 15, or -1 for any other character, which the caller uses to find the end of an
// escape. Capitals are lowered first, so "F" is 15.
int hexDigit(QChar c)
{
    return QStringLiteral("0123456789abcdef").indexOf(c.toLower());
}

// The text a C++ string literal's body stands for.
QString unescapeLiteral(const QString &body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Ordinary characters are copied, and so is a backslash at the very end, which has nothing
        // to escape.
        if (c != u'\\' || i + 1 >= body.size()) {
            out.append(c);
            continue;
        }
        const QChar e = body.at(++i);
        const auto readHex = [&](int maxDigits) {
            char32_t value = 0;
            for (int n = 0; n < maxDigits && i + 1 < body.size() && hexDigit(body.at(i + 1)) >= 0; ++n)
                value = value * 16 + char32_t(hexDigit(body.at(++i)));
            return value;
        };
        switch (e.unicode()) {
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case 'u': out.append(QString::fromUcs4(std::array{readHex(4)}.data(), 1)); break;
        // Going through UCS-4 matters above 0xFFFF, where one code point becomes two QChars.
        case 'U': out.append(QString::fromUcs4(std::array{readHex(8)}.data(), 1)); break;
        case 'x': out.append(QChar(char16_t(readHex(4)))); break;
        default: out.append(e); break; // \" \\ \'
        }
    }
    return out;
}

// The Chinese literals handed to localizedString (and its Char and Swift forms) in one
// file's code: localizedString(QStringLiteral("…")), localizedString(u"…"_s) and
// localizedString("…"); and the formats handed to localizedFormat in the same forms.
QList<SourceText> translatedLiterals(const QString &code, const QString &fileName)
{
    // One capture group per way of writing the literal. The closing bracket or comma after it
    // requires the literal to be the whole argument, so a variable or a literal joined to
    // something with "+" isn't matched.
    static const QRegularExpression call(
        uR"re((?:localizedString(?:Char|Swift)?|localizedFormat)\s*\(\s*(?:QStringLiteral\s*\(\s*"((?:[^"\\\n]|\\.)*)"\s*\)|u"((?:[^"\\\n]|\\.)*)"_s|"((?:[^"\\\n]|\\.)*)"(?:_s)?)\s*[),])re"_s);
    QList<SourceText> found;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString body;
        // A group that took no part in the match is null, so the loop stops at the form that was
        // used.
        for (int group = 1; group <= 3 && body.isNull(); ++group)
            body = match.captured(group);
        const QString text = unescapeLiteral(body);
        if (!containsChinese(text))
            continue;
        const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
        found.append({text, u"%1:%2"_s.arg(fileName).arg(line)});
    }
    return found;
}

// Gathers the source texts of the .cpp and .h files below src, at any depth. Locations are
// relative to src, which keeps messages the same on each machine. A file that can't be opened adds
// nothing.
QList<SourceText> translatedLiteralsUnderSrc()
{
    const QString root = TestSupport::sourcePath(QStringLiteral("src"));
    QList<SourceText> found;
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        found += translatedLiterals(QString::fromUtf8(file.readAll()), QDir(root).relativeFilePath(path));
    }
    return found;
}

// Goes through the application's own loader, so the checks see the merged table with the same
// precedence and the same omissions as the program.
std::optional<StringsTable> shippedTable(const QString &language)
{
    return LocalizedStringManager::loadTable(kTranslationsRoot + u'/' + language);
}

// Lists the texts that lack a non-empty entry in one of the tables, language by language.
QStringList missingEntries(const QList<SourceText> &texts)
{
    QStringList missing;
    for (const QString &language : kLanguages) {
        // A language without a readable table is treated as an empty one, so each text is reported
        // for it and none is passed over.
        const StringsTable table = shippedTable(language).value_or(StringsTable{});
        for (const SourceText &source : texts) {
            // value() gives an empty string for an absent key too, so a missing entry and an empty
            // one are reported alike.
            if (table.value(source.text).isEmpty())
                missing.append(u"%1: \"%2\" (%3)"_s.arg(language, source.text, source.location));
        }
    }
    // The location is part of the line, so a text used in two places stays listed twice; just
    // exact repeats, such as two calls on one line, are dropped.
    missing.removeDuplicates();
    return missing;
}

// Walks the property list depth first and collects the Chinese string under "name" from each
// dictionary on the way. Nodes of other kinds end the descent. The children belong to the tree and
// are not freed here.
void collectOptionNames(plist_t node, QList<SourceText> &names)
{
    if (plist_get_node_type(node) == PLIST_DICT) {
        if (plist_t name = plist_dict_get_item(node, "name"); name && plist_get_node_type(name) == PLIST_STRING) {
            char *value = nullptr;
            // The library hands out a copy that the caller has to free; the QString is built
            // before that happens.
            plist_get_string_val(name, &value);
            const QString text = QString::fromUtf8(value);
            free(value);
            if (containsChinese(text))
                names.append({text, u"DeviceProperty.plist"_s});
        }
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        // The iterator signals its end with a null child. The key is a fresh copy at each step and
        // is freed before that test, since free() accepts null as well.
        for (plist_t child = nullptr;;) {
            char *key = nullptr;
            plist_dict_next_item(node, iter, &key, &child);
            free(key);
            if (!child)
                break;
            collectOptionNames(child, names);
        }
        // The iterator is allocated memory of its own and is released apart from the tree.
        free(iter);
    } else if (plist_get_node_type(node) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            collectOptionNames(plist_array_get_item(node, i), names);
    }
}


// The placeholders a formatter would take in `text`, in a form that two texts carrying the
// same arguments share: the conversions formatText fills (%@, %d, %0.1f, "% e", %2$@ ...), by
// the argument they take and its kind, and Qt's %1 ... %99 of QString::arg. "%%" is a
// percent sign and no placeholder.
QStringList placeholdersOf(const QString &text)
{
    // "%%" comes first in the alternation so that both signs are consumed together; otherwise the
    // second could open a placeholder with the text after it. Group 1 is an explicit position,
    // group 2 the conversion letter and group 3 a Qt argument, which is tried last: "%2$@" fills 1
    // and 2, "%1 /" fills 3.
    static const QRegularExpression pattern(
        uR"re(%%|%(?:(\d+)\$)?[-+ 0#']*\d*(?:\.\d*)?[lqjLhzt]*([@diuxXofFeEgGcCsS])|%(\d{1,2}))re"_s);
    QStringList found;
    int next = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == u"%%")
            continue;
        if (match.hasCaptured(3)) {
            found.append(u"arg %"_s + match.captured(3));
            continue;
        }
        const QChar conversion = match.captured(2).at(0);
        // Flags, width, precision and length are dropped, so "%d" and "%ld", or "%.f" and "%0.1f",
        // count as the same placeholder. Letters not listed here, such as x or u, are integers.
        const QString kind = QStringLiteral("@sS").contains(conversion)    ? u"text"_s
            : QStringLiteral("fFeEgG").contains(conversion)               ? u"real"_s
            : QStringLiteral("cC").contains(conversion)                   ? u"character"_s
                                                                           : u"integer"_s;
        // The counter moves only for placeholders without a position: "%@ %d" gives arguments 1
        // and 2, while "%2$@" gives 2 and leaves the counter alone.
        const int position = match.hasCaptured(1) ? match.captured(1).toInt() : ++next;
        found.append(u"argument %1 as %2"_s.arg(position).arg(kind));
    }
    // A translation may change the order, so the lists are sorted: "%2$@ de %1$@" then equals "%@
    // %@".
    found.sort();
    return found;
}
} // namespace

class TestTranslationCoverage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void scannerFindsEveryCallForm_data();
    void scannerFindsEveryCallForm();
    void everyTableFileParses();
    void areaFilesDoNotContradictEachOther();
    void everyTranslatedSourceTextHasEntries();
    void everyOptionNameHasEntries();
    void languagesTranslateTheSameTexts();
    void placeholdersAreFound_data();
    void placeholdersAreFound();
    void translationsCarryTheirSourcePlaceholders();
    void europeanFormsAreSeen_data();
    void europeanFormsAreSeen();
    void portugueseTableKeepsBrazilianForms_data();
    void portugueseTableKeepsBrazilianForms();
};

void TestTranslationCoverage::scannerFindsEveryCallForm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("QStringLiteral") << uR"(x = localizedString(QStringLiteral("保存"));)"_s << QStringList{u"保存"_s};
    QTest::newRow("_s literal") << uR"(localizedString(u"取消"_s).arg(1))"_s << QStringList{u"取消"_s};
    QTest::newRow("plain literal") << uR"(localizedString("确定"))"_s << QStringList{u"确定"_s};
    // White space is allowed around the brackets, line breaks included, and an object in front of
    // the call makes no difference.
    QTest::newRow("member call, spaced, multi-line")
        << u"m->localizedString(\n    QStringLiteral( \"%1已连接\" ) )"_s << QStringList{u"%1已连接"_s};
    QTest::newRow("Char and Swift forms")
        << uR"(localizedStringChar(u"温度"_s); localizedStringSwift(QStringLiteral("湿度"));)"_s
        << QStringList{u"温度"_s, u"湿度"_s};
    QTest::newRow("escapes") << uR"(localizedString(QStringLiteral("\"报告\"\n")))"_s
                             << QStringList{u"\"报告\"\n"_s};
    // The call is matched, but a literal without Chinese needs no entry and is left out of the
    // result.
    QTest::newRow("ASCII only is not a source text") << uR"(localizedString(QStringLiteral("OK")))"_s
                                                     << QStringList{};
    // A text passed in a variable can't be seen by scanning the source;
    // languagesTranslateTheSameTexts() covers such texts from the side of the tables.
    QTest::newRow("variable argument") << uR"(localizedString(name))"_s << QStringList{};
    QTest::newRow("full-width punctuation counts") << uR"(localizedString("："))"_s << QStringList{u"："_s};
}

void TestTranslationCoverage::scannerFindsEveryCallForm()
{
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    QStringList found;
    for (const SourceText &source : translatedLiterals(code, u"sample.cpp"_s))
        found.append(source.text);
    QCOMPARE(found, texts);
}

void TestTranslationCoverage::everyTableFileParses()
{
    // Broken files are collected over all languages and reported together, so one run shows
    // everything there is to repair.
    QStringList broken;
    for (const QString &language : kLanguages) {
        const QDir dir(kTranslationsRoot + u'/' + language);
        QVERIFY2(dir.exists(), qPrintable(u"no table folder for "_s + language));
        for (const QString &name : dir.entryList({u"*.strings"_s}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QString error;
            // The message names the path in the source tree, not the resource path that was read.
            if (!parseStringsFile(file.readAll(), &error))
                broken.append(u"resources/translations/%1/%2: %3"_s.arg(language, name, error));
        }
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

void TestTranslationCoverage::areaFilesDoNotContradictEachOther()
{
    QStringList conflicts;
    for (const QString &language : kLanguages) {
        const QDir dir(kTranslationsRoot + u'/' + language);
        // Started afresh for each language, as the same key naturally has other words in another
        // one.
        QHash<QString, QPair<QString, QString>> seen; // text -> (translation, file)
        for (const QString &name : dir.entryList({u"*.strings"_s}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A file that doesn't parse counts as empty here; everyTableFileParses() is the test
            // that reports it.
            const StringsTable table = parseStringsFile(file.readAll()).value_or(StringsTable{});
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                const auto earlier = seen.constFind(it.key());
                // Repeating a key with the same translation is allowed. On a conflict the first
                // entry stays in the map, so a third file is compared with the first one as well.
                if (earlier != seen.cend() && earlier->first != it.value())
                    conflicts.append(u"%1: \"%2\" is \"%3\" in %4 but \"%5\" in %6"_s.arg(
                        language, it.key(), earlier->first, earlier->second, it.value(), name));
                else
                    seen.insert(it.key(), {it.value(), name});
            }
        }
    }
    QVERIFY2(conflicts.isEmpty(), qPrintable(conflicts.join(u'\n')));
}

void TestTranslationCoverage::everyTranslatedSourceTextHasEntries()
{
    const QStringList missing = missingEntries(translatedLiteralsUnderSrc());
    QVERIFY2(missing.isEmpty(),
             qPrintable(u"%1 texts lack a translation (add them to resources/translations/<language>/<area>.strings):\n%2"_s
                            .arg(missing.size())
                            .arg(missing.join(u'\n'))));
}

void TestTranslationCoverage::everyOptionNameHasEntries()
{
    // Read from the source tree and not from the resources; without the file the test is skipped,
    // not failed.
    QFile file(TestSupport::sourcePath(QStringLiteral("resources/DeviceProperty.plist")));
    if (!file.exists())
        QSKIP("the device property list is not in the tree");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    // The root stays null when the data can't be parsed, and the walk below needs a real node.
    QVERIFY2(root, "DeviceProperty.plist does not parse");
    QList<SourceText> names;
    collectOptionNames(root, names);
    // The collected names are copies, so the tree can go before the checks, which may leave the
    // function early.
    plist_free(root);
    // Without this check a changed layout in which no name is found would pass with nothing
    // compared.
    QVERIFY(!names.isEmpty());

    const QStringList missing = missingEntries(names);
    QVERIFY2(missing.isEmpty(), qPrintable(u"%1 option names lack a translation:\n%2"_s
                                               .arg(missing.size())
                                               .arg(missing.join(u'\n'))));
}

// Texts that reach the translation through a variable (tables of captions) escape the
// source scan; a text translated for one language but not another still shows up here.
void TestTranslationCoverage::languagesTranslateTheSameTexts()
{
    // The union of the Chinese keys over all languages. Each table is then held against it: a key
    // present in "en" and "es" but not in "pt" yields one line for "pt".
    QSet<QString> keys;
    for (const QString &language : kLanguages) {
        const StringsTable table = shippedTable(language).value_or(StringsTable{});
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (containsChinese(it.key()))
                keys.insert(it.key());
        }
    }
    QList<SourceText> texts;
    for (const QString &key : keys)
        texts.append({key, u"in another table"_s});
    QStringList missing = missingEntries(texts);
    QVERIFY2(missing.isEmpty(), qPrintable(u"%1 texts are translated for some languages only:\n%2"_s
                                               .arg(missing.size())
                                               .arg(missing.join(u'\n'))));
}

void TestTranslationCoverage::placeholdersAreFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("placeholders");
    QTest::newRow("text and number") << u"用户%@删除了%d个"_s
                                     << QStringList{u"argument 1 as text"_s, u"argument 2 as integer"_s};
    // The expected list is in sorted order and not in order of appearance, because
    // placeholdersOf() sorts its result.
    QTest::newRow("positional, reordered") << u"%2$@ de %1$@"_s
                                           << QStringList{u"argument 1 as text"_s, u"argument 2 as text"_s};
    // "%.f" has no position and no digits after the point; it still takes the second argument as a
    // real number.
    QTest::newRow("precision") << u"%0.1f℃ %.f"_s << QStringList{u"argument 1 as real"_s, u"argument 2 as real"_s};
    QTest::newRow("percent signs") << u"0%~100%, 50%%"_s << QStringList{};
    // A space is a flag: "0 % e 100" holds a conversion of a real number.
    QTest::newRow("percent before a word") << u"entre 0 % e 100%"_s << QStringList{u"argument 1 as real"_s};
    // The "% d" of "100% de" reads as a space flag and an integer conversion, although a reader
    // sees a percent sign and a word. Written as "100%% de" it holds no placeholder.
    QTest::newRow("percent at the end of a number") << u"0 e 100% de"_s << QStringList{u"argument 1 as integer"_s};
    QTest::newRow("Qt arguments") << u"%1 / %2 秒"_s << QStringList{u"arg %1"_s, u"arg %2"_s};
}

void TestTranslationCoverage::placeholdersAreFound()
{
    QFETCH(QString, text);
    QFETCH(QStringList, placeholders);
    QCOMPARE(placeholdersOf(text), placeholders);
}

// A translation fills the arguments its source text is given: a placeholder lost leaves a
// value out, one gained (a "%" a formatter takes for a conversion) writes nonsense or nothing.
void TestTranslationCoverage::translationsCarryTheirSourcePlaceholders()
{
    // Compares each entry's key with its value, so a text is checked even when no call in the
    // source names it.
    QStringList wrong;
    for (const QString &language : kLanguages) {
        const StringsTable table = shippedTable(language).value_or(StringsTable{});
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // An empty translation is never filled, since the source text is shown in its place;
            // missingEntries() reports such entries.
            if (it.value().isEmpty())
                continue;
            const QStringList source = placeholdersOf(it.key());
            const QStringList translation = placeholdersOf(it.value());
            // Both lists are sorted, so a new order passes as long as positions keep each argument
            // with its kind. Swapping "%@" and "%d" without positions changes the kinds and is
            // reported.
            if (source != translation)
                wrong.append(u"%1: \"%2\" = \"%3\" carries [%4] instead of [%5]"_s.arg(
                    language, it.key(), it.value(), translation.join(u", "_s), source.join(u", "_s)));
        }
    }
    // Sorted so that the report reads the same from run to run, whatever order the table gives.
    wrong.sort();
    QVERIFY2(wrong.isEmpty(), qPrintable(u"%1 translations differ from their source in placeholders:\n%2"_s
                                             .arg(wrong.size())
                                             .arg(wrong.join(u'\n'))));
}

// The Portuguese tables are Brazil's, where the interface is read: words, spellings and the
// "a + infinitive" progressive of Portugal read as foreign there. Each form is a European one
// with the Brazilian one the tables use instead. A form is sought anywhere in a text: at its
// start ("A configurar…", a status line), after a sentence's end and after the verbs that take
// the progressive; "a partir de" and "a seguir", which Brazil writes too, are not one.
namespace {

// One rule of the check. The name doubles as the name of a data row and as the expected value in
// europeanFormsAreSeen_data(), so both have to change together. The Brazilian wording is only
// shown in the failure message and takes no part in matching.
struct EuropeanForm
{
    const char *name;
    QString pattern;
    QString brazilian;
};

const QList<EuropeanForm> &europeanForms()
{
    // Built once and kept for the whole run, so the references handed out stay valid. The first
    // patterns tie "a" plus infinitive to a position or a verb before it: "A configurar" at the
    // start is found, "começar a gravar" is not. The lookahead there exempts "partir" and
    // "seguir". A pattern added here needs rows below for a text it finds and a Brazilian one it
    // leaves alone.
    static const QList<EuropeanForm> forms{
        {"progressive opening a text or sentence",
         uR"((?:^|[.!?:;…]\s+|\n\s*|\(\s*)a\s+(?!partir\b|seguir\b)\w+(?:ar|er|ir)\b)"_s, u"configurando, gravando"_s},
        {"progressive after estar, ficar, andar, continuar",
         uR"(\b(?:est(?:ou|ás?|á|amos|ão|ava|avas|ávamos|avam|eja|ejam|iver|ivermos|iverem|ar|ando|ive|eve|iveram)|fic(?:a|am|ar|ou|aram|ará|arão|ando)|and(?:a|am|ar|ou|ando)|continu(?:a|am|ar|ou|ará|ando))\s+a\s+\w+(?:ar|er|ir)\b)"_s,
         u"está gravando, continua aguardando"_s},
        {"a to say what is left", uR"(\bnada a \w+(?:ar|er|ir)\b)"_s, u"nada para gravar"_s},
        {"save", uR"(\bguard(?:ar|ad[oa]s?|e|em|o|a|as|am|ou|aram|ando|ará|arão)\b)"_s, u"salvar, salvo"_s},
        {"missing", uR"(\bem falta\b)"_s, u"faltando, ausente, pendente"_s},
        {"at the moment", uR"(\bde momento\b)"_s, u"no momento"_s},
        {"record", uR"(\bregistos?\b)"_s, u"registro"_s},
        {"logger", uR"(\bregistador(?:es)?\b)"_s, u"registrador"_s},
        {"frame", uR"(\btramas?\b)"_s, u"quadro"_s},
        {"file", uR"(\bficheiros?\b)"_s, u"arquivo"_s},
        {"screen", uR"(\becrãs?\b)"_s, u"tela"_s},
        {"user", uR"(\butilizador(?:es)?\b)"_s, u"usuário"_s},
        {"password", uR"(\bpalavras?-passe\b)"_s, u"senha"_s},
        {"download", uR"(\bdescarreg\w*)"_s, u"baixar"_s},
        {"access", uR"(\baced(?:er|e|em|ido|ida|idos|idas|a|am|eu|endo)\b)"_s, u"acessar"_s},
        {"enter", uR"(\bintroduz\w*)"_s, u"digitar, inserir"_s},
        {"click", uR"(\bcarreg(?:ar|ue|uem|a) (?:em|no|na|nos|nas)\b)"_s, u"clicar em"_s},
        {"connection", uR"(\bligaç(?:ão|ões)\b)"_s, u"conexão"_s},
        {"in a", uR"(\bnu(?:m|ma|ns|mas)\b)"_s, u"em um, em uma"_s},
        {"plug in", uR"(\bao ligar\b)"_s, u"ao conectar"_s},
        {"current", uR"(\bactua(?:l|is|lmente|li\w*)\b)"_s, u"atual"_s},
        {"contact", uR"(\bcontacto\b)"_s, u"contato"_s},
        // The consonants the spelling agreement dropped in Brazil's spelling long before.
        {"spelling before the agreement",
         uR"(\b\w*[aeio]cç\w*|\b(?:direct|select|object|efect|correct|protect|exact|colect)\w*|\bóptim\w*|\bfacto\b)"_s,
         u"ação, seleção, direto, objeto, efetuar, correto, ótimo, fato"_s},
    };
    return forms;
}

// Unicode properties make \w and \b treat accented letters as letters. Without them "ecrã" before
// a space would have no word boundary after the "ã" and would be missed. Ignoring case lets the
// same pattern find a word that opens a title.
QRegularExpression formPattern(const EuropeanForm &form)
{
    return QRegularExpression(form.pattern, QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
}

// The names of the European forms `text` holds.
QStringList europeanFormsIn(const QString &text)
{
    // Each form is named once, however often it occurs, in the order of the list: "Selecção da
    // acção" gives a single name.
    QStringList found;
    for (const EuropeanForm &form : europeanForms()) {
        if (formPattern(form).match(text).hasMatch())
            found.append(QString::fromUtf8(form.name));
    }
    return found;
}

} // namespace

void TestTranslationCoverage::europeanFormsAreSeen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("forms");
    // The typed parameters let a row write its forms as a plain braced list, with {} for a text in
    // which nothing may be found.
    const auto row = [](const char *name, const QString &text, const QStringList &forms) {
        QTest::newRow(name) << text << forms;
    };
    row("status line", u"A configurar os parâmetros..."_s, {u"progressive opening a text or sentence"_s});
    row("after a sentence", u"Aguarde. A enviar os dados"_s, {u"progressive opening a text or sentence"_s});
    row("after estar", u"O registrador está a gravar"_s, {u"progressive after estar, ficar, andar, continuar"_s});
    row("after continuar", u"continua a aguardar a resposta"_s,
        {u"progressive after estar, ficar, andar, continuar"_s});
    row("save as a title", u"Guardar configuração"_s, {u"save"_s});
    row("saved", u"O modelo foi guardado"_s, {u"save"_s});
    row("missing", u"a resposta ainda em falta"_s, {u"missing"_s});
    row("old spelling", u"Selecção da acção"_s, {u"spelling before the agreement"_s});
    // Brazil's own forms, some of them close to Portugal's.
    row("begin to", u"Clique para começar a gravar"_s, {});
    // "A partir" stands where the first pattern looks and passes only through its exemption;
    // dropping the lookahead would make this row fail.
    row("from", u"A partir de agora, a seguir"_s, {});
    row("wait", u"Aguardando a resposta; aguarde"_s, {});
    row("gerund", u"Configurando os parâmetros..."_s, {});
    row("saved, Brazil", u"Salvar configuração; o modelo foi salvo"_s, {});
    // Here "A" is an article after a full stop. The word behind it doesn't end in ar, er or ir, so
    // it is no progressive.
    row("article before a noun", u"A leitura terminou. A configuração foi salva"_s, {});
    // Brazil keeps the "ct" in "detectar", which is why the pattern for old spellings lists word
    // beginnings and doesn't forbid "ct" as such.
    row("detect", u"Não foi possível detectar a seleção"_s, {});
}

// The check finds each European form wherever it stands in a text, and none in Brazil's.
void TestTranslationCoverage::europeanFormsAreSeen()
{
    QFETCH(QString, text);
    QFETCH(QStringList, forms);
    QCOMPARE(europeanFormsIn(text), forms);
}

// Every Portuguese table file on its own, so that no entry a later file or line replaces in
// the merged table escapes the check.
void TestTranslationCoverage::portugueseTableKeepsBrazilianForms_data()
{
    // The row carries the index into europeanForms(), so each form passes or fails under its own
    // name and with its own advice.
    QTest::addColumn<int>("form");
    for (int i = 0; i < europeanForms().size(); ++i)
        QTest::newRow(europeanForms().at(i).name) << i;
}

void TestTranslationCoverage::portugueseTableKeepsBrazilianForms()
{
    QFETCH(int, form);
    const EuropeanForm &european = europeanForms().at(form);
    const QRegularExpression pattern = formPattern(european);
    // An invalid expression matches nothing, and its row would pass without having checked a
    // single text.
    QVERIFY(pattern.isValid());
    const QDir dir(kTranslationsRoot + u"/pt"_s);
    const QStringList names = dir.entryList({u"*.strings"_s}, QDir::Files, QDir::Name);
    // An empty folder would likewise pass unnoticed.
    QVERIFY(!names.isEmpty());
    QStringList found;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<StringsTable> table = parseStringsFile(file.readAll());
        // A file that can't be read stops the test at its name, as its texts would otherwise go
        // unchecked.
        QVERIFY2(table, qPrintable(name));
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            // Just the translation is searched; the key is printed with it so that the entry can
            // be found in the file.
            if (pattern.match(it.value()).hasMatch())
                found.append(u"pt/%1: \"%2\" = \"%3\""_s.arg(name, it.key(), it.value()));
        }
    }
    // The compliance page's explanation, a text of its own beside the tables.
    QFile explanation(u":/compliance/fda-pt.txt"_s);
    QVERIFY(explanation.open(QIODevice::ReadOnly));
    // Split into lines because "^" matches at the start of the whole text alone: each line then
    // gets its own beginning, and the report quotes one line and not the full page.
    const QStringList lines = QString::fromUtf8(explanation.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (pattern.match(line).hasMatch())
            found.append(u"compliance/fda-pt.txt: \"%1\""_s.arg(line));
    }
    found.sort();
    // The message gives the wording to use first and then the places, each with its file name, in
    // sorted order.
    QVERIFY2(found.isEmpty(),
             qPrintable(u"write \"%1\" (Brazil's form):\n%2"_s.arg(european.brazilian, found.join(u'\n'))));
}

#include "tst_translationcoverage.moc"

CORVANE_TEST_GUILESS_MAIN(TestTranslationCoverage)
