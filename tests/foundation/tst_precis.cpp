// Names taken by the PRECIS profiles: the derived property of each code point as the
// framework's algorithm gives it from ICU's properties, what a user name and a nickname are
// mapped to, and what each refuses, where.

#include "foundation/Precis.h"
#include "support/SuiteMain.h"

#include <QTest>

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

// The data tables hold their cells by meta-type, and addColumn and QFETCH look the two enums up
// there. The macro specialises a Qt template, so it has to stand at global scope, ahead of the
// first use.
Q_DECLARE_METATYPE(Precis::Property)
Q_DECLARE_METATYPE(Precis::Profile)

namespace {

using Kind = Precis::Fault::Kind;

// "none" for a name the profile takes.
QString faultText(const std::optional<Precis::Fault> &fault)
{
    if (!fault)
        return u"none"_s;
    // Indexed by the numeric value of the kind, so the texts must keep the order in which
    // Fault::Kind declares its values. A kind added to the enum needs its text here, at the same
    // position.
    static const char *const kinds[] = {"disallowed", "context", "direction", "space at edge", "space run"};
    // Kind and position go into one string, so a single comparison checks both: a fault of the
    // first kind at 5 reads "disallowed at 5", exactly as the rows of take_data spell it.
    return QString::fromLatin1(kinds[int(fault->kind)]) + u" at "_s + QString::number(fault->at);
}

} // namespace

