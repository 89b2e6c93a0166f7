// New names by the PRECIS profiles: names people write are taken, what a name could pass for
// another by is refused, naming the character as typed, its code and its place; look-alikes
// of stored names drawn from every compatibility, width, case and confusable form of their
// characters are refused; and a name stored by an earlier build is found at the login as it
// was, and by its profile's form too.

#include "foundation/PlainText.h"
#include "foundation/Precis.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/NameRefusals.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/compliance/SignMeanings.h"
#include "frame/compliance/UserChecks.h"
#include "support/EarlierBuilds.h"
#include "support/InterfaceLanguage.h"
#include "support/NamesPeopleWrite.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

using namespace Qt::StringLiterals;
using Field = NameRefusals::Field;

Q_DECLARE_METATYPE(NameRefusals::Field)

namespace {

const QDateTime kNamesCreated(QDate(2026, 3, 1), QTime(9, 0));

QString seenCharacter(const QString &seen, const QString &code, int number)
{
    return localizedFormat(u"字符“%1$@”(%2$@,第%3$d个字符)"_s, {seen, code, number});
}

// A character that is not seen stands after the characters seen before it.
QString invisibleCharacter(const QString &code, int after)
{
    if (after == 0)
        return localizedFormat(u"看不见的字符%@(在开头)"_s, {code});
    return localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {code, after});
}

QString spaceCharacter(const QString &code, int number)
{
    return localizedFormat(u"空格%1$@(第%2$d个字符)"_s, {code, number});
}

// A user as an earlier build stored it, with the password "abc123".
void storeEarlierUser(const QString &username)
{
    SystemUser user;
    user.username = username;
    user.name = username;
    static const QString digest = PasswordDigest::hash(u"abc123"_s); // slow on purpose: once
    user.password = digest;
    user.type = 1;
    user.status = 0;
    user.initFlag = 1;
    user.createTime = kNamesCreated;
    QVERIFY(LocalStore::shared().save(user));
}

// What a name looks like, letter case and compatibility forms aside, told by ICU itself: the
// generator groups the characters by it.
class Likeness
{
public:
    Likeness()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
        m_spoof = uspoof_open(&status);
        Q_ASSERT(U_SUCCESS(status));
    }
    ~Likeness() { uspoof_close(m_spoof); }
    Likeness(const Likeness &) = delete;
    Likeness &operator=(const Likeness &) = delete;

    // The compatibility, width and case form of one character (NFKC_Casefold).
    icu::UnicodeString folded(char32_t c) const
    {
        UErrorCode status = U_ZERO_ERROR;
        return m_fold->normalize(icu::UnicodeString(UChar32(c)), status);
    }
    // Its confusable skeleton (UTS #39) on that form.
    icu::UnicodeString looks(char32_t c) const
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString out;
        uspoof_getSkeletonUnicodeString(m_spoof, 0, folded(c), out, &status);
        return out;
    }

private:
    const icu::Normalizer2 *m_fold = nullptr;
    USpoofChecker *m_spoof = nullptr;
};

// Code points as a text, U+FEFF kept where a decoder of UTF-32 would drop it.
QString textOfPoints(const QList<char32_t> &points)
{
    QString text;
    for (const char32_t c : points)
        text += QStringView(QChar::fromUcs4(c));
    return text;
}

QString likenessText(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Every assigned character that is another form of one of `letters` (the same NFKC_Casefold:
// fullwidth, compatibility, letter case, ligature parts aside) or looks like it (the same
// skeleton: "С" for "c", "1" for "l"), by the letter.
QHash<char32_t, QList<char32_t>> variantsOf(const QList<char32_t> &letters)
{
    const Likeness likeness;
    QHash<QString, char32_t> byForm;
    QHash<QString, char32_t> byLook;
    for (const char32_t letter : letters) {
        byForm.insert(likenessText(likeness.folded(letter)), letter);
        byLook.insert(likenessText(likeness.looks(letter)), letter);
    }
    QHash<char32_t, QList<char32_t>> variants;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (u_charType(UChar32(c)) == U_UNASSIGNED || letters.contains(c))
            continue;
        const icu::UnicodeString form = likeness.folded(c);
        if (form.isEmpty())
            continue;
        std::optional<char32_t> of;
        if (const auto it = byForm.constFind(likenessText(form)); it != byForm.constEnd())
            of = *it;
        else if (const auto look = byLook.constFind(likenessText(likeness.looks(c))); look != byLook.constEnd())
            of = *look;
        if (of)
            variants[*of].append(c);
    }
    return variants;
}

struct Drawn
{
    QStringList names;
    qsizetype singles = 0;
};

// The look-alikes of `stored`: each character replaced by each of its variants in turn, then
// `mixed` names with every character that has variants replaced by one drawn at random.
Drawn lookAlikesOf(const QStringList &stored, int mixed, quint32 seed)
{
    QList<char32_t> letters;
    for (const QString &name : stored) {
        for (const char32_t c : Precis::codePoints(name)) {
            if (!letters.contains(c))
                letters.append(c);
        }
    }
    const QHash<char32_t, QList<char32_t>> variants = variantsOf(letters);
    Drawn drawn;
    for (const QString &name : stored) {
        for (const char32_t c : Precis::codePoints(name))
            drawn.singles += variants.value(c).size();
    }
    QRandomGenerator random(seed);
    for (const QString &name : stored) {
        const QList<char32_t> points = Precis::codePoints(name);
        for (qsizetype i = 0; i < points.size(); ++i) {
            for (const char32_t variant : variants.value(points.at(i))) {
                QList<char32_t> changed = points;
                changed[i] = variant;
                drawn.names.append(textOfPoints(changed));
            }
        }
        for (int k = 0; k < mixed; ++k) {
            QList<char32_t> changed = points;
            for (char32_t &c : changed) {
                const QList<char32_t> options = variants.value(c);
                if (!options.isEmpty())
                    c = options.at(random.bounded(int(options.size())));
            }
            drawn.names.append(textOfPoints(changed));
        }
    }
    return drawn;
}

// The cases people see a name in: as it stands, in small letters, in capitals.
enum class Case
{
    AsTyped,
    Lower,
    Upper,
};

// ICU's confusable table (Unicode TS #39, the data ICU ships) seen in one case: every assigned
// code point grouped by the skeleton of its form in that case, so that a class holds both the
// prototype and every character that maps to it, in both directions ("l", "I", "1", "|" ...
// as they stand; "b", "B", "В", "в", "Ь" ... in capitals).
class ConfusableTable
{
public:
    explicit ConfusableTable(Case inCase)
        : m_case(inCase)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_spoof = uspoof_open(&status);
        Q_ASSERT(U_SUCCESS(status));
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const int type = u_charType(UChar32(c));
            if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE || type == U_CONTROL_CHAR)
                continue;
            m_classes[key(c)].append(c);
        }
    }
    ~ConfusableTable() { uspoof_close(m_spoof); }
    ConfusableTable(const ConfusableTable &) = delete;
    ConfusableTable &operator=(const ConfusableTable &) = delete;

    // The other members of the class of `c` in this case.
    QList<char32_t> othersOf(char32_t c) const
    {
        QList<char32_t> others = m_classes.value(key(c));
        others.removeAll(c);
        return others;
    }
    // How many pairs (c, d) of the table with c an ASCII letter or digit, d another character.
    qsizetype asciiPairs() const
    {
        qsizetype n = 0;
        for (char32_t c = 0x21; c < 0x7F; ++c) {
            if (QChar::isLetterOrNumber(c))
                n += othersOf(c).size();
        }
        return n;
    }

