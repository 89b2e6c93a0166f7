/*
 * Tests the rules for the meanings a signer can pick and for assigning them to users. The text
 * check runs on a list built in the test, while adding, renaming, deleting and assigning run
 * against the shared local store. Those store tests first create a StoreTestProfile, then switch
 * the compliance mode on and log the administrator in. Test rows are planted directly in the store
 * where no audit entry is wanted, and the audit log is then compared with what SignMeanings itself
 * did.
 */
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/SignMeanings.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The username set here is the one the expected audit lines begin with.
SystemUser signMeaningsAdmin()
{
    SystemUser admin;
    admin.username = u"admin001"_s;
    admin.type = 0;
    return admin;
}

// The compliance mode on (so entries are written) and the administrator logged in.
void switchOnForMeanings()
{
    // Without this setting the tests that compare audit lines would find no entries to compare.
    QSettings().setValue(u"fda"_s, true);
    Constants::getInstance()->setCurrentUser(signMeaningsAdmin());
}

// Saves past SignMeanings, so the text is not checked and no audit entry appears. The caller picks
// the labelid, which lets tests refer to fixed ids such as ID-1.
SignLabel storedMeaning(const QString &label, const QString &labelid)
{
    SignLabel meaning;
    meaning.label = label;
    meaning.labelid = labelid;
    // qFatal rather than QVERIFY: QVERIFY would only leave this helper, and the test would go on
    // with a row missing.
    if (!LocalStore::shared().save(meaning))
        qFatal("cannot store a meaning");
    return meaning;
}

// Also saves past SignMeanings. Nothing here looks for an equal row, so a second call with the
// same arguments plants a duplicate.
void storeAssignment(const QString &username, const QString &labelid)
{
    UserSign row;
    row.username = username;
    row.labelid = labelid;
    if (!LocalStore::shared().save(row))
        qFatal("cannot store an assignment");
}

// Gives one line per log entry, as "user | type | detail". An entry without an operation type
// shows -1 and so differs from the expected lines.
QStringList meaningAudit()
{
    QStringList lines;
    for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
        lines.append(u"%1 | %2 | %3"_s.arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
    return lines;
}

// Reduces meanings to their texts and keeps their order, so a comparison checks the order as well.
QStringList labels(const QList<SignLabel> &meanings)
{
    QStringList texts;
    for (const SignLabel &meaning : meanings)
        texts.append(meaning.label);
    return texts;
}

} // namespace