// Qt Test calls each slot ending in _data first to fill a table, then runs the slot of the same
// name once per row. The last test has no table and walks through the code points itself.
class TestPrecis : public QObject
{
    Q_OBJECT

private slots:
    // One row per step of the algorithm, and the steps whose order decides: an exception
    // before anything, a joiner (a default ignorable) before the ignorables, the ignorables
    // and old jamo before the letters they are, a compatibility form before its category.
    void derivedProperty_data()
    {
        using P = Precis::Property;
        // The type of a cell must match its column exactly, which is why the code points below
        // carry the u suffix: a plain 0x61 is an int, and Qt Test rejects it for a uint column.
        QTest::addColumn<uint>("code");
        QTest::addColumn<P>("property");
        QTest::newRow("ASCII letter") << 0x61u << P::Valid;
        QTest::newRow("ASCII punctuation") << 0x40u << P::Valid;
        QTest::newRow("ASCII space") << 0x20u << P::FreeformOnly;
        QTest::newRow("letter with accent") << 0xE9u << P::Valid;
        QTest::newRow("Han") << 0x6279u << P::Valid;
        QTest::newRow("combining acute") << 0x0301u << P::Valid;
        QTest::newRow("Devanagari virama") << 0x094Du << P::Valid;
        QTest::newRow("modifier letter apostrophe") << 0x02BCu << P::Valid;
        QTest::newRow("sharp s, an exception") << 0xDFu << P::Valid;
        QTest::newRow("final sigma, an exception") << 0x03C2u << P::Valid;
        // Its general category is letter number (Nl), which is not among the letters and digits
        // the algorithm takes as Valid, so this row holds only through the exception list.
        QTest::newRow("ideographic zero, an exception") << 0x3007u << P::Valid;
        QTest::newRow("middle dot") << 0xB7u << P::OtherContext;
        QTest::newRow("katakana middle dot") << 0x30FBu << P::OtherContext;
        QTest::newRow("Arabic-Indic digit") << 0x0663u << P::OtherContext;
        QTest::newRow("extended Arabic-Indic digit") << 0x06F3u << P::OtherContext;
        // By category tatweel is a modifier letter (Lm) and would come out Valid. The exceptions
        // have to be asked first for it to be refused.
        QTest::newRow("tatweel, an exception") << 0x0640u << P::Disallowed;
        QTest::newRow("zero-width non-joiner") << 0x200Cu << P::JoinControl;
        QTest::newRow("zero-width joiner") << 0x200Du << P::JoinControl;
        QTest::newRow("zero-width space") << 0x200Bu << P::Disallowed;
        QTest::newRow("soft hyphen") << 0xADu << P::Disallowed;
        QTest::newRow("variation selector") << 0xFE0Fu << P::Disallowed;
        // Three steps could claim U+3164: it is a letter, it has a compatibility form, and it is a
        // default ignorable. Asking the compatibility form first would give FreeformOnly, so the
        // ignorables must come earlier.
        QTest::newRow("Hangul filler, ignorable and compatibility") << 0x3164u << P::Disallowed;
        QTest::newRow("old Hangul jamo") << 0x1100u << P::Disallowed;
        QTest::newRow("Hangul syllable") << 0xAC00u << P::Valid;
        QTest::newRow("control") << 0x07u << P::Disallowed;
        QTest::newRow("private use") << 0xE000u << P::Disallowed;
        // ICU gives noncharacters the same category as code points not yet assigned (Cn), so the
        // category alone would make this one Unassigned. Compare U+0378 below, whose row changes
        // once Unicode assigns it.
        QTest::newRow("noncharacter") << 0xFDD0u << P::Disallowed;
        QTest::newRow("surrogate") << 0xD800u << P::Disallowed;
        QTest::newRow("line separator") << 0x2028u << P::Disallowed;
        QTest::newRow("not assigned") << 0x0378u << P::Unassigned;
        QTest::newRow("feminine ordinal, a letter with compatibility form") << 0xAAu << P::FreeformOnly;
        QTest::newRow("superscript one") << 0xB9u << P::FreeformOnly;
        QTest::newRow("circled one") << 0x2460u << P::FreeformOnly;
        QTest::newRow("circled a") << 0x24D0u << P::FreeformOnly;
        QTest::newRow("modifier small a") << 0x1D43u << P::FreeformOnly;
        QTest::newRow("square in") << 0x33CCu << P::FreeformOnly;
        QTest::newRow("fi ligature") << 0xFB01u << P::FreeformOnly;
        QTest::newRow("fullwidth A") << 0xFF21u << P::FreeformOnly;
        QTest::newRow("no-break space") << 0xA0u << P::FreeformOnly;
        // The decomposition here is canonical, not a compatibility one, but composition never puts
        // the letter back together. NFKC therefore still changes it to U+0915 U+093C, and a code
        // point that NFKC changes is FreeformOnly.
        QTest::newRow("Devanagari qa, excluded from composition") << 0x0958u << P::FreeformOnly;
        QTest::newRow("titlecase dz") << 0x01C5u << P::FreeformOnly;
        QTest::newRow("Roman numeral") << 0x2163u << P::FreeformOnly;
        QTest::newRow("heavy check mark") << 0x2714u << P::FreeformOnly;
        QTest::newRow("right single quotation mark") << 0x2019u << P::FreeformOnly;
        QTest::newRow("ideographic full stop") << 0x3002u << P::FreeformOnly;
        QTest::newRow("enclosing circle") << 0x20DDu << P::FreeformOnly;
        QTest::newRow("emoji") << 0x1F600u << P::FreeformOnly;
    }
    void derivedProperty()
    {
        QFETCH(uint, code);
        QFETCH(Precis::Property, property);
        QCOMPARE(Precis::derivedProperty(code), property);
    }

