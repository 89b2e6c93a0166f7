/*
 * Checks the parser that turns the bytes of a strings file into a table of keys and values. A
 * fixture on disk covers the accepted syntax, one row per construct, and its entry count proves
 * that comments add nothing. Small inputs in the code cover the rejections, where the parser
 * returns no table and an error text that says where reading failed. An empty table is a success
 * and must stay distinct from a failure.
 */
#include "foundation/i18n/StringsFile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStringsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void readsEveryConstructOfTheFixture_data();
    void readsEveryConstructOfTheFixture();
    void fixtureHoldsNothingFromComments();
    void rejectsMalformedFiles_data();
    void rejectsMalformedFiles();
    void readsUtf16WithByteOrderMark();
    void emptyFileIsAnEmptyTable();

private:
    static StringsTable fixture();
};

// Each data row parses the fixture afresh. When the file can't be opened or parsed the result is
// an empty table, so the contains() check of the caller fails; a parse error is also printed.
StringsTable TestStringsFile::fixture()
{
    QFile file(TestSupport::testDataPath(QStringLiteral("foundation/i18n/fixtures/sample.strings")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString error;
    const auto table = parseStringsFile(file.readAll(), &error);
    if (!table)
        qWarning() << "fixture did not parse:" << error;
    return table.value_or(StringsTable{});
}

void TestStringsFile::readsEveryConstructOfTheFixture_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << u"保存"_s << u"Save"_s;
    QTest::newRow("escaped quotes") << u"引号"_s << u"Say \"hi\""_s;
    QTest::newRow("escaped backslashes") << u"反斜杠"_s << u"C:\\data\\"_s;
    QTest::newRow("newline and tab") << u"换行"_s << u"first\nsecond\ttabbed"_s;
    QTest::newRow("\\U escapes") << u"转义码"_s << u"中文 A"_s;
    QTest::newRow("surrogate pair") << u"增补"_s << u"😀"_s;
    QTest::newRow("octal") << u"八进制"_s << u"AB"_s;
    QTest::newRow("comment markers inside quotes") << u"注释样"_s
                                                   << u"http://example.com/* not a comment */"_s;
    QTest::newRow("raw line break") << u"多行"_s << u"one\ntwo"_s;
    QTest::newRow("unquoted") << u"unquoted_key"_s << u"unquoted.value"_s;
    // A key without a value is accepted and stands for itself.
    QTest::newRow("lone key maps to itself") << u"只有键"_s << u"只有键"_s;
    QTest::newRow("empty value") << u"空"_s << QString();
    QTest::newRow("later duplicate wins") << u"重复"_s << u"second"_s;
    QTest::newRow("spaces around tokens") << u"空白"_s << u"spaced"_s;
}

void TestStringsFile::readsEveryConstructOfTheFixture()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const StringsTable table = fixture();
    // The presence of the key is checked first, because value() of an absent key is an empty
    // string and would pass the "empty value" row.
    QVERIFY2(table.contains(key), qPrintable(key));
    QCOMPARE(table.value(key), value);
}

void TestStringsFile::fixtureHoldsNothingFromComments()
{
    const StringsTable table = fixture();
    // One entry for each of the 14 rows above. The repeated key counts once, as its later value
    // replaces the earlier one.
    QCOMPARE(table.size(), 14);
    QVERIFY(!table.contains(u"not"_s));
    QVERIFY(!table.contains(u"quotes"_s));
}

void TestStringsFile::rejectsMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("where");

    QTest::newRow("missing semicolon") << QByteArray("\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";")
                                       << u"line 3"_s;
    QTest::newRow("unclosed quote") << QByteArray("\"a\" = \"b\";\n\"c\" = \"d;\n") << u"line 2"_s;
    QTest::newRow("unclosed comment") << QByteArray("\"a\" = \"b\";\n/* never\nclosed") << u"line 2"_s;
    QTest::newRow("value missing") << QByteArray("\"a\" = ;") << u"line 1"_s;
    QTest::newRow("stray character") << QByteArray("\"a\" = \"b\";\n# note") << u"line 2"_s;
    QTest::newRow("\\U without digits") << QByteArray("\"a\" = \"\\Uxyz\";") << u"line 1"_s;
    QTest::newRow("backslash at end") << QByteArray("\"a\" = \"b\\") << u"line 1"_s;
    // Undecodable bytes are reported by encoding and not by line.
    QTest::newRow("invalid UTF-8") << QByteArray("\"a\" = \"\xff\xfe\x80\";") << u"UTF-8"_s;
}

void TestStringsFile::rejectsMalformedFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, where);
    QString error;
    QVERIFY(!parseStringsFile(data, &error).has_value());
    QVERIFY2(error.contains(where), qPrintable(error));
}

void TestStringsFile::readsUtf16WithByteOrderMark()
{
    // The encoder puts the byte order mark in front, which tells the parser that the data isn't
    // UTF-8.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray data = encoder.encode(u"/* UTF-16 */\n\"保存\" = \"Save\";\n"_s);
    const auto table = parseStringsFile(data);
    QVERIFY(table.has_value());
    QCOMPARE(table->value(u"保存"_s), u"Save"_s);
}

void TestStringsFile::emptyFileIsAnEmptyTable()
{
    const auto table = parseStringsFile("/* CorvaneLog interface texts: en */\n");
    // A comment alone is a valid file. Returning no table here would make an untranslated area
    // look like a broken one.
    QVERIFY(table.has_value());
    QVERIFY(table->isEmpty());
}

CORVANE_TEST_GUILESS_MAIN(TestStringsFile)
#include "tst_stringsfile.moc"