class TestSignMeanings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Qt Test calls this after each test function and each data row, also after a failure, so the
    // user logged in by one test is not still set in the next.
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // The checks in the order the user meets them, on the trimmed text.
    void textChecks_data()
    {
        QTest::addColumn<QString>("text");
        // The labelid of the meaning being edited, empty when a new one is added.
        QTest::addColumn<QString>("edited");
        // The full message expected; an empty one means the text is accepted.
        QTest::addColumn<QString>("problem");
        const QString twenty(20, u'签');
        QTest::newRow("empty") << QString() << QString() << u"请输入签注名称"_s;
        QTest::newRow("blanks only") << u" \t\n "_s << QString() << u"请输入签注名称"_s;
        QTest::newRow("20 characters") << twenty << QString() << QString();
        // 23 code units as typed, 20 once the two blanks and the line break are off, so the limit
        // applies to the trimmed text.
        QTest::newRow("20 characters with blanks around") << u"  "_s + twenty + u"\n"_s << QString() << QString();
        QTest::newRow("21 characters") << twenty + u"x"_s << QString() << u"签注名称长度不能大于20位"_s;
        // Counted in UTF-16 code units: ten characters outside the basic plane make 20.
        QTest::newRow("outside the basic plane") << u"\U0001F600"_s.repeated(10) << QString() << QString();
        QTest::newRow("taken") << u"批准"_s << QString() << u"批准 已经存在"_s;
        QTest::newRow("taken, blanks around") << u" 批准 "_s << QString() << u"批准 已经存在"_s;
        // Letter case is no difference between two meanings a signer picks from.
        QTest::newRow("other case") << u"approve"_s << QString()
                                    << localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, {u"approve"_s, u"Approve"_s});
        // Fullwidth letters are taken as the ordinary ones, so this is the same text and the
        // message gives the stored spelling. The circled letter in the next row only looks alike,
        // so that message names both texts.
        QTest::newRow("fullwidth") << u"Ａｐｐｒｏｖｅ"_s << QString() << u"Approve 已经存在"_s;
        QTest::newRow("circled letter") << u"\u24D0pprove"_s << QString()
                                        << localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s,
                                                           {u"\u24D0pprove"_s, u"Approve"_s});
        // Spaces around are taken off, whatever their kind; inside, any run of spaces is one
        // blank.
        QTest::newRow("taken, other spaces around") << u"\u00A0批准\u3000"_s << QString() << u"批准 已经存在"_s;
        QTest::newRow("one blank inside") << u"QA review"_s << QString() << QString();
        QTest::newRow("no-break space inside is a blank") << u"批准\u00A0二"_s << QString() << u"批准 二 已经存在"_s;
        QTest::newRow("two blanks inside are one") << u"批准  二"_s << QString() << u"批准 二 已经存在"_s;
        // Scripts are compared within a word, not across the text: each word here keeps to one,
        // and the whole is 19 characters long. The row with a Cyrillic A inside a Latin word is
        // refused.
        QTest::newRow("two scripts, a word each") << u"Approved / Одобрено"_s << QString() << QString();
        // ID-2 is the entry that holds this text, and the edited entry is left out of the
        // comparison. In the next row the text belongs to ID-1, so the same edit is refused.
        QTest::newRow("edit keeps its own text") << u"批准"_s << u"ID-2"_s << QString();
        QTest::newRow("edit to another's text") << u"审核"_s << u"ID-2"_s << u"审核 已经存在"_s;
        // Meanings that would pass for another one.
        QTest::newRow("braille blank for a blank")
            << u"批准\u2800二"_s << QString()
            << localizedFormat(u"签注名称不能含有%@"_s, {localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {u"U+2800"_s, 2})});
        QTest::newRow("variation selector")
            << u"批准\uFE00"_s << QString()
            << localizedFormat(u"签注名称不能含有%@"_s, {localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {u"U+FE00"_s, 2})});
        // The letter's own place is given, counted from 1, together with the word it stands in.
        QTest::newRow("Cyrillic A beside Approve")
            << u"\u0410pprove"_s << QString()
            << localizedFormat(u"签注名称中的词“%1$@”混用了多种文字:%2$@与这个词的其余字母不是同一种文字"_s,
                               {u"\u0410pprove"_s,
                                localizedFormat(u"字符“%1$@”(%2$@,第%3$d个字符)"_s, {u"\u0410"_s, u"U+0410"_s, 1})});
        // Places refer to the text as typed, not as trimmed: line break 1, blank 2, S 3, i 4. The
        // mark is reported under the number of the letter it sits on, hence 4.
        QTest::newRow("i with a dot, counted after blanks around")
            << u"\n Si\u0307gn"_s << QString()
            << localizedFormat(u"签注名称不能含有看不出的附加符号:%@"_s,
                               {localizedFormat(u"字符“%1$@”(%2$@,第%3$d个字符)"_s, {u"\u25CC\u0307"_s, u"U+0307"_s, 4})});
        // A reh does not join to the letter after it, so the non-joiner has no connection to break
        // and would go unseen.
        QTest::newRow("ZWNJ after a reh")
            << u"\u0645\u0631\u200C\u062F"_s << QString()
            << localizedFormat(u"签注名称中的%@不能用在这个位置"_s,
                               {localizedFormat(u"看不见的字符%1$@(在第%2$d个字符之后)"_s, {u"U+200C"_s, 2})});
        // Here e and the accent compose to one letter, so the text equals the one stored under
        // ID-5. The dot on the i above has no composed form and is refused as a mark.
        QTest::newRow("decomposed taken as composed") << u"Revise\u0301"_s << QString() << u"Revis\u00E9 已经存在"_s;
        QTest::newRow("rn for m") << u"Confirrn"_s << QString()
                                  << localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, {u"Confirrn"_s, u"Confirm"_s});
        // ID-6 is Confirm itself, so the look-alike check skips the edited entry just as the check
        // for equal texts does.
        QTest::newRow("edit keeps its own look") << u"Confirrn"_s << u"ID-6"_s << QString();
        QTest::newRow("Latin word in Chinese") << u"QA 批准"_s << QString() << QString();
    }

    void textChecks()
    {
        QFETCH(QString, text);
        QFETCH(QString, edited);
        QFETCH(QString, problem);
        // The ids matter for the rows that edit: an entry is skipped when its labelid equals the
        // edited one.
        const QList<SignLabel> existing{{std::nullopt, u"审核"_s, u"ID-1"_s},
                                        {std::nullopt, u"批准"_s, u"ID-2"_s},
                                        {std::nullopt, u"Approve"_s, u"ID-3"_s},
                                        {std::nullopt, u"批准 二"_s, u"ID-4"_s},
                                        {std::nullopt, u"Revis\u00E9"_s, u"ID-5"_s},
                                        {std::nullopt, u"Confirm"_s, u"ID-6"_s}};
        QCOMPARE(SignMeanings::textProblem(text, existing, edited), problem);
    }

    // Adding, renaming and deleting: committed, then audited with the texts as stored.
    void addRenameDelete()
    {
        StoreTestProfile profile;
        switchOnForMeanings();
        storedMeaning(u"审核"_s, u"ID-1"_s);

        // The result carries the meaning as stored, with the blanks around taken off and a labelid
        // made by the call.
        const StoreFetch<SignLabel> added = SignMeanings::add(u"  批准 "_s);
        QVERIFY(added);
        QCOMPARE(added.value.label, u"批准"_s);
        QCOMPARE(added.value.labelid.size(), 36);
        const StoreFetch<SignLabel> again = SignMeanings::add(u"批准"_s);
        QVERIFY(!again);
        QCOMPARE(again.error, u"批准 已经存在"_s);
        QVERIFY(!SignMeanings::add(QString(21, u'x')));

        // Allowed, and still audited: it is the first line of type 10 below, from 批准 to 批准.
        QVERIFY(SignMeanings::rename(added.value.labelid, u"批准"_s)); // its own text again
        const StoreFetch<SignLabel> renamed = SignMeanings::rename(added.value.labelid, u"已批准"_s);
        QVERIFY(renamed);
        // A rename keeps the labelid, which is what assignments refer to, so they stay valid.
        QCOMPARE(renamed.value.labelid, added.value.labelid);
        QCOMPARE(SignMeanings::rename(added.value.labelid, u"审核"_s).error, u"审核 已经存在"_s);
        // An unknown labelid is an error; rename does not create the meaning.
        QVERIFY(!SignMeanings::rename(u"gone"_s, u"x"_s));

        // Two users hold the meaning about to be deleted and operator2 also holds ID-1. Deleting
        // must take away the first two rows and leave the third.
        storeAssignment(u"operator1"_s, added.value.labelid);
        storeAssignment(u"operator2"_s, added.value.labelid);
        storeAssignment(u"operator2"_s, u"ID-1"_s);
        QVERIFY(SignMeanings::remove(added.value.labelid));
        QVERIFY(SignMeanings::remove(added.value.labelid)); // already gone: nothing to audit
        QCOMPARE(labels(SignMeanings::all().value), QStringList{u"审核"_s});
        QCOMPARE(LocalStore::shared().findAll<UserSign>().value.size(), 1);
        QCOMPARE(labels(SignMeanings::assignedTo(u"operator2"_s).value), QStringList{u"审核"_s});

        // Four entries for the four changes made. The refused adds and renames, the second delete
        // and the rows planted by the helpers leave none. The delete entry names the text after
        // the rename.
        QCOMPARE(meaningAudit(), (QStringList{u"admin001 | 9 | 新增签注批准成功"_s,
                                              u"admin001 | 10 | 将签注批准修改为批准成功"_s,
                                              u"admin001 | 10 | 将签注批准修改为已批准成功"_s,
                                              u"admin001 | 12 | 删除签注已批准成功"_s}));
    }

    // Check, uncheck, check leaves one assignment; unchecking removes stored duplicates;
    // the signer's list follows the order the meanings were created in.
    void assignments()
    {
        StoreTestProfile profile;
        switchOnForMeanings();
        const SignLabel review = storedMeaning(u"审核"_s, u"ID-1"_s);
        const SignLabel approve = storedMeaning(u"批准"_s, u"ID-2"_s);
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, approve, true));
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, approve, false));
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, approve, true));
        // Checking what is already checked succeeds without a second row, so two rows remain
        // below, one for each meaning.
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, approve, true));
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, review, true));
        QCOMPARE(LocalStore::shared().findAll<UserSign>().value.size(), 2);
        // 批准 was assigned first, yet 审核 comes first because it was created first.
        QCOMPARE(labels(SignMeanings::assignedTo(u"operator1"_s).value), (QStringList{u"审核"_s, u"批准"_s}));
        QCOMPARE(SignMeanings::assignedIds(u"operator1"_s).value, (QSet<QString>{u"ID-1"_s, u"ID-2"_s}));
        QVERIFY(SignMeanings::assignedTo(u"operator2"_s).value.isEmpty());

        // Plants a second row for a pair already assigned. If unchecking removed just one of the
        // two, 审核 would still be listed below.
        storeAssignment(u"operator1"_s, u"ID-1"_s);
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, review, false));
        QCOMPARE(labels(SignMeanings::assignedTo(u"operator1"_s).value), QStringList{u"批准"_s});

        // A meaning deleted meanwhile cannot be assigned, and nothing is audited for it.
        const SignLabel gone{std::nullopt, u"无效"_s, u"ID-3"_s};
        QVERIFY(!SignMeanings::setAssigned(u"operator1"_s, gone, true));
        // Five calls above and the last uncheck make six entries, so the repeated check is audited
        // too, while the failed one adds nothing.
        QCOMPARE(meaningAudit().size(), 6);
        QCOMPARE(meaningAudit().constFirst(), u"admin001 | 11 | 更新用户operator1签注:批准成功"_s);
        // This entry comes from an uncheck and the first one from a check; the wording is the same
        // for both.
        QCOMPARE(meaningAudit().constLast(), u"admin001 | 11 | 更新用户operator1签注:审核成功"_s);
    }

    // A store that cannot be written: nothing is reported as done, nothing audited.
    void storeFailure()
    {
        StoreTestProfile profile;
        switchOnForMeanings();
        // Closed only after the profile and the user are set up, so the calls below fail at the
        // store.
        LocalStore::shared().close();
        QVERIFY(!SignMeanings::add(u"批准"_s));
        // Reading has to fail too: an empty list would look like a store that holds no meanings.
        QVERIFY(!SignMeanings::all());
        QVERIFY(!SignMeanings::assignedTo(u"operator1"_s));
        // Unchecking has nothing to remove here, but it must not report success when the store
        // cannot be reached.
        QVERIFY(!SignMeanings::setAssigned(u"operator1"_s, {std::nullopt, u"批准"_s, u"ID-2"_s}, false));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below or the test does not link.
CORVANE_TEST_MAIN(TestSignMeanings)
#include "tst_signmeanings.moc"