    // What each profile stores of a typed name, and the first thing it refuses, by the index of
    // the typed code point.
    void take_data()
    {
        using Pr = Precis::Profile;
        QTest::addColumn<Pr>("profile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Positions count code points, not QString units. In the emoji sequence row the joiner is
        // at 3, after q, a and one emoji, though that emoji takes two units and the joiner's
        // offset in the string is 4.
        QTest::addColumn<QString>("fault");
        const Pr user = Pr::UsernameCaseMapped;
        const Pr nick = Pr::Nickname;
        // The capital survives in the stored text. Letter case is levelled only in comparisonForm,
        // whose rows further down treat QAUser1 and qauser1 as one name.
        QTest::newRow("user: plain") << user << u"Opall1"_s << u"Opall1"_s << u"none"_s;
        QTest::newRow("user: fullwidth") << user << u"ｏｐａｌｌ１"_s << u"opall1"_s << u"none"_s;
        QTest::newRow("user: one fullwidth digit") << user << u"admin１"_s << u"admin1"_s << u"none"_s;
        // Three typed code points become two: the width mapping turns the halfwidth voiced mark
        // into the combining U+3099, and composition then joins it to the preceding letter.
        // Composing before the width mapping would leave them apart.
        QTest::newRow("user: halfwidth katakana") << user << u"ｶﾞｷ"_s << u"ガキ"_s << u"none"_s;
        QTest::newRow("user: ideographic space is a blank") << user << u"张三\u3000opall"_s << u"张三 opall"_s << u"none"_s;
        QTest::newRow("user: decomposed") << user << u"Jose\u0301"_s << u"Jos\u00E9"_s << u"none"_s;
        QTest::newRow("user: two parts") << user << u"opa ll1"_s << u"opa ll1"_s << u"none"_s;
        QTest::newRow("user: at sign") << user << u"qa@plant2"_s << u"qa@plant2"_s << u"none"_s;
        QTest::newRow("user: Catalan l·l") << user << u"col\u00B7lega"_s << u"col\u00B7lega"_s << u"none"_s;
        QTest::newRow("user: Devanagari with ZWJ") << user << u"\u0915\u094D\u200D\u0937"_s << u"\u0915\u094D\u200D\u0937"_s
                                                   << u"none"_s;
        QTest::newRow("user: Persian with ZWNJ") << user << u"\u0645\u06CC\u200C\u062E"_s << u"\u0645\u06CC\u200C\u062E"_s
                                                 << u"none"_s;
        QTest::newRow("user: Hebrew with digits") << user << u"\u05D3\u05D5\u05D3123"_s << u"\u05D3\u05D5\u05D3123"_s
                                                  << u"none"_s;
        // Direction is judged for each part between blanks, not for the whole name. Taken as one
        // run, this left-to-right start followed by Arabic letters would fail like the "Hebrew in
        // a Latin part" row.
        QTest::newRow("user: Latin part and Arabic part") << user << u"ali \u0639\u0644\u064A"_s
                                                          << u"ali \u0639\u0644\u064A"_s << u"none"_s;
        // The letter case is mapped before the string class is asked: a capital with
        // prosgegrammeni is a titlecase letter, its small letter with ypogegrammeni is taken.
        QTest::newRow("user: Greek capitals with prosgegrammeni") << user << u"\u0391\u0398\u0397\u039D\u1FBC"_s
                                                                   << u"\u0391\u0398\u0397\u039D\u1FBC"_s << u"none"_s;
        QTest::newRow("user: Greek small letters with ypogegrammeni") << user << u"\u03B1\u03B8\u03B7\u03BD\u1FB3"_s
                                                                       << u"\u03B1\u03B8\u03B7\u03BD\u1FB3"_s << u"none"_s;
        QTest::newRow("user: capital theta symbol is stored as the capital theta")
            << user << u"\u03F4\u03B5\u03CC\u03C2"_s << u"\u0398\u03B5\u03CC\u03C2"_s << u"none"_s;
        // The small letter of U+03F9 is U+03F2, which has a compatibility form and is therefore
        // FreeformOnly, a property that user names do not admit.
        QTest::newRow("user: a capital whose small letter is a symbol") << user << u"\u03F9\u03B1"_s << u"\u03F9\u03B1"_s
                                                                        << u"disallowed at 0"_s;
        QTest::newRow("user: feminine ordinal") << user << u"\u00AAdmin1"_s << u"\u00AAdmin1"_s << u"disallowed at 0"_s;
        QTest::newRow("user: circled digit") << user << u"admin\u2460"_s << u"admin\u2460"_s << u"disallowed at 5"_s;
        QTest::newRow("user: ligature") << user << u"\uFB01nance"_s << u"\uFB01nance"_s << u"disallowed at 0"_s;
        QTest::newRow("user: symbol") << user << u"ok\u2714"_s << u"ok\u2714"_s << u"disallowed at 2"_s;
        // Only wide and narrow forms are mapped for a user name. U+3000 is the wide form of the
        // blank and becomes one, while U+00A0 is no width variant, so it stays as typed and is
        // refused.
        QTest::newRow("user: no-break space") << user << u"opa\u00A0ll1"_s << u"opa\u00A0ll1"_s << u"disallowed at 3"_s;
        QTest::newRow("user: blank at the start") << user << u" opall1"_s << u" opall1"_s << u"space at edge at 0"_s;
        // A user name is not trimmed: the ideographic space becomes a plain blank, stays in the
        // stored text and is then reported. The nickname profile drops the same character in its
        // first row below.
        QTest::newRow("user: ideographic space at the end") << user << u"opall1\u3000"_s << u"opall1 "_s
                                                            << u"space at edge at 6"_s;
        // The first blank, at 3, is allowed by itself; the fault points at the second one, which
        // makes the run.
        QTest::newRow("user: two blanks") << user << u"opa  ll1"_s << u"opa  ll1"_s << u"space run at 4"_s;
        QTest::newRow("user: joiner between Latin letters") << user << u"opa\u200Dll1"_s << u"opa\u200Dll1"_s
                                                            << u"context at 3"_s;
        QTest::newRow("user: middle dot between other letters") << user << u"ab\u00B7cd"_s << u"ab\u00B7cd"_s
                                                                << u"context at 2"_s;
        // Each kind of digit is allowed only where the other is absent. Both digits break that
        // rule here, and the first of them, at 1, is the one reported.
        QTest::newRow("user: Arabic digits of both kinds") << user << u"\u0639\u0661\u06F2"_s << u"\u0639\u0661\u06F2"_s
                                                           << u"context at 1"_s;
        // A part holding right-to-left letters must begin with a letter, so the digit at 0 is the
        // fault. The same digits after the letters are taken in the "Hebrew with digits" row.
        QTest::newRow("user: digits before Hebrew") << user << u"123\u05D3\u05D5\u05D3"_s << u"123\u05D3\u05D5\u05D3"_s
                                                    << u"direction at 0"_s;
        QTest::newRow("user: Hebrew in a Latin part") << user << u"abc\u05D3\u05D5\u05D3"_s
                                                      << u"abc\u05D3\u05D5\u05D3"_s << u"direction at 3"_s;
        QTest::newRow("user: zero width") << user << u"opall1\u200B"_s << u"opall1\u200B"_s << u"disallowed at 6"_s;
        QTest::newRow("user: override") << user << u"\u202Eopall1"_s << u"\u202Eopall1"_s << u"disallowed at 0"_s;

        // Every kind of space is first made a plain blank, then the ends are trimmed and runs
        // shortened. The blank, U+00A0 and blank between the words thus end as a single one.
        QTest::newRow("nick: spaces trimmed and single") << nick << u"  Ada \u00A0 Lovelace\u3000"_s << u"Ada Lovelace"_s
                                                         << u"none"_s;
        QTest::newRow("nick: fullwidth") << nick << u"Ａｐｐｒｏｖｅ"_s << u"Approve"_s << u"none"_s;
        // Stored nicknames get the width mapping but not the full compatibility mapping, which
        // would turn this into "approve". That step belongs to comparisonForm.
        QTest::newRow("nick: circled letter kept") << nick << u"\u24D0pprove"_s << u"\u24D0pprove"_s << u"none"_s;
        QTest::newRow("nick: square in kept") << nick << u"\u33CCfo"_s << u"\u33CCfo"_s << u"none"_s;
        QTest::newRow("nick: micro sign and superscript kept") << nick << u"Checked 5 \u00B5g/m\u00B3"_s
                                                               << u"Checked 5 \u00B5g/m\u00B3"_s << u"none"_s;
        // NFKC turns U+00A8 into a blank followed by U+0308. Storing that form would put a blank
        // at the start, so the character is kept as typed.
        QTest::newRow("nick: diaeresis brings a blank") << nick << u"\u00A8x"_s << u"\u00A8x"_s << u"none"_s;
        QTest::newRow("nick: Chinese name with middle dot") << nick << u"迈克尔·杰克逊"_s << u"迈克尔·杰克逊"_s << u"none"_s;
        QTest::newRow("nick: Greek ano teleia between letters") << nick << u"x\u0387y"_s << u"x\u00B7y"_s << u"none"_s;
        QTest::newRow("nick: middle dot after a blank") << nick << u"QA \u00B7 OK"_s << u"QA \u00B7 OK"_s
                                                        << u"context at 3"_s;
        QTest::newRow("nick: Catalan l with middle dot") << nick << u"Co\u0140lecci\u00F3"_s << u"Co\u0140lecci\u00F3"_s
                                                         << u"none"_s;
        QTest::newRow("nick: katakana middle dot in Japanese") << nick << u"マイケル・ジャクソン"_s
                                                               << u"マイケル・ジャクソン"_s << u"none"_s;
        // The katakana middle dot needs at least one Hiragana, Katakana or Han character somewhere
        // in the name. The dot itself does not count, so between A and B it is refused.
        QTest::newRow("nick: katakana middle dot in Latin") << nick << u"A\u30FBB"_s << u"A\u30FBB"_s << u"context at 1"_s;
        QTest::newRow("nick: symbol") << nick << u"Approved \u2714"_s << u"Approved \u2714"_s << u"none"_s;
        QTest::newRow("nick: Persian ZWNJ") << nick << u"\u0645\u06CC\u200C\u062E"_s << u"\u0645\u06CC\u200C\u062E"_s
                                            << u"none"_s;
        // A non-joiner outside the virama rule must stand between letters that would otherwise
        // connect. Reh does not connect to the letter after it, so there is nothing to separate;
        // the yeh in the row above does connect.
        QTest::newRow("nick: ZWNJ after a reh") << nick << u"\u0645\u0631\u200C\u062F"_s << u"\u0645\u0631\u200C\u062F"_s
                                                << u"context at 2"_s;
        QTest::newRow("nick: Malayalam chillu of old") << nick << u"\u0D05\u0D35\u0D28\u0D4D\u200D"_s
                                                       << u"\u0D05\u0D35\u0D28\u0D4D\u200D"_s << u"none"_s;
        // The joiner of an emoji sequence joins nothing the standard's rules know.
        QTest::newRow("nick: emoji sequence") << nick << u"qa\U0001F469\u200D\U0001F4BB"_s
                                              << u"qa\U0001F469\u200D\U0001F4BB"_s << u"context at 3"_s;
        QTest::newRow("nick: zero width") << nick << u"Bo\u200B"_s << u"Bo\u200B"_s << u"disallowed at 2"_s;
        QTest::newRow("nick: variation selector") << nick << u"OK\u2714\uFE0F"_s << u"OK\u2714\uFE0F"_s
                                                  << u"disallowed at 3"_s;
        // A tab is a control character, not a space separator, so it is not turned into a blank as
        // U+00A0 is.
        QTest::newRow("nick: tab") << nick << u"a\tb"_s << u"a\tb"_s << u"disallowed at 1"_s;
        // U+314B by itself has a compatibility form, but NFKC makes it U+110F, an old jamo, which
        // is Disallowed. The name is refused on that account, while the returned text still shows
        // what was typed.
        QTest::newRow("nick: compatibility jamo become old jamo") << nick << u"\u314B\u314B"_s << u"\u314B\u314B"_s
                                                                  << u"disallowed at 0"_s;
        // An empty result carries no fault, so a caller that needs a nickname has to test for
        // emptiness itself.
        QTest::newRow("nick: only spaces") << nick << u" \u3000 "_s << QString() << u"none"_s;
    }
    void take()
    {
        QFETCH(Precis::Profile, profile);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, fault);
        const Precis::Taken taken = Precis::take(profile, typed);
        QCOMPARE(taken.text, stored);
        QCOMPARE(faultText(taken.fault), fault);
        // origin keeps one entry per code point of the stored text, not of the typed one:
        // decomposed José is typed as five code points, stored as four, and needs four entries.
        QCOMPARE(taken.origin.size(), Precis::codePoints(taken.text).size());
    }

