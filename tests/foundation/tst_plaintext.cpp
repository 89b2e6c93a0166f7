#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/Precis.h"
#include "support/OddTexts.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTest>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

using namespace Qt::StringLiterals;

namespace {

// Persian "I want" (mi-khaham), whose prefix is joined to the verb by a ZWNJ.
const QString kPersianWithZwnj = u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_s;
// Man, ZWJ, woman, ZWJ, girl: one family emoji.
const QString kFamilyEmoji = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;

} // namespace

Q_DECLARE_METATYPE(PlainText::NameFault::Kind)
Q_DECLARE_METATYPE(PlainText::ScriptScope)

class tst_PlainText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void shownOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain names stay") << u"张三 Müller ناصر 😀 <a> 〉"_s << u"张三 Müller ناصر 😀 <a> 〉"_s;
        QTest::newRow("right-to-left override") << u"\u202Eopall1"_s << u"〈U+202E〉opall1"_s;
        QTest::newRow("override in a file name") << u"\u202Egpj.exe"_s << u"〈U+202E〉gpj.exe"_s;
        QTest::newRow("embeddings and pop") << u"a\u202Ab\u202Bc\u202Cd\u202De"_s
                                            << u"a〈U+202A〉b〈U+202B〉c〈U+202C〉d〈U+202D〉e"_s;
        QTest::newRow("isolates") << u"\u2066a\u2067b\u2068c\u2069"_s << u"〈U+2066〉a〈U+2067〉b〈U+2068〉c〈U+2069〉"_s;
        QTest::newRow("marks") << u"a\u200Eb\u200Fc\u061Cd"_s << u"a〈U+200E〉b〈U+200F〉c〈U+061C〉d"_s;
        QTest::newRow("zero width, byte-order mark, soft hyphen")
            << u"a\u200Bb\uFEFFc\u00ADd\u2060e"_s << u"a〈U+200B〉b〈U+FEFF〉c〈U+00AD〉d〈U+2060〉e"_s;
        QTest::newRow("tag characters") << u"a\U000E0041\U000E007Fb"_s << u"a〈U+E0041〉〈U+E007F〉b"_s;
        QTest::newRow("controls") << QStringView(u"a\x01" u"b\x7F" u"c\u0085d\u009Be").toString()
                                  << u"a〈U+0001〉b〈U+007F〉c〈U+0085〉d〈U+009B〉e"_s;
        QTest::newRow("line breaks and tabs") << u"a\nb\tc\r\nd\u2028e"_s
                                              << u"a〈U+000A〉b〈U+0009〉c〈U+000D〉〈U+000A〉d〈U+2028〉e"_s;
        QTest::newRow("a surrogate alone") << (u"a"_s + QChar(0xD800) + u"b"_s) << u"a〈U+D800〉b"_s;
        QTest::newRow("noncharacters") << (u"a\uFDD0b\uFDEFc"_s + QChar(0xFFFE) + QChar(0xFFFF) + u"\U0010FFFF"_s)
                                       << u"a〈U+FDD0〉b〈U+FDEF〉c〈U+FFFE〉〈U+FFFF〉〈U+10FFFF〉"_s;
        QTest::newRow("fillers that are not seen") << u"a\u3164b\u115F\u1160c\u034Fd\uFFA0"_s
                                                   << u"a〈U+3164〉b〈U+115F〉〈U+1160〉c〈U+034F〉d〈U+FFA0〉"_s;
        // Whatever is typed, a "〈" that is shown opens a code: a typed code is no code.
        QTest::newRow("a code typed") << u"〈U+202E〉opall1"_s << u"〈U+3008〉U+202E〉opall1"_s;
        QTest::newRow("brackets like it") << u"\u2329U+202E\u232A \u27E8x\u27E9"_s
                                          << u"〈U+2329〉U+202E\u232A 〈U+27E8〉x\u27E9"_s;
        // Joiners where they join: kept.
        QTest::newRow("Persian ZWNJ") << kPersianWithZwnj << kPersianWithZwnj;
        QTest::newRow("emoji family") << kFamilyEmoji << kFamilyEmoji;
        QTest::newRow("emoji with modifier and selector")
            << u"\U0001F3C3\U0001F3FD\u200D\u2640\uFE0F \u2764\uFE0F\u200D\U0001F525"_s
            << u"\U0001F3C3\U0001F3FD\u200D\u2640\uFE0F \u2764\uFE0F\u200D\U0001F525"_s;
        QTest::newRow("Devanagari conjunct") << u"\u0915\u094D\u200D\u0937"_s << u"\u0915\u094D\u200D\u0937"_s;
        QTest::newRow("Malayalam chillu of old") << u"\u0D05\u0D35\u0D28\u0D4D\u200D"_s
                                                 << u"\u0D05\u0D35\u0D28\u0D4D\u200D"_s;
        // Joiners that join nothing: shown.
        QTest::newRow("ZWJ between Latin letters") << u"opa\u200Dll1"_s << u"opa〈U+200D〉ll1"_s;
        QTest::newRow("ZWNJ between CJK") << u"张\u200C三"_s << u"张〈U+200C〉三"_s;
        QTest::newRow("joiner at the start") << u"\u200Dopall1"_s << u"〈U+200D〉opall1"_s;
        QTest::newRow("ZWNJ at a word's end")
            << u"\u0639\u0644\u06CC\u200C"_s << u"\u0639\u0644\u06CC〈U+200C〉"_s;
        QTest::newRow("joiner before a blank") << u"\u0645\u06CC\u200C \u062E"_s << u"\u0645\u06CC〈U+200C〉 \u062E"_s;
        QTest::newRow("joiner between two scripts") << u"\u0628\u200Ca"_s << u"\u0628〈U+200C〉a"_s;
        QTest::newRow("ZWNJ between emoji") << u"\U0001F468\u200C\U0001F469"_s << u"\U0001F468〈U+200C〉\U0001F469"_s;
        QTest::newRow("ZWJ after an emoji, before a letter") << u"\U0001F44D\u200Da"_s << u"\U0001F44D〈U+200D〉a"_s;
        QTest::newRow("two joiners") << u"\u0645\u200C\u200C\u062E"_s << u"\u0645〈U+200C〉〈U+200C〉\u062E"_s;
        // The reh joins no letter after it: a ZWNJ there changes nothing (ZWNJ between
        // meem-reh and dal, "\u0645\u0631\u062F" drawn the same).
        QTest::newRow("ZWNJ after a letter that never joins")
            << u"\u0645\u0631\u200C\u062F"_s << u"\u0645\u0631〈U+200C〉\u062F"_s;
        QTest::newRow("ZWNJ past a vowel mark") << u"\u0645\u06CC\u064E\u200C\u062E"_s
                                                << u"\u0645\u06CC\u064E\u200C\u062E"_s;
        // Characters that draw nothing, whatever their category.
        QTest::newRow("braille blank") << u"admin1\u2800"_s << u"admin1〈U+2800〉"_s;
        QTest::newRow("Egyptian blank and Khitan filler")
            << u"a\U00013441b\U00016FE4"_s << u"a〈U+13441〉b〈U+16FE4〉"_s;
        QTest::newRow("default ignorables unassigned") << u"a\u2065b\U000E0080"_s << u"a〈U+2065〉b〈U+E0080〉"_s;
        QTest::newRow("code points not assigned") << u"a\u0378b\U0003FFFDc"_s << u"a〈U+0378〉b〈U+3FFFD〉c"_s;
        // In running text a variation selector picks the form of the character before it.
        QTest::newRow("selectors in text") << u"\u845B\U000E0100 \u2764\uFE0F"_s << u"\u845B\U000E0100 \u2764\uFE0F"_s;
    }
    void shownOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PlainText::shown(text), shown);
        // A character is shown as its code exactly where a name holding it is refused.
        QCOMPARE(PlainText::firstShownAsCode(text).has_value(), shown != text);
    }

    // Names that read alike once the characters that are not seen are taken out: each is shown
    // differently from every other, including one typed to look like another's code.
    void differentNamesNeverLookAlike()
    {
        const QStringList names{u"opall1"_s,
                                u"\u202Eopall1"_s,
                                u"\u202E1llapo"_s,
                                u"opall1\u200B"_s,
                                u"opa\u200Dll1"_s,
                                u"opa\u200Cll1"_s,
                                u"opall1\u2066"_s,
                                u"〈U+202E〉opall1"_s,
                                u"\u2329U+202E\u232Aopall1"_s,
                                u"\u27E8U+202E\u27E9opall1"_s,
                                u"〈U+3008〉U+202E〉opall1"_s,
                                u"opall1\t"_s,
                                u"opall1\n"_s,
                                u"\u202EevorppA"_s,
                                u"Approve"_s};
        QSet<QString> seen;
        for (const QString &name : names) {
            const QString shown = PlainText::shown(name);
            QVERIFY2(!seen.contains(shown), qPrintable(shown));
            seen.insert(shown);
        }
        QCOMPARE(PlainText::shown(u"\u202EevorppA"_s), u"〈U+202E〉evorppA"_s);
        // Nor do texts a hand-made file may hold: surrogates alone, noncharacters, marks.
        QSet<QString> shownOdd;
        for (const QString &text : OddTexts::family()) {
            const QString shown = PlainText::shownName(text);
            QVERIFY2(!shownOdd.contains(shown), qPrintable(shown));
            shownOdd.insert(shown);
        }
    }

    // In a name a space shows as its code wherever it could not be told from another space or
    // from none; one blank between characters shown as they are stays.
    void shownAsName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one blank between words") << u"Ana Lee 张 三"_s << u"Ana Lee 张 三"_s;
        QTest::newRow("blank at the end") << u"opall1 "_s << u"opall1〈U+0020〉"_s;
        QTest::newRow("blank at the start") << u" opall1"_s << u"〈U+0020〉opall1"_s;
        QTest::newRow("blanks at the end") << u"opall1  "_s << u"opall1〈U+0020〉〈U+0020〉"_s;
        QTest::newRow("a blank alone") << u" "_s << u"〈U+0020〉"_s;
        QTest::newRow("two blanks") << u"Ana  Lee"_s << u"Ana〈U+0020〉〈U+0020〉Lee"_s;
        QTest::newRow("no-break space") << u"opa\u00A0ll1"_s << u"opa〈U+00A0〉ll1"_s;
        QTest::newRow("ideographic space") << u"张\u3000三"_s << u"张〈U+3000〉三"_s;
        QTest::newRow("narrow no-break space at the end") << u"opall1\u202F"_s << u"opall1〈U+202F〉"_s;
        QTest::newRow("blank beside a code") << u"a \u200Bb \u202E"_s << u"a〈U+0020〉〈U+200B〉b〈U+0020〉〈U+202E〉"_s;
        QTest::newRow("blank after a kept joiner") << u"\u0D28\u0D4D\u200D \u0D05"_s << u"\u0D28\u0D4D\u200D \u0D05"_s;
        QTest::newRow("what is shown as code in any text") << u"\u202Eopall1\t"_s << u"〈U+202E〉opall1〈U+0009〉"_s;
        QTest::newRow("Persian and emoji") << kPersianWithZwnj + u" "_s + kFamilyEmoji
                                           << kPersianWithZwnj + u" "_s + kFamilyEmoji;
        // Names of one script, or of scripts that go together, as people write them.
        QTest::newRow("Chinese with Latin digits") << u"批准2 张三 No.3"_s << u"批准2 张三 No.3"_s;
        QTest::newRow("Latin word in Chinese") << u"QA 批准"_s << u"QA 批准"_s;
        QTest::newRow("Japanese") << u"山田 たろう カタカナ"_s << u"山田 たろう カタカナ"_s;
        QTest::newRow("Korean") << u"김철수"_s << u"김철수"_s;
        QTest::newRow("Greek") << u"Σωκράτης"_s << u"Σωκράτης"_s;
        QTest::newRow("Cyrillic") << u"Иван Петров"_s << u"Иван Петров"_s;
        QTest::newRow("Latin and Devanagari") << u"Ravi रवि"_s << u"Ravi रवि"_s;
        QTest::newRow("Devanagari conjunct") << u"\u0915\u094D\u200D\u0937"_s << u"\u0915\u094D\u200D\u0937"_s;
        QTest::newRow("composed José") << u"Jos\u00E9"_s << u"Jos\u00E9"_s;
        QTest::newRow("dotless i with a dot") << u"\u0131\u0307"_s << u"\u0131\u0307"_s;
        // Names that pass for others: the characters by which they differ are shown as codes.
        QTest::newRow("braille blank at the end") << u"admin1\u2800"_s << u"admin1〈U+2800〉"_s;
        QTest::newRow("braille blank for a blank") << u"批准\u2800二"_s << u"批准〈U+2800〉二"_s;
        QTest::newRow("decomposed José") << u"Jose\u0301"_s << u"Jose〈U+0301〉"_s;
        QTest::newRow("Angstrom sign") << u"\u212Bngstr\u00F6m"_s << u"〈U+212B〉ngstr\u00F6m"_s;
        QTest::newRow("i with a combining dot") << u"admi\u0307n1"_s << u"admi〈U+0307〉n1"_s;
        QTest::newRow("j with a dot under an acute") << u"j\u0323\u0307"_s << u"j\u0323〈U+0307〉"_s;
        QTest::newRow("a mark twice") << u"Jos\u00E9\u0301"_s << u"Jos\u00E9〈U+0301〉"_s;
        QTest::newRow("Cyrillic o in a Latin name") << u"\u043Epall1"_s << u"〈U+043E〉pall1"_s;
        QTest::newRow("Cyrillic A in a Latin meaning") << u"\u0410pprove"_s << u"〈U+0410〉pprove"_s;
        // The limit on scripts holds in each word: a name written in two languages shows as it
        // is, a word mixing scripts does not.
        QTest::newRow("Greek word beside Chinese and Latin") << u"QA 批准 \u03BF"_s << u"QA 批准 \u03BF"_s;
        QTest::newRow("Latin and Greek words") << u"Dimitra Γεωργίου"_s << u"Dimitra Γεωργίου"_s;
        QTest::newRow("Latin and Cyrillic with a hyphen") << u"Anna Smith-Иванова"_s << u"Anna Smith-Иванова"_s;
        QTest::newRow("meaning in two scripts") << u"Approved / Одобрено"_s << u"Approved / Одобрено"_s;
        QTest::newRow("Greek letter in brackets") << u"Approved (α-test)"_s << u"Approved (α-test)"_s;
        QTest::newRow("Latin letter in a Greek word") << u"Dimitra Γεωργiου"_s << u"Dimitra Γεωργ〈U+0069〉ου"_s;
        QTest::newRow("Cyrillic letter in the second word") << u"Anna Sm\u0456th"_s << u"Anna Sm〈U+0456〉th"_s;
        QTest::newRow("ZWNJ after a reh") << u"\u0645\u0631\u200C\u062F"_s << u"\u0645\u0631〈U+200C〉\u062F"_s;
        QTest::newRow("emoji selector") << u"admin1\uFE0F"_s << u"admin1〈U+FE0F〉"_s;
        QTest::newRow("ideographic variation selector") << u"\u845B\U000E0100西"_s << u"\u845B〈U+E0100〉西"_s;
        QTest::newRow("Mongolian selector") << u"\u1820\u180B"_s << u"\u1820〈U+180B〉"_s;
        QTest::newRow("Hangul filler") << u"김\u3164철수"_s << u"김〈U+3164〉철수"_s;
        QTest::newRow("private use") << u"admin\uE000"_s << u"admin〈U+E000〉"_s;
    }
    void shownAsName()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PlainText::shownName(text), shown);
        // A typed name is refused exactly where it would not be shown as typed.
        QCOMPARE(PlainText::nameFault(text).has_value(), shown != text);
    }

    // Every space but U+0020 shows as its code in a name, and as it is in running text, where
    // a no-break space is ordinary typography.
    void spacesOtherThanTheBlank()
    {
        QList<char32_t> spaces;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == u' ' || QChar::category(c) != QChar::Separator_Space)
                continue;
            spaces.append(c);
            const QString text = u"opa"_s + QString::fromUcs4(&c, 1) + u"ll1"_s;
            QCOMPARE(PlainText::shownName(text), u"opa"_s + PlainText::codeOf(c) + u"ll1"_s);
            QCOMPARE(PlainText::shown(text), text);
            const std::optional<PlainText::NameFault> fault = PlainText::nameFault(text);
            QVERIFY(fault);
            QCOMPARE(fault->kind, PlainText::NameFault::Kind::OtherSpace);
            QCOMPARE(fault->character, c);
        }
        const QList<char32_t> expected{0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                       0x2007, 0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000};
        QCOMPARE(spaces, expected);
    }

    // Names that read alike when every space is read as a blank, runs of blanks as one and
    // blanks at the ends not at all: shown as names, no two read alike.
    void namesWithSpacesNeverLookAlike()
    {
        const QStringList names{u"opall1"_s,        u"opall1 "_s,         u" opall1"_s,         u"opall1  "_s,
                                u"opall1\u00A0"_s,  u"\u00A0opall1"_s,    u"opall1\u3000"_s,    u"opall1\u2007"_s,
                                u"opa ll1"_s,       u"opa  ll1"_s,        u"opa\u00A0ll1"_s,    u"opa\u202Fll1"_s,
                                u"opa\u2009ll1"_s,  u"opa \u00A0ll1"_s,   u"opall1〈U+0020〉"_s, u"opall1 \u200B"_s,
                                u"opall1\u200B"_s};
        const auto asRead = [](QString text) {
            for (QChar &c : text) {
                if (c.category() == QChar::Separator_Space)
                    c = u' ';
            }
            return text.simplified();
        };
        QSet<QString> seen;
        for (const QString &name : names) {
            const QString read = asRead(PlainText::shownName(name));
            QVERIFY2(!seen.contains(read), qPrintable(read));
            seen.insert(read);
        }
    }

    // Why a typed name is refused, as the refusal tells it.
    void nameFaults_data()
    {
        using Kind = PlainText::NameFault::Kind;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<uint>("character");
        QTest::addColumn<int>("at");
        QTest::addColumn<PlainText::ScriptScope>("scope");
        const auto words = PlainText::ScriptScope::Words;
        const auto whole = PlainText::ScriptScope::WholeName;
        QTest::newRow("blank at the end") << u"opall1 "_s << Kind::SpaceAtEdge << 0x20u << 6 << words;
        QTest::newRow("no-break space at the start") << u"\u00A0opall1"_s << Kind::SpaceAtEdge << 0xA0u << 0 << words;
        QTest::newRow("edge before a code") << u"op\u202Eall1\u3000"_s << Kind::SpaceAtEdge << 0x3000u << 7 << words;
        QTest::newRow("no-break space inside") << u"opa\u00A0ll1"_s << Kind::OtherSpace << 0xA0u << 3 << words;
        QTest::newRow("override before a thin space") << u"o\u202Epa\u2009ll1"_s << Kind::Character << 0x202Eu << 1 << words;
        QTest::newRow("thin space before a tab") << u"o\u2009pa\tll1"_s << Kind::OtherSpace << 0x2009u << 1 << words;
        QTest::newRow("two blanks") << u"opa  ll1"_s << Kind::SpaceRun << 0x20u << 4 << words;
        QTest::newRow("two blanks after a zero width") << u"\u200Bopa  ll1"_s << Kind::Character << 0x200Bu << 0 << words;
        QTest::newRow("blank before a zero width") << u"opa \u200Bll1"_s << Kind::Character << 0x200Bu << 4 << words;
        QTest::newRow("braille blank") << u"批准\u2800二"_s << Kind::Character << 0x2800u << 2 << words;
        QTest::newRow("variation selector") << u"Approve\uFE00"_s << Kind::Character << 0xFE00u << 7 << words;
        QTest::newRow("decomposed") << u"Jose\u0301"_s << Kind::Character << 0x0301u << 4 << words;
        QTest::newRow("dot on an i") << u"admi\u0307n1"_s << Kind::HiddenMark << 0x0307u << 4 << words;
        QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << Kind::MixedScripts << 0x043Eu << 0 << words;
        QTest::newRow("Cyrillic A after a thin space") << u"\u0410pp\u2009rove"_s << Kind::MixedScripts << 0x0410u << 0
                                                       << words;
        QTest::newRow("beyond the first word") << u"Bo \u0410pprove"_s << Kind::MixedScripts << 0x0410u << 3 << words;
        QTest::newRow("outside the basic plane") << u"\U0001D400\u0410pprove"_s << Kind::MixedScripts << 0x0410u << 1
                                                 << words;
        // One identifier: its words together.
        QTest::newRow("user name of two scripts") << u"ivan \u0418\u0432\u0430\u043D"_s << Kind::MixedScripts << 0x418u
                                                  << 5 << whole;
        QTest::newRow("the same as a full name") << u"ivan \u0418\u0432\u0430\u043D \u0456van"_s << Kind::MixedScripts
                                                 << 0x456u << 10 << words;
    }

    // Names whose every character is seen still pass for each other when they look alike
    // (their skeletons are one): that is what keeps a new one from being taken.
    void namesThatLookAlike_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("alike");
        QTest::newRow("Cyrillic A") << u"\u0410pprove"_s << u"Approve"_s << true;
        QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << u"opall1"_s << true;
        QTest::newRow("all Cyrillic") << u"\u0440\u043E\u0435"_s << u"poe"_s << true;
        QTest::newRow("composed and decomposed") << u"Jos\u00E9"_s << u"Jose\u0301"_s << true;
        QTest::newRow("digit one and letter l") << u"admin1"_s << u"adminl"_s << true;
        QTest::newRow("rn and m") << u"adrnin1"_s << u"admin1"_s << true;
        // Names are found in any letter case at the login: a case is no difference.
        QTest::newRow("letter case") << u"Admin1"_s << u"admin1"_s << true;
        QTest::newRow("Cyrillic capitals beside small Latin") << u"\u0421\u041E\u0421\u041E12"_s << u"coco12"_s << true;
        // Compatibility and width forms are their letters.
        QTest::newRow("fullwidth") << u"ｏｐａｌｌ１"_s << u"opall1"_s << true;
        QTest::newRow("one fullwidth digit") << u"admin１"_s << u"admin1"_s << true;
        QTest::newRow("fullwidth capitals") << u"Ａｐｐｒｏｖｅ"_s << u"Approve"_s << true;
        QTest::newRow("feminine ordinal") << u"\u00AAdmin1"_s << u"admin1"_s << true;
        QTest::newRow("masculine ordinal") << u"c\u00BAc\u00BA12"_s << u"coco12"_s << true;
        QTest::newRow("superscript one") << u"admin\u00B9"_s << u"admin1"_s << true;
        QTest::newRow("superscript i") << u"adm\u2071n1"_s << u"admin1"_s << true;
        QTest::newRow("circled one") << u"admin\u2460"_s << u"admin1"_s << true;
        QTest::newRow("circled a") << u"\u24D0pprove"_s << u"Approve"_s << true;
        QTest::newRow("modifier a") << u"\u1D43pprove"_s << u"Approve"_s << true;
        QTest::newRow("square in") << u"\u33CCfo01"_s << u"info01"_s << true;
        QTest::newRow("spaces") << u"QA\u00A0 review "_s << u"QA review"_s << true;
        QTest::newRow("zero width") << u"opall1\u200B"_s << u"opall1"_s << true;
        // What people see is compared in each case alike, the name as it stands, in small
        // letters and in capitals: case-folded alone, a capital I is a small i and no longer
        // an l, and a Cyrillic capital is no longer a Latin one.
        QTest::newRow("capital I beside small l") << u"opaII1"_s << u"opall1"_s << true;
        QTest::newRow("capital O beside zero") << u"adminO1"_s << u"admin01"_s << true;
        QTest::newRow("capital I inside a meaning") << u"InvaIid"_s << u"Invalid"_s << true;
        QTest::newRow("Cyrillic capitals beside Latin capitals") << u"\u041E\u041A"_s << u"OK"_s << true;
        QTest::newRow("Cyrillic capitals beside small Latin, in capitals") << u"\u0412\u041E\u0412123"_s << u"bob123"_s
                                                                            << true;
        QTest::newRow("Cyrillic capitals and an underscore") << u"\u0408_\u0405\u041C\u0406\u0422\u041D1"_s
                                                             << u"j_smith1"_s << true;
        QTest::newRow("two names of different letters") << u"admin01"_s << u"admin02"_s << false;
        // In capitals the micro sign is the Greek capital mu, which is drawn as an M.
        QTest::newRow("micro sign beside m, in capitals") << u"Checked 5 \u00B5g"_s << u"Checked 5 mg"_s << true;
        QTest::newRow("micro sign beside u") << u"Checked 5 \u00B5g"_s << u"Checked 5 ug"_s << false;
        QTest::newRow("two Chinese names") << u"张三"_s << u"张山"_s << false;
        QTest::newRow("the same name") << u"admin1"_s << u"admin1"_s << false;
        QTest::newRow("a blank between") << u"opa ll1"_s << u"opall1"_s << false;
        // The standard's own limit: ICU's confusable data keeps the Cyrillic palochka apart from
        // "l" although many fonts draw the two alike.
        QTest::newRow("palochka beside l") << u"admin\u04CF"_s << u"adminl"_s << false;
    }
    void namesThatLookAlike()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QFETCH(bool, alike);
        const QStringList others{u"someone"_s, other};
        QCOMPARE(PlainText::lookAlike(name, others), alike ? std::optional(other) : std::nullopt);
    }

    // Every code point as a name of its own, against what ICU says of it: nothing that is not
    // seen, not assigned or private passes; letters of the scripts names are written in do,
    // in their composed form. A name is refused exactly where it is not shown as typed.
    void everyCodePointAsAName()
    {
        const QList<UScriptCode> writtenIn{USCRIPT_LATIN,      USCRIPT_GREEK,    USCRIPT_CYRILLIC, USCRIPT_ARMENIAN,
                                           USCRIPT_HEBREW,     USCRIPT_ARABIC,   USCRIPT_DEVANAGARI, USCRIPT_BENGALI,
                                           USCRIPT_TAMIL,      USCRIPT_THAI,     USCRIPT_GEORGIAN, USCRIPT_HANGUL,
                                           USCRIPT_HIRAGANA,   USCRIPT_KATAKANA, USCRIPT_HAN,      USCRIPT_ETHIOPIC};
        qsizetype refused = 0;
        qsizetype lettersPassed = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const QString name = QChar::requiresSurrogates(c) ? QString::fromUcs4(&c, 1) : QString(QChar(char16_t(c)));
            const std::optional<PlainText::NameFault> fault = PlainText::nameFault(name);
            const bool shownAsTyped = PlainText::shownName(name) == name;
            if (fault.has_value() == shownAsTyped)
                QFAIL(qPrintable(u"refused and shown disagree on "_s + PlainText::codeName(c)));
            const UChar32 u = UChar32(c);
            const int category = u_charType(u);
            const bool unseen = u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
                                || u_hasBinaryProperty(u, UCHAR_WHITE_SPACE) || PlainText::drawsNothing(c);
            const bool notAGlyph = category == U_UNASSIGNED || category == U_PRIVATE_USE_CHAR || category == U_SURROGATE
                                   || category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
            if (unseen || notAGlyph) {
                if (!fault)
                    QFAIL(qPrintable(u"passes although not seen: "_s + PlainText::codeName(c)));
                ++refused;
                continue;
            }
            UErrorCode status = U_ZERO_ERROR;
            if ((U_GET_GC_MASK(u) & U_GC_L_MASK) && writtenIn.contains(uscript_getScript(u, &status))
                && u_getIntPropertyValue(u, UCHAR_NFC_QUICK_CHECK) == UNORM_YES) {
                if (fault)
                    QFAIL(qPrintable(u"a letter refused: "_s + PlainText::codeName(c)));
                ++lettersPassed;
            }
        }
        // What no property says draws nothing, found by its Unicode name.
        for (const char32_t blank : {0x2800, 0x13441, 0x13442, 0x16FE4})
            QVERIFY(PlainText::drawsNothing(blank));
        QVERIFY(!PlainText::drawsNothing(u'a'));
        QVERIFY(!PlainText::drawsNothing(0x2422)); // BLANK SYMBOL, drawn as a crossed b
        QVERIFY(refused > 0 && lettersPassed > 0);
    }
    void nameFaults()
    {
        QFETCH(QString, text);
        QFETCH(PlainText::NameFault::Kind, kind);
        QFETCH(uint, character);
        QFETCH(int, at);
        QFETCH(PlainText::ScriptScope, scope);
        const std::optional<PlainText::NameFault> fault = PlainText::nameFault(text, scope);
        QVERIFY(fault);
        QCOMPARE(fault->kind, kind);
        QCOMPARE(uint(fault->character), character);
        QCOMPARE(fault->at, qsizetype(at));
        QCOMPARE(Precis::codePoints(text).at(at), char32_t(character));
    }

    // Where a refusal says a character stands: by the characters as they are seen.
    void seenCharacterNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<int>("number");
        QTest::newRow("first") << u"opall1"_s << 0 << 1;
        QTest::newRow("last") << u"opall1"_s << 5 << 6;
        QTest::newRow("a mark is its letter's") << u"Jose\u0301x"_s << 4 << 4;
        QTest::newRow("after a mark") << u"Jose\u0301x"_s << 5 << 5;
        QTest::newRow("after a pair of surrogates") << u"\U0001F600ab"_s << 1 << 2;
        QTest::newRow("inside an emoji sequence") << (u"a"_s + kFamilyEmoji + u"b"_s) << 3 << 2;
        QTest::newRow("after an emoji sequence") << (u"a"_s + kFamilyEmoji + u"b"_s) << 6 << 3;
    }
    void seenCharacterNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, codePoint);
        QFETCH(int, number);
        QCOMPARE(PlainText::seenCharacterNumber(text, codePoint), qsizetype(number));
    }

    void shownOverSeveralLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line breaks stay") << u"Pallet 3\nReefer 7\r\nDock"_s << u"Pallet 3\nReefer 7\nDock"_s;
        QTest::newRow("a carriage return alone") << u"a\rb"_s << u"a〈U+000D〉b"_s;
        QTest::newRow("tab and separator") << u"a\tb\u2029c"_s << u"a〈U+0009〉b〈U+2029〉c"_s;
        QTest::newRow("override on a line") << u"x\n\u202Eyz"_s << u"x\n〈U+202E〉yz"_s;
    }
    void shownOverSeveralLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PlainText::shownLines(text), shown);
    }

    void codes()
    {
        QCOMPARE(PlainText::codeName(0x202E), u"U+202E"_s);
        QCOMPARE(PlainText::codeName(0x9), u"U+0009"_s);
        QCOMPARE(PlainText::codeOf(0xE0041), u"〈U+E0041〉"_s);
        QCOMPARE(PlainText::codeOf(0x10FFFF), u"〈U+10FFFF〉"_s);
        QCOMPARE(PlainText::firstShownAsCode(u"ab\u200Bc\u202E"_s), std::optional<char32_t>(0x200B));
        QCOMPARE(PlainText::firstShownAsCode(kPersianWithZwnj), std::nullopt);
    }

    // File names are cut between characters as they are seen: never inside a code, a surrogate
    // pair or an emoji sequence, and no joiner is left at the end.
    void cutToUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("cut");
        QTest::newRow("short enough") << u"abc"_s << 3 << u"abc"_s;
        QTest::newRow("ASCII") << u"abcdef"_s << 4 << u"abcd"_s;
        QTest::newRow("not inside a code") << u"ab〈U+202E〉cd"_s << 10 << u"ab"_s;
        QTest::newRow("after a whole code") << u"ab〈U+202E〉cd"_s << 15 << u"ab〈U+202E〉c"_s;
        QTest::newRow("not inside a surrogate pair") << u"ab😀"_s << 5 << u"ab"_s;
        QTest::newRow("not inside an emoji sequence") << (u"a"_s + kFamilyEmoji) << 12 << u"a"_s;
        QTest::newRow("no joiner at the end") << kPersianWithZwnj << 7 << u"\u0645\u06CC"_s;
    }
    void cutToUtf8()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, cut);
        const QString kept = PlainText::cutToUtf8(text, bytes);
        QCOMPARE(kept, cut);
        QVERIFY(kept.toUtf8().size() <= bytes);
    }

    // The mark after an imported name reads as written, whatever the name holds; a name made
    // here is shown the same way, without the mark.
    void importedMarkStandsAfterTheShownName()
    {
        QCOMPARE(ImportedMark::marked(u"qa\u202E"_s, true), u"qa〈U+202E〉 "_s + ImportedMark::mark());
        QCOMPARE(ImportedMark::marked(u""_s, true), ImportedMark::mark());
        QCOMPARE(ImportedMark::marked(u"qa\u200E"_s, false), u"qa〈U+200E〉"_s);
        QCOMPARE(ImportedMark::marked(u"qa"_s, false), u"qa"_s);
        // A name shows its spaces as a name does; a text keeps them.
        QCOMPARE(ImportedMark::markedName(u"qa "_s, true), u"qa〈U+0020〉 "_s + ImportedMark::mark());
        QCOMPARE(ImportedMark::markedName(u"q\u00A0a"_s, false), u"q〈U+00A0〉a"_s);
        QCOMPARE(ImportedMark::marked(u"q\u00A0a "_s, false), u"q\u00A0a "_s);
    }
};

CORVANE_TEST_MAIN(tst_PlainText)
#include "tst_plaintext.moc"