private:
    QString key(char32_t c) const
    {
        icu::UnicodeString form{UChar32(c)};
        if (m_case == Case::Lower)
            form.toLower(icu::Locale::getRoot());
        else if (m_case == Case::Upper)
            form.toUpper(icu::Locale::getRoot());
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString out;
        uspoof_getSkeletonUnicodeString(m_spoof, 0, form, out, &status);
        return likenessText(out);
    }

    Case m_case;
    USpoofChecker *m_spoof = nullptr;
    QHash<QString, QList<char32_t>> m_classes;
};

struct Confused
{
    QString name;
    QString of;
};

// The look-alikes of `stored` that ICU's table gives in each case: the name in that case
// (as it stands, in small letters, in capitals) with one character replaced by each other
// member of its class, and `mixed` names with every character that has a class replaced by a
// member drawn at random with the seed.
QList<Confused> confusablesOf(const QStringList &stored, const ConfusableTable *const tables[3], int mixed, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<Confused> singles;
    QList<Confused> mixes;
    for (int k = 0; k < 3; ++k) {
        const Case inCase = Case(k);
        for (const QString &name : stored) {
            QString base = name;
            if (inCase == Case::Lower)
                base = name.toLower();
            else if (inCase == Case::Upper)
                base = name.toUpper();
            const QList<char32_t> points = Precis::codePoints(base);
            QList<QList<char32_t>> classes;
            for (const char32_t c : points)
                classes.append(tables[k]->othersOf(c));
            for (qsizetype i = 0; i < points.size(); ++i) {
                for (const char32_t other : classes.at(i)) {
                    QList<char32_t> changed = points;
                    changed[i] = other;
                    singles.append({textOfPoints(changed), name});
                }
            }
            for (int m = 0; m < mixed; ++m) {
                QList<char32_t> changed = points;
                for (qsizetype i = 0; i < points.size(); ++i) {
                    if (!classes.at(i).isEmpty())
                        changed[i] = classes.at(i).at(random.bounded(int(classes.at(i).size())));
                }
                mixes.append({textOfPoints(changed), name});
            }
        }
    }
    return singles + mixes;
}

// Whether the user dialog takes `typed` as a new user name beside the stored users: its
// checks in their order (the characters, the name taken in any case or width, a look-alike).
bool dialogTakes(const QString &typed)
{
    if (!UserChecks::nameCharacterProblem(typed, u"Bo"_s).isEmpty())
        return false;
    const QString username = NameRefusals::entered(Field::UserName, typed);
    if (username.isEmpty() || UserChecks::isReservedUserName(username))
        return false;
    const auto taken = ComplianceAccounts::userNameTakenBy(username);
    if (!taken || taken.value)
        return false;
    const auto lookAlike = ComplianceAccounts::userNameLookAlike(username);
    return lookAlike && lookAlike.value.isEmpty();
}

} // namespace

class TestNameRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Names people write, in every field they go in: taken, and stored as they show.
    void namesPeopleWriteAreTaken_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("name");
        for (const QString &name : NamesPeopleWrite::fullNames())
            QTest::newRow(qPrintable(u"full name "_s + name)) << Field::FullName << name;
        for (const QString &name : NamesPeopleWrite::meanings())
            QTest::newRow(qPrintable(u"meaning "_s + name)) << Field::SignMeaning << name;
        for (const QString &name : NamesPeopleWrite::userNames())
            QTest::newRow(qPrintable(u"user name "_s + name)) << Field::UserName << name;
    }
    void namesPeopleWriteAreTaken()
    {
        QFETCH(Field, field);
        QFETCH(QString, name);
        QCOMPARE(NameRefusals::problem(field, name), QString());
        const QString stored = NameRefusals::entered(field, name);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(PlainText::shownName(stored), stored);
        // Stable: what is stored is taken again as it is (a meaning edited to its own text).
        QCOMPARE(NameRefusals::problem(field, stored), QString());
        QCOMPARE(NameRefusals::entered(field, stored), stored);
        switch (field) {
        case Field::UserName:
            QCOMPARE(UserChecks::addUserProblem({stored, u"Bo"_s, u"QA"_s, u"abc123"_s, u"abc123"_s}, false), QString());
            break;
        case Field::FullName:
            break;
        case Field::SignMeaning:
            QCOMPARE(SignMeanings::textProblem(name, {{std::nullopt, u"审核"_s, u"ID-1"_s}}), QString());
            QCOMPARE(SignMeanings::textProblem(stored, {{std::nullopt, stored, u"ID-2"_s}}, u"ID-2"_s), QString());
            break;
        }
    }

    // Names people write are different names: added one after another to one store, none is
    // refused as looking like another.
    void namesPeopleWriteTakenTogether()
    {
        StoreTestProfile profile;
        for (const QString &name : NamesPeopleWrite::userNames()) {
            const auto added = ComplianceAccounts::addUser({name, u"Bo"_s, u"QA"_s, u"abc123"_s}, 1, kNamesCreated);
            QVERIFY2(added, qPrintable(name + u": "_s + added.error));
        }
        for (const QString &name : NamesPeopleWrite::meanings()) {
            const auto added = SignMeanings::add(name);
            QVERIFY2(added, qPrintable(name + u": "_s + added.error));
        }
    }

    // What each field refuses, naming the character as typed (a mark on a dotted circle, an
    // invisible one by its code alone), its code and which character it is as the user
    // counts them; the typed name's own characters even where the profile maps them.
    void refusals_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const auto userContains = [](const QString &what) { return localizedFormat(u"用户名不能含有%@"_s, {what}); };
        const auto fullContains = [](const QString &what) { return localizedFormat(u"姓名不能含有%@"_s, {what}); };
        const auto meaningContains = [](const QString &what) { return localizedFormat(u"签注名称不能含有%@"_s, {what}); };
        QTest::newRow("user: feminine ordinal") << Field::UserName << u"\u00AAdmin1"_s
                                                << userContains(seenCharacter(u"\u00AA"_s, u"U+00AA"_s, 1));
        QTest::newRow("user: circled one") << Field::UserName << u"admin\u2460"_s
                                           << userContains(seenCharacter(u"\u2460"_s, u"U+2460"_s, 6));
        QTest::newRow("user: modifier letter a") << Field::UserName << u"\u1D43pprove"_s
                                                 << userContains(seenCharacter(u"\u1D43"_s, u"U+1D43"_s, 1));
        QTest::newRow("user: square in") << Field::UserName << u"\u33CCfo01"_s
                                         << userContains(seenCharacter(u"\u33CC"_s, u"U+33CC"_s, 1));
        QTest::newRow("user: titlecase dz") << Field::UserName << u"\u01C5emal1"_s
                                            << userContains(seenCharacter(u"\u01C5"_s, u"U+01C5"_s, 1));
        QTest::newRow("user: check mark") << Field::UserName << u"okay\u2714"_s
                                          << userContains(seenCharacter(u"\u2714"_s, u"U+2714"_s, 5));
        QTest::newRow("user: override") << Field::UserName << u"\u202Eopall1"_s
                                        << userContains(invisibleCharacter(u"U+202E"_s, 0));
        QTest::newRow("user: no-break space") << Field::UserName << u"opa\u00A0ll1"_s
                                              << localizedFormat(u"用户名只能使用普通空格,不能使用%@"_s,
                                                                 {spaceCharacter(u"U+00A0"_s, 4)});
        QTest::newRow("user: two blanks") << Field::UserName << u"opa  ll1"_s
                                          << localizedString(u"用户名不能含有连续的空格"_s);
        QTest::newRow("user: blank at the end") << Field::UserName << u"opall1 "_s
                                                << localizedString(u"用户名不能以空格开头或结尾"_s);
        QTest::newRow("user: joiner between letters")
            << Field::UserName << u"opa\u200Dll1"_s
            << localizedFormat(u"用户名中的%@不能用在这个位置"_s, {invisibleCharacter(u"U+200D"_s, 3)});
        QTest::newRow("user: digits before Hebrew")
            << Field::UserName << u"123\u05D3\u05D5\u05D3"_s
            << localizedFormat(u"含有从右向左书写的文字的用户名中,%@不能出现在这个位置"_s, {seenCharacter(u"1"_s, u"U+0031"_s, 1)});
        QTest::newRow("user: a dot on an i") << Field::UserName << u"admi\u0307n1"_s
                                             << localizedFormat(u"用户名不能含有看不出的附加符号:%@"_s,
                                                                {seenCharacter(u"\u25CC\u0307"_s, u"U+0307"_s, 4)});
        QTest::newRow("user: Cyrillic o")
            << Field::UserName << u"\u043Epall1"_s
            << localizedFormat(u"用户名不能混用多种文字:%@与其余字符不是同一种文字"_s, {seenCharacter(u"\u043E"_s, u"U+043E"_s, 1)});
        QTest::newRow("user: two scripts in two parts")
            << Field::UserName << u"ivan \u0418\u0432\u0430\u043D"_s
            << localizedFormat(u"用户名不能混用多种文字:%@与其余字符不是同一种文字"_s, {seenCharacter(u"\u0418"_s, u"U+0418"_s, 6)});
        QTest::newRow("full: Latin letter in a Greek word")
            << Field::FullName << u"Dimitra \u0393\u03B5\u03C9\u03C1\u03B3i\u03BF\u03C5"_s
            << localizedFormat(u"姓名中的词“%1$@”混用了多种文字:%2$@与这个词的其余字母不是同一种文字"_s,
                               {u"\u0393\u03B5\u03C9\u03C1\u03B3i\u03BF\u03C5"_s, seenCharacter(u"i"_s, u"U+0069"_s, 14)});
        QTest::newRow("full: zero width after a fullwidth letter")
            << Field::FullName << u"\uFF21\u200B\uFF22"_s << fullContains(invisibleCharacter(u"U+200B"_s, 1));
        QTest::newRow("full: selector") << Field::FullName << u"\u845B\U000E0100"_s
                                        << fullContains(invisibleCharacter(u"U+E0100"_s, 1));
        QTest::newRow("full: joiner after a reh")
            << Field::FullName << u"\u0645\u0631\u200C\u062F"_s
            << localizedFormat(u"姓名中的%@不能用在这个位置"_s, {invisibleCharacter(u"U+200C"_s, 2)});
        QTest::newRow("full: code bracket") << Field::FullName << u"Bo 〈U+202E〉"_s
                                            << fullContains(localizedFormat(u"字符%1$@(第%2$d个字符)"_s, {u"U+3008"_s, 4}));
        QTest::newRow("meaning: braille blank") << Field::SignMeaning << u"批准\u2800二"_s
                                                << meaningContains(invisibleCharacter(u"U+2800"_s, 2));
        QTest::newRow("meaning: middle dot after a blank")
            << Field::SignMeaning << u"QA \u00B7 OK"_s
            << localizedFormat(u"签注名称中的%@不能用在这个位置"_s, {seenCharacter(u"\u00B7"_s, u"U+00B7"_s, 4)});
        QTest::newRow("meaning: Greek ano teleia after a blank, as typed")
            << Field::SignMeaning << u"QA \u0387 OK"_s
            << localizedFormat(u"签注名称中的%@不能用在这个位置"_s, {seenCharacter(u"\u0387"_s, u"U+0387"_s, 4)});
        QTest::newRow("meaning: Cyrillic A")
            << Field::SignMeaning << u"\u0410pprove"_s
            << localizedFormat(u"签注名称中的词“%1$@”混用了多种文字:%2$@与这个词的其余字母不是同一种文字"_s,
                               {u"\u0410pprove"_s, seenCharacter(u"\u0410"_s, u"U+0410"_s, 1)});
        QTest::newRow("meaning: emoji sequence")
            << Field::SignMeaning << u"QA \U0001F469\u200D\U0001F4BB"_s
            << localizedFormat(u"签注名称中的%@不能用在这个位置"_s, {invisibleCharacter(u"U+200D"_s, 4)});
    }
    void refusals()
    {
        QFETCH(Field, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QCOMPARE(NameRefusals::problem(field, typed), message);
    }

    // The refusal reads as a sentence in the other languages too.
    void refusalTranslated()
    {
        std::optional<ScopedInterfaceLanguage> english;
        useInterfaceLanguage(english, u"en"_s);
        QCOMPARE(NameRefusals::problem(Field::UserName, u"\u00AAdmin1"_s),
                 u"The user name cannot contain the character “ª” (U+00AA, character 1)"_s);
        QCOMPARE(NameRefusals::problem(Field::FullName, u"Bo\u200B"_s),
                 u"The full name cannot contain the invisible character U+200B (after character 2)"_s);
        QCOMPARE(NameRefusals::problem(Field::SignMeaning, u"\u0410pprove"_s),
                 u"The word “Аpprove” of the sign meaning mixes scripts: the character “А” (U+0410, character 1) is "
                 "not of the script of the word's other letters"_s);
    }

    // What is stored is the profile's form: a user name's width mapped and composed, its case
    // kept; a full name's or meaning's compatibility forms and spaces mapped.
    void storedForms_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("user: fullwidth") << Field::UserName << u"Ｏｐａｌｌ１"_s << u"Opall1"_s;
        QTest::newRow("user: decomposed") << Field::UserName << u"Rene\u0301e1"_s << u"Ren\u00E9e1"_s;
        QTest::newRow("full: spaces") << Field::FullName << u" Ada\u00A0\u00A0Lovelace\u3000"_s << u"Ada Lovelace"_s;
        QTest::newRow("full: titlecase dz kept") << Field::FullName << u"\u01C5emal Bijedi\u0107"_s << u"\u01C5emal Bijedi\u0107"_s;
        QTest::newRow("meaning: fullwidth") << Field::SignMeaning << u"Ａｐｐｒｏｖｅ"_s << u"Approve"_s;
        QTest::newRow("meaning: number sign kept") << Field::SignMeaning << u"Approved \u21165"_s << u"Approved \u21165"_s;
        QTest::newRow("meaning: micro sign and superscript kept") << Field::SignMeaning << u"Checked 5 \u00B5g/m\u00B3"_s
                                                                  << u"Checked 5 \u00B5g/m\u00B3"_s;
        QTest::newRow("user: Greek capitals with prosgegrammeni") << Field::UserName << u"\u0391\u0398\u0397\u039D\u1FBC"_s
                                                                  << u"\u0391\u0398\u0397\u039D\u1FBC"_s;
        QTest::newRow("user: capital theta symbol") << Field::UserName << u"\u03F4\u03B5\u03CC\u03C2"_s
                                                    << u"\u0398\u03B5\u03CC\u03C2"_s;
    }
    void storedForms()
    {
        QFETCH(Field, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(NameRefusals::problem(field, typed), QString());
        QCOMPARE(NameRefusals::entered(field, typed), stored);
    }

    // Every code point alone and between two letters, in each field: a name taken is shown as
    // it is stored; nothing unseen, unassigned or private is taken; the letters of the scripts
    // names are written in are, in every field.
    void everyCodePointInEachField()
    {
        const QList<UScriptCode> writtenIn{USCRIPT_LATIN,    USCRIPT_GREEK,      USCRIPT_CYRILLIC, USCRIPT_ARMENIAN,
                                           USCRIPT_HEBREW,   USCRIPT_ARABIC,     USCRIPT_DEVANAGARI, USCRIPT_BENGALI,
                                           USCRIPT_TAMIL,    USCRIPT_THAI,       USCRIPT_GEORGIAN, USCRIPT_HANGUL,
                                           USCRIPT_HIRAGANA, USCRIPT_KATAKANA,   USCRIPT_HAN,      USCRIPT_ETHIOPIC};
        qsizetype taken = 0;
        qsizetype refused = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const UChar32 u = UChar32(c);
            const int category = u_charType(u);
            const QString point = QStringView(QChar::fromUcs4(c)).toString();
            // Code points not assigned are the derived property's own case: asked once.
            const bool assigned = category != U_UNASSIGNED || u_hasBinaryProperty(u, UCHAR_NONCHARACTER_CODE_POINT);
            if (!assigned) {
                if (NameRefusals::problem(Field::FullName, point).isEmpty())
                    QFAIL(qPrintable(u"taken although not assigned: "_s + PlainText::codeName(c)));
                ++refused;
                continue;
            }
            // A space is mapped to a blank, which is seen between two characters.
            const bool unseen = category != U_SPACE_SEPARATOR
                                && (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || PlainText::drawsNothing(c)
                                    || category == U_UNASSIGNED || category == U_PRIVATE_USE_CHAR
                                    || category == U_SURROGATE || category == U_CONTROL_CHAR || category == U_FORMAT_CHAR);
            UErrorCode status = U_ZERO_ERROR;
            const bool letter = (U_GET_GC_MASK(u) & (U_GC_LU_MASK | U_GC_LL_MASK | U_GC_LO_MASK))
                                && writtenIn.contains(uscript_getScript(u, &status))
                                && u_getIntPropertyValue(u, UCHAR_NFKC_QUICK_CHECK) == UNORM_YES
                                // Conjoining jamo spell a syllable; alone the standard refuses them.
                                && u_getIntPropertyValue(u, UCHAR_HANGUL_SYLLABLE_TYPE) == U_HST_NOT_APPLICABLE;
            for (const Field field : {Field::UserName, Field::FullName, Field::SignMeaning}) {
                for (const QString &name : {point, u"ab"_s + point + u"cd"_s}) {
                    const bool nameTaken = NameRefusals::problem(field, name).isEmpty();
                    const QString stored = NameRefusals::entered(field, name);
                    if (nameTaken && !stored.isEmpty() && PlainText::shownName(stored) != stored)
                        QFAIL(qPrintable(u"taken but shown otherwise: "_s + PlainText::codeName(c)));
                    if (unseen && nameTaken && stored.contains(point))
                        QFAIL(qPrintable(u"taken although not seen: "_s + PlainText::codeName(c)));
                    if (letter && name == point && !nameTaken)
                        QFAIL(qPrintable(u"a letter refused: "_s + PlainText::codeName(c)));
                    ++(nameTaken ? taken : refused);
                }
            }
        }
        qInfo("every code point in three fields: %lld names taken, %lld refused", qlonglong(taken), qlonglong(refused));
        QVERIFY(taken > 0 && refused > 0);
    }

    // The look-alikes of stored user names and meanings, drawn from every other form of their
    // characters that Unicode's compatibility, case and confusable data give (fullwidth,
    // ª º ¹ ⁱ ① ⓐ ᵃ ㏌, mathematical letters, Cyrillic and Greek capitals ...), one
    // character at a time and all at once: none is taken.
    void lookAlikesOfStoredNamesRefused()
    {
        StoreTestProfile profile;
        const QStringList users{u"opall1"_s, u"admin1"_s, u"coco12"_s, u"operator1"_s, u"qauser1"_s};
        for (const QString &user : users)
            storeEarlierUser(user);
        const Drawn userNames = lookAlikesOf(users + QStringList{u"System"_s}, 200, 0x75A1u);
        QStringList passed;
        for (const QString &name : userNames.names) {
            if (dialogTakes(name))
                passed.append(PlainText::shownName(name));
        }
        qInfo("user names: %lld look-alikes tried (%lld one character changed), %lld taken", qlonglong(userNames.names.size()),
              qlonglong(userNames.singles), qlonglong(passed.size()));
        QVERIFY2(passed.isEmpty(), qPrintable(passed.mid(0, 40).join(u" "_s)));

        const QList<SignLabel> meanings{{std::nullopt, u"Approve"_s, u"ID-1"_s},
                                        {std::nullopt, u"Review"_s, u"ID-2"_s},
                                        {std::nullopt, u"Confirm"_s, u"ID-3"_s},
                                        {std::nullopt, u"QA 1"_s, u"ID-4"_s}};
        QStringList texts;
        for (const SignLabel &meaning : meanings)
            texts.append(meaning.label);
        const Drawn meaningNames = lookAlikesOf(texts, 200, 0x75A2u);
        passed.clear();
        for (const QString &name : meaningNames.names) {
            if (SignMeanings::textProblem(name, meanings).isEmpty())
                passed.append(PlainText::shownName(name));
        }
        qInfo("meanings: %lld look-alikes tried (%lld one character changed), %lld taken", qlonglong(meaningNames.names.size()),
              qlonglong(meaningNames.singles), qlonglong(passed.size()));
        QVERIFY2(passed.isEmpty(), qPrintable(passed.mid(0, 40).join(u" "_s)));
    }

    // ICU's confusable table against every stored user name and meaning, in both directions
    // and in each case (as the name stands, in small letters, in capitals): no look-alike is
    // taken, one character replaced by each other member of its class, and names with every
    // character replaced at random. CTest draws 40 of those per name and case with a fixed
    // seed; CORVANE_NAMES_FULL_WALK=1 draws 2000, CORVANE_NAMES_SEED=<n> with another seed.
    void confusablesOfStoredNamesRefused_data()
    {
        QTest::addColumn<Field>("field");
        QTest::newRow("user names") << Field::UserName;
        QTest::newRow("meanings") << Field::SignMeaning;
    }
    void confusablesOfStoredNamesRefused()
    {
        QFETCH(Field, field);
        const bool full = qEnvironmentVariableIntValue("CORVANE_NAMES_FULL_WALK") == 1;
        bool seeded = false;
        const quint32 asked = quint32(qEnvironmentVariable("CORVANE_NAMES_SEED").toUInt(&seeded, 0));
        const quint32 seed = (seeded ? asked : 0x82A1u) + (field == Field::UserName ? 0 : 1);
        const int mixed = full ? 2000 : 40;
        static const ConfusableTable asTyped(Case::AsTyped);
        static const ConfusableTable lower(Case::Lower);
        static const ConfusableTable upper(Case::Upper);
        const ConfusableTable *const tables[3]{&asTyped, &lower, &upper};
        qInfo("ICU's confusable pairs of an ASCII letter or digit: %lld as they stand, %lld in small letters, %lld in "
              "capitals",
              qlonglong(asTyped.asciiPairs()), qlonglong(lower.asciiPairs()), qlonglong(upper.asciiPairs()));

        StoreTestProfile profile;
        const QStringList users{u"opall1"_s, u"admin01"_s, u"bob123"_s, u"j_smith1"_s, u"qauser1"_s, u"coco12"_s};
        for (const QString &user : users)
            storeEarlierUser(user);
        const QList<SignLabel> meanings{{std::nullopt, u"Invalid"_s, u"ID-1"_s}, {std::nullopt, u"OK"_s, u"ID-2"_s},
                                        {std::nullopt, u"Approve"_s, u"ID-3"_s}, {std::nullopt, u"Reviewed"_s, u"ID-4"_s},
                                        {std::nullopt, u"QA 1"_s, u"ID-5"_s}};
        QStringList stored = users + QStringList{u"System"_s};
        if (field == Field::SignMeaning) {
            stored.clear();
            for (const SignLabel &meaning : meanings)
                stored.append(meaning.label);
        }
        const QList<Confused> names = confusablesOf(stored, tables, mixed, seed);
        QStringList passed;
        qsizetype singlesPassed = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i).name;
            const bool taken = field == Field::UserName ? dialogTakes(name)
                                                        : SignMeanings::textProblem(name, meanings).isEmpty();
            if (!taken)
                continue;
            passed.append(PlainText::shownName(name) + u" ~ "_s + names.at(i).of);
            singlesPassed += i < names.size() - 3 * mixed * stored.size() ? 1 : 0;
        }
        qInfo("%s (seed 0x%x): %lld look-alikes tried (%lld with one character replaced), %lld taken (%lld with one)",
              field == Field::UserName ? "user names" : "meanings", seed, qlonglong(names.size()),
              qlonglong(names.size() - 3 * mixed * stored.size()), qlonglong(passed.size()), qlonglong(singlesPassed));
        QVERIFY2(passed.isEmpty(), qPrintable(passed.mid(0, 40).join(u", "_s)));
    }

    // The named look-alikes, through the same checks.
    void namedLookAlikesRefused_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("fullwidth user name") << Field::UserName << u"ｏｐａｌｌ１"_s;
        QTest::newRow("fullwidth digit") << Field::UserName << u"admin１"_s;
        QTest::newRow("Cyrillic capitals") << Field::UserName << u"\u0421\u041E\u0421\u041E12"_s;
        QTest::newRow("the program's own name in capitals") << Field::UserName << u"ＳＹＳＴＥＭ"_s;
        QTest::newRow("fullwidth meaning") << Field::SignMeaning << u"Ａｐｐｒｏｖｅ"_s;
        QTest::newRow("circled meaning") << Field::SignMeaning << u"\u24B6pprove"_s;
        QTest::newRow("meaning in capitals") << Field::SignMeaning << u"APPROVE"_s;
        // What people see, in each case alike: a capital I drawn as a small l, a capital O as a
        // zero, Cyrillic capitals as Latin ones.
        QTest::newRow("capital I for l") << Field::UserName << u"opaII1"_s;
        QTest::newRow("capital O for zero") << Field::UserName << u"adminO1"_s;
        QTest::newRow("Cyrillic capitals beside small Latin") << Field::UserName << u"\u0412\u041E\u0412123"_s;
        QTest::newRow("Cyrillic capitals and an underscore") << Field::UserName << u"\u0408_\u0405\u041C\u0406\u0422\u041D1"_s;
        QTest::newRow("meaning with a capital I for l") << Field::SignMeaning << u"InvaIid"_s;
        QTest::newRow("meaning in Cyrillic capitals") << Field::SignMeaning << u"\u041E\u041A"_s;
    }
    void namedLookAlikesRefused()
    {
        QFETCH(Field, field);
        QFETCH(QString, typed);
        StoreTestProfile profile;
        for (const QString &user : {u"opall1"_s, u"admin1"_s, u"coco12"_s, u"admin01"_s, u"bob123"_s, u"j_smith1"_s})
            storeEarlierUser(user);
        if (field == Field::UserName) {
            QVERIFY(!dialogTakes(typed));
            // Checked again where the account is stored.
            const auto added = ComplianceAccounts::addUser({typed, u"Bo"_s, u"QA"_s, u"abc123"_s}, 1, kNamesCreated);
            QVERIFY(!added);
        } else {
            QVERIFY(!SignMeanings::textProblem(typed, {{std::nullopt, u"Approve"_s, u"ID-1"_s},
                                                       {std::nullopt, u"Invalid"_s, u"ID-2"_s},
                                                       {std::nullopt, u"OK"_s, u"ID-3"_s}})
                         .isEmpty());
        }
    }

    // A user name the login would take for a stored one is told why: the same name in another
    // width, or in another letter case; the same name as it stands already exists.
    void sameUserNameTold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        const QString width = u"用户名%1$@与已有的用户名%2$@是同一个用户名,只是全角半角不同"_s;
        const QString letterCase = u"用户名%@已被用户%@使用,用户名不区分大小写和全角半角"_s;
        QTest::newRow("fullwidth") << u"ａｄｍｉｎ１"_s << u"admin1"_s << localizedFormat(width, {u"ａｄｍｉｎ１"_s, u"admin1"_s});
        QTest::newRow("one fullwidth digit") << u"admin１"_s << u"admin1"_s << localizedFormat(width, {u"admin１"_s, u"admin1"_s});
        QTest::newRow("letter case") << u"QAUSER1"_s << u"qauser1"_s << localizedFormat(letterCase, {u"QAUSER1"_s, u"qauser1"_s});
        QTest::newRow("fullwidth capitals") << u"ＡＤＭＩＮ１"_s << u"admin1"_s
                                            << localizedFormat(letterCase, {u"ＡＤＭＩＮ１"_s, u"admin1"_s});
        QTest::newRow("as it stands") << u"admin1"_s << u"admin1"_s << QString();
        QTest::newRow("decomposed") << u"Jose\u0301"_s << u"Jos\u00E9"_s << QString();
    }
    void sameUserNameTold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QCOMPARE(NameRefusals::sameUserName(typed, stored), message);
        std::optional<ScopedInterfaceLanguage> english;
        useInterfaceLanguage(english, u"en"_s);
        if (!message.isEmpty())
            QVERIFY(!NameRefusals::sameUserName(typed, stored).contains(QChar(u'用')));
    }

    // The letter case is mapped before the user name profile's string class is asked
    // (RFC 8265): every letter whose small letter the class admits is taken, in capitals too,
    // and stored in its own case; the mixed-script limit is asked of the text as typed, so a
    // unit's micro sign, a superscript or a degree sign in a meaning is no letter of Greek.
    void capitalsAndUnitsTaken_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Greek capitals with prosgegrammeni") << Field::UserName << u"\u0391\u0398\u0397\u039D\u1FBC"_s;
        QTest::newRow("Greek small letters with ypogegrammeni") << Field::UserName << u"\u03B1\u03B8\u03B7\u03BD\u1FB3"_s;
        QTest::newRow("capital theta symbol") << Field::UserName << u"\u03F4\u03B5\u03CC\u03C2"_s;
        QTest::newRow("micro gram per cubic metre") << Field::SignMeaning << u"Checked 5 \u00B5g/m\u00B3"_s;
        QTest::newRow("less or equal micro metre") << Field::SignMeaning << u"Checked \u2264 5 \u00B5m"_s;
        QTest::newRow("micro gram") << Field::SignMeaning << u"10 \u00B5g"_s;
        QTest::newRow("degrees") << Field::SignMeaning << u"10 \u00B0C"_s;
    }
    void capitalsAndUnitsTaken()
    {
        QFETCH(Field, field);
        QFETCH(QString, typed);
        QCOMPARE(NameRefusals::problem(field, typed), QString());
        const QString stored = NameRefusals::entered(field, typed);
        QCOMPARE(PlainText::shownName(stored), stored);
        QCOMPARE(NameRefusals::problem(field, stored), QString());
    }

    // Every letter the user name profile takes by its small letter (RFC 8265: the case mapping
    // before the string class): taken alone and in a name, stored in a form taken again.
    void lettersTakenByTheirSmallLetter()
    {
        qsizetype found = 0;
        qsizetype byTheirSmallLetterOnly = 0;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (u_charType(UChar32(c)) == U_UNASSIGNED)
                continue;
            const QString point = QStringView(QChar::fromUcs4(c)).toString();
            icu::UnicodeString lower{UChar32(c)};
            lower.toLower(icu::Locale::getRoot());
            const QString small = likenessText(lower).normalized(QString::NormalizationForm_C);
            // Letters with a case of their own: not a width form, nor a character composition
            // replaces (the CJK compatibility ideographs).
            if ((c >= 0xFF00 && c <= 0xFFEF) || small == point.normalized(QString::NormalizationForm_C)
                || Precis::take(Precis::Profile::UsernameCaseMapped, small).fault)
                continue;
            if (Precis::take(Precis::Profile::UsernameCaseMapped, point).fault)
                QFAIL(qPrintable(u"refused although its small letter is taken: "_s + PlainText::codeName(c)));
            ++found;
            const Precis::Property own =
                Precis::derivedProperty(Precis::codePoints(point.normalized(QString::NormalizationForm_C)).value(0));
            if (own != Precis::Property::Valid && own != Precis::Property::OtherContext)
                ++byTheirSmallLetterOnly;
        }
        qInfo("%lld letters taken by their small letter, %lld of them only so (their own code point is no identifier "
              "character)",
              qlonglong(found), qlonglong(byTheirSmallLetterOnly));
        QVERIFY(found > 1000 && byTheirSmallLetterOnly >= 28);
    }

    // A name an earlier build stored is found at the login as it was found (exactly, else in
    // another letter case), and by the profile's form when nothing else finds it: the
    // fullwidth name an earlier build took is found typed plainly too. A form that stands for
    // several stored names stands for none.
    void loginFindsStoredNames_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: nobody
        const QStringList earlier{u"ｏｐａｌｌ１"_s, u"\u00AAdmin1"_s, u"Jose\u0301"_s, u"opall2 "_s, u"Operator1"_s};
        QTest::newRow("fullwidth typed as stored") << earlier << u"ｏｐａｌｌ１"_s << u"ｏｐａｌｌ１"_s;
        QTest::newRow("fullwidth typed plainly") << earlier << u"opall1"_s << u"ｏｐａｌｌ１"_s;
        QTest::newRow("fullwidth typed in capitals") << earlier << u"OPALL1"_s << u"ｏｐａｌｌ１"_s;
        QTest::newRow("compatibility letter typed as stored") << earlier << u"\u00AAdmin1"_s << u"\u00AAdmin1"_s;
        QTest::newRow("compatibility letter is no other letter") << earlier << u"admin1"_s << QString();
        QTest::newRow("decomposed typed composed") << earlier << u"Jos\u00E9"_s << u"Jose\u0301"_s;
        QTest::newRow("blank at the end typed as stored") << earlier << u"opall2 "_s << u"opall2 "_s;
        QTest::newRow("letter case") << earlier << u"OPERATOR1"_s << u"Operator1"_s;
        QTest::newRow("the same name twice in width")
            << QStringList{u"opall1"_s, u"ｏｐａｌｌ１"_s} << u"opall1"_s << u"opall1"_s;
        QTest::newRow("a form of two names")
            << QStringList{u"opall1"_s, u"ｏｐａｌｌ１"_s} << u"OPALL1"_s << u"opall1"_s;
        QTest::newRow("a width form of two names")
            << QStringList{u"ｏｐａｌｌ１"_s, u"ｏｐａｌｌ1"_s} << u"opall1"_s << QString();
    }
    void loginFindsStoredNames()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        StoreTestProfile profile;
        for (const QString &name : stored)
            storeEarlierUser(name);
        const auto account = ComplianceAccounts::findAccount(typed);
        QVERIFY(account);
        QCOMPARE(account.value ? account.value->username : QString(), found);
        if (found.isEmpty())
            return;
        const ComplianceAccounts::LoginResult login = ComplianceAccounts::attemptLogin(typed, u"abc123"_s, 3, kNamesCreated);
        QCOMPARE(login.outcome, ComplianceAccounts::LoginOutcome::Success);
        QCOMPARE(login.user->username, found);
    }

    // The store of users and meanings the build 92f3f08 made (tests/data/earlier-builds): every
    // name shows as that build showed it; every account that build found for a typed name is
    // found the same, and those it found for nobody are found only where the profile's form
    // names one (the .now file); new names that would pass for its names are refused.
    void namesAnEarlierBuildStored()
    {
        const QString folder = EarlierBuilds::folder() + u"/92f3f08/"_s;
        const auto json = [&folder](const QString &file) {
            QFile text(folder + file);
            return text.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(text.readAll()).object() : QJsonObject();
        };
        const QJsonObject shown = json(u"names-store.shown.json"_s);
        const QJsonObject now = json(u"names-store.now.json"_s);
        QVERIFY(!shown.isEmpty() && !now.isEmpty());
        StoreTestProfile profile(false);
        QVERIFY(QFile::copy(folder + u"names-store.sqlite"_s, profile.storePath()));
        QFile::setPermissions(profile.storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const StoreResult opened = LocalStore::shared().open(profile.storePath());
        QVERIFY2(opened, qPrintable(opened.error));

        const QList<SystemUser> users = LocalStore::shared().findAll<SystemUser>().value;
        QCOMPARE(users.size(), shown.value(u"users"_s).toArray().size());
        for (const QJsonValue &value : shown.value(u"users"_s).toArray()) {
            const QJsonObject user = value.toObject();
            QCOMPARE(PlainText::shownName(user.value(u"username"_s).toString()), user.value(u"shownUsername"_s).toString());
            QCOMPARE(PlainText::shownName(user.value(u"name"_s).toString()), user.value(u"shownName"_s).toString());
        }
        for (const QJsonValue &value : shown.value(u"meanings"_s).toArray()) {
            const QJsonObject meaning = value.toObject();
            QCOMPARE(PlainText::shownName(meaning.value(u"label"_s).toString()), meaning.value(u"shown"_s).toString());
        }
        QHash<QString, QString> foundNow;
        for (const QJsonValue &value : now.value(u"logins"_s).toArray())
            foundNow.insert(value[u"typed"_s].toString(), value[u"found"_s].toString());
        for (const QJsonValue &value : shown.value(u"logins"_s).toArray()) {
            const QString typed = value[u"typed"_s].toString();
            const auto account = ComplianceAccounts::findAccount(typed);
            QVERIFY(account);
            QCOMPARE(account.value ? account.value->username : QString(),
                     foundNow.value(typed, value[u"found"_s].toString()));
        }
        const ComplianceAccounts::LoginResult login =
            ComplianceAccounts::attemptLogin(u"opall1"_s, u"abc123"_s, 3, kNamesCreated);
        QCOMPARE(login.outcome, ComplianceAccounts::LoginOutcome::Success);
        QCOMPARE(login.user->username, u"ｏｐａｌｌ１"_s);

        for (const QString &typed : {u"opall1"_s, u"OPALL1"_s, u"admin1"_s, u"finance1"_s, u"operator1"_s, u"D\u017Eemal01"_s,
                                     u"coco12"_s, u"COCO12"_s, u"\u0441\u043E\u0441\u043E12"_s, u"dimitral"_s})
            QVERIFY2(!dialogTakes(typed), qPrintable(typed));
        QVERIFY(dialogTakes(u"newuser1"_s));
        const QList<SignLabel> meanings = SignMeanings::all().value;
        for (const QString &typed : {u"APPROVE"_s, u"approved \u2714"_s, u"QA review"_s, u"\u24B6pprove"_s})
            QVERIFY2(!SignMeanings::textProblem(typed, meanings).isEmpty(), qPrintable(typed));
        QCOMPARE(SignMeanings::textProblem(u"Verified"_s, meanings), QString());
    }
};

CORVANE_TEST_GUILESS_MAIN(TestNameRefusals)
#include "tst_namerefusals.moc"