    // The rows only say whether two names share a form, never what the form looks like.
    void comparisonForm_data()
    {
        using Pr = Precis::Profile;
        QTest::addColumn<Pr>("profile");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const Pr user = Pr::UsernameCaseMapped;
        const Pr nick = Pr::Nickname;
        QTest::newRow("user: letter case") << user << u"QAUser1"_s << u"qauser1"_s << true;
        QTest::newRow("user: fullwidth and case") << user << u"ＯＰＡＬＬ１"_s << u"opall1"_s << true;
        QTest::newRow("user: composed and not") << user << u"Jos\u00E9"_s << u"JOSE\u0301"_s << true;
        // The small spelling ends in a final sigma, but a capital sigma lowered on its own gives
        // the ordinary one. The form has to bring the two together.
        QTest::newRow("user: Greek capitals") << user << u"ΟΔΥΣΣΕΑΣ"_s << u"οδυσσεας"_s << true;
        QTest::newRow("user: compatibility form is another name") << user << u"\u00AAdmin1"_s << u"admin1"_s << false;
        QTest::newRow("user: Cyrillic is another name") << user << u"\u0421\u041E\u0421\u041E12"_s << u"coco12"_s
                                                        << false;
        // Equal forms do not show that either name is acceptable; that is for take to answer.
        QTest::newRow("user: a name the profile refuses has a form") << user << u"opall1 "_s << u"OPALL1 "_s << true;
        QTest::newRow("nick: spaces and case") << nick << u" Ada  LOVELACE"_s << u"ada lovelace"_s << true;
        // For nicknames the form applies the compatibility mapping as well as the case mapping:
        // U+24B6 becomes A, then a. User names leave such characters distinct, as the feminine
        // ordinal row shows.
        QTest::newRow("nick: compatibility forms") << nick << u"\u24B6pprove"_s << u"approve"_s << true;
        QTest::newRow("nick: two words") << nick << u"QA review"_s << u"QAreview"_s << false;
    }
    void comparisonForm()
    {
        QFETCH(Precis::Profile, profile);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(Precis::comparisonForm(profile, a) == Precis::comparisonForm(profile, b), same);
    }

