#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_PlainText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void charactersThatSteerDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("plain names stay") << u"张三 Müller ناصر 😀"_s << u"张三 Müller ناصر 😀"_s
                                          << u"张三 Müller ناصر 😀"_s;
        QTest::newRow("right-to-left override") << u"\u202Egpj.exe"_s << u"gpj.exe"_s << u"_gpj.exe"_s;
        QTest::newRow("embeddings and pop") << u"a\u202Ab\u202Bc\u202Cd\u202De"_s << u"abcde"_s << u"a_b_c_d_e"_s;
        QTest::newRow("isolates") << u"\u2066a\u2067b\u2068c\u2069"_s << u"abc"_s << u"_a_b_c_"_s;
        QTest::newRow("marks") << u"a\u200Eb\u200Fc\u061Cd"_s << u"abcd"_s << u"a_b_c_d"_s;
        QTest::newRow("zero width and byte-order mark") << u"a\u200Bb\uFEFFc\u00ADd"_s << u"abcd"_s << u"a_b_c_d"_s;
        QTest::newRow("tag characters") << u"a\U000E0041\U000E007Fb"_s << u"ab"_s << u"a__b"_s;
        QTest::newRow("controls") << QStringView(u"a\x01" u"b\x7F" u"c\u0085d\u009Be").toString() << u"abc de"_s
                                  << u"a_b_c_d_e"_s;
        QTest::newRow("line breaks and tabs") << u"a\nb\tc\r\nd\u2028e"_s << u"a b c  d e"_s << u"a_b_c__d_e"_s;
        QTest::newRow("a surrogate alone") << (u"a"_s + QChar(0xD800) + u"b"_s) << u"ab"_s << u"a_b"_s;
    }
    void charactersThatSteerDisplay()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, replaced);
        QCOMPARE(PlainText::shown(text), shown);
        QCOMPARE(PlainText::replaced(text, u'_'), replaced);
    }

    // The mark after an imported name reads as written, whatever the name holds.
    void importedMarkStandsAfterThePlainName()
    {
        QCOMPARE(ImportedMark::marked(u"qa\u202E"_s, true), u"qa "_s + ImportedMark::mark());
        QCOMPARE(ImportedMark::marked(u"\u2067\u202E"_s, true), ImportedMark::mark());
        // Texts made here are shown as they are.
        QCOMPARE(ImportedMark::marked(u"qa\u200E"_s, false), u"qa\u200E"_s);
    }
};

CORVANE_TEST_MAIN(tst_PlainText)
#include "tst_plaintext.moc"