    // A name is stored as its profile takes it and checked again when it is stored, and the
    // stored form is what later checks see: taking what was taken gives it back, taken, for
    // every code point between two letters (and alone) in both profiles.
    void takenFormsAreTakenAgain()
    {
        qsizetype taken = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // The category comes from the linked ICU, so the set covered grows with its Unicode
            // data. Noncharacters share this category and are skipped too.
            if (u_charType(UChar32(c)) == U_UNASSIGNED)
                continue;
            // fromUcs4 returns a temporary of one or two units and the view only points into it,
            // so the text is copied within the same expression.
            const QString point = QStringView(QChar::fromUcs4(c)).toString();
            for (const Precis::Profile profile : {Precis::Profile::UsernameCaseMapped, Precis::Profile::Nickname}) {
                // The two shapes reach different rules. U+3000 alone is trimmed to nothing in a
                // nickname, but between the letters it becomes the blank of "a b".
                for (const QString &name : {point, u"a"_s + point + u"b"_s}) {
                    const Precis::Taken first = Precis::take(profile, name);
                    if (first.fault)
                        continue;
                    ++taken;
                    const Precis::Taken again = Precis::take(profile, first.text);
                    if (again.fault || again.text != first.text)
                        QFAIL(qPrintable(u"not taken again: U+"_s + QString::number(uint(c), 16).toUpper()));
                    // Storing a name must not change which names it equals, or a comparison with
                    // the stored text would differ from one with the typed text.
                    if (Precis::comparisonForm(profile, first.text) != Precis::comparisonForm(profile, name))
                        QFAIL(qPrintable(u"compared otherwise once stored: U+"_s + QString::number(uint(c), 16).toUpper()));
                }
            }
        }
        // Refused names are skipped, so a take that refused everything would pass the loop
        // unchecked. The count, at most four per code point, rules that out.
        QVERIFY(taken > 100000);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestPrecis)
#include "tst_precis.moc"
