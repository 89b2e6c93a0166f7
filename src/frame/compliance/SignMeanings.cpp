/*
 * Keeps the sign meanings and which user may use which, as two kinds of rows in the local store
 * joined by labelid. Texts go through one normalization and one set of checks before they are
 * stored, for new and renamed meanings alike. Each change runs its checks and writes in a single
 * saveAndWait block, where a false or failed answer refuses the change, and the audit entry is
 * written only after the block has succeeded.
 */
#include "frame/compliance/SignMeanings.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/NameRefusals.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace SignMeanings {

namespace {

const QString kMeaningLabelIdKey = u"labelid"_s;
const QString kMeaningUsernameKey = u"username"_s;

StoreQuery assignmentQuery(const QString &username, const QString &labelid)
{
    // Both conditions together pick one user's assignment of one meaning; with the user name
    // alone, removing would clear everything assigned to that user.
    return StoreQuery().where(kMeaningUsernameKey, username).where(kMeaningLabelIdKey, labelid);
}

} // namespace

StoreFetch<QList<SignLabel>> all()
{
    return LocalStore::shared().findAll<SignLabel>();
}

StoreFetch<QSet<QString>> assignedIds(const QString &username)
{
    const StoreFetch<QList<UserSign>> rows = LocalStore::shared().findAll<UserSign>(kMeaningUsernameKey, username);
    if (!rows)
        return StoreFetch<QSet<QString>>::failed(rows);
    // Being a set, it holds a meaning once even if several rows assign it.
    QSet<QString> ids;
    for (const UserSign &row : rows.value)
        ids.insert(row.labelid);
    return StoreFetch<QSet<QString>>::found(ids);
}

StoreFetch<QList<SignLabel>> assignedTo(const QString &username)
{
    QList<SignLabel> meanings;
    // Assignments and meanings are read in the same block, so that both lists belong to one view
    // of the store.
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        QSet<QString> ids;
        for (const UserSign &row : ctx.findAll<UserSign>(kMeaningUsernameKey, username))
            ids.insert(row.labelid);
        // Walking the meanings rather than the assignments keeps the store's order and drops an
        // assignment whose meaning no longer exists.
        for (const SignLabel &meaning : ctx.findAll<SignLabel>()) {
            if (ids.contains(meaning.labelid))
                meanings.append(meaning);
        }
    });
    return read ? StoreFetch<QList<SignLabel>>::found(meanings) : StoreFetch<QList<SignLabel>>::failed(read);
}

namespace {

// The text with the white space at its ends (line breaks and tabs too) made blanks, which the
// profile trims: a meaning pasted with a line break after it is the meaning, and a refusal
// still counts the characters where the user typed them.
QString blankEnds(const QString &text)
{
    QString blanked = text;
    qsizetype from = 0;
    while (from < blanked.size() && blanked.at(from).isSpace())
        blanked[from++] = u' ';
    // Stops at `from`, so a text of nothing but white space, already blanked by the first loop, is
    // not walked again. "\tA\tB\n" becomes " A\tB ": the tab inside stays for the checks to judge,
    // and the length is unchanged.
    for (qsizetype to = blanked.size() - 1; to >= from && blanked.at(to).isSpace(); --to)
        blanked[to] = u' ';
    return blanked;
}

} // namespace

QString normalized(const QString &text)
{
    return NameRefusals::entered(NameRefusals::Field::SignMeaning, blankEnds(text));
}

QString textProblem(const QString &text, const QList<SignLabel> &existing, const QString &editedLabelId)
{
    // A text the profile refuses may also come back from here empty or changed, so the checks
    // below look at both this form and the typed one.
    const QString meaning = normalized(text);
    if (meaning.isEmpty())
        return localizedString(u"请输入签注名称"_s);
    // A meaning with a character or space that is not seen as it is could pass for another one
    // in the signing dialog and in every signature made with it.
    if (QString problem = NameRefusals::problem(NameRefusals::Field::SignMeaning, blankEnds(text)); !problem.isEmpty())
        return problem;
    // Measured on the normalized text, so blanks trimmed from the ends don't count. QString counts
    // UTF-16 units: a character outside the basic plane takes two.
    if (meaning.size() > kMaxLength)
        return localizedString(u"签注名称长度不能大于20位"_s);
    QStringList others;
    for (const SignLabel &other : existing) {
        // When renaming, the meaning's own row is left out, or keeping its name or changing it
        // slightly would clash with itself. An empty id stands for a new meaning, which is
        // compared with every row.
        if (!editedLabelId.isEmpty() && other.labelid == editedLabelId)
            continue;
        if (other.label == meaning)
            return localizedFormat(u"%@ %@"_s, {meaning, localizedString(u"已经存在"_s)});
        others.append(other.label);
    }
    // A meaning that looks like another one would let a signature pass for one made with it.
    return NameRefusals::lookAlike(NameRefusals::Field::SignMeaning, text.trimmed(), others);
}

StoreFetch<SignLabel> add(const QString &text)
{
    SignLabel meaning;
    meaning.label = normalized(text);
    // The id is made once, before the block, and is what assignments refer to; a later rename
    // leaves it alone.
    meaning.labelid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Checked inside the transaction, so two quick adds cannot both store the same text.
        if (const QString problem = textProblem(meaning.label, ctx.findAll<SignLabel>()); !problem.isEmpty())
            return ctx.fail(problem);
        return ctx.save(meaning);
    });
    if (!saved)
        return StoreFetch<SignLabel>::failed(saved);
    Constants::addLog(AuditOperation::AddMeaning, AuditCategory::Administration,
                      localizedFormat(u"新增签注%@成功"_s, {meaning.label}));
    return StoreFetch<SignLabel>::found(meaning);
}

StoreFetch<SignLabel> rename(const QString &labelid, const QString &text)
{
    const QString label = normalized(text);
    QString oldLabel;
    SignLabel renamed;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Looked up inside the block, so a meaning deleted since the caller's list was read is
        // refused instead of being stored again.
        std::optional<SignLabel> meaning = ctx.findFirst<SignLabel>(kMeaningLabelIdKey, labelid);
        if (!meaning)
            return ctx.fail(localizedString(QStringLiteral("该签名含义已不存在")));
        if (const QString problem = textProblem(label, ctx.findAll<SignLabel>(), labelid); !problem.isEmpty())
            return ctx.fail(problem);
        // Taken before the label is overwritten, as the audit entry names both the old and the new
        // text.
        oldLabel = meaning->label;
        meaning->label = label;
        renamed = *meaning;
        return ctx.save(*meaning);
    });
    if (!saved)
        return StoreFetch<SignLabel>::failed(saved);
    Constants::addLog(AuditOperation::EditMeaning, AuditCategory::Administration,
                      localizedFormat(u"将签注%@修改为%@成功"_s, {oldLabel, label}));
    return StoreFetch<SignLabel>::found(renamed);
}

StoreResult remove(const QString &labelid)
{
    // Held outside the block because the audit entry needs the label after the row is gone.
    std::optional<SignLabel> removed;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        removed = ctx.findFirst<SignLabel>(kMeaningLabelIdKey, labelid);
        if (removed && !ctx.remove(*removed))
            return false;
        // Assignments go in the same block as the meaning, so none is left pointing at a missing
        // id. 0 rows removed is a success, as a meaning may be assigned to nobody; a negative
        // count is a failure. This also runs when the meaning itself was not found, and then no
        // audit entry follows.
        return ctx.removeAll<UserSign>(StoreQuery::byAttribute(kMeaningLabelIdKey, labelid)) >= 0;
    });
    if (saved && removed)
        Constants::addLog(AuditOperation::DeleteMeaning, AuditCategory::Administration,
                          localizedFormat(u"删除签注%@成功"_s, {removed->label}));
    return saved;
}

StoreResult setAssigned(const QString &username, const SignLabel &meaning, bool assigned)
{
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Taking an assignment away doesn't ask whether the meaning still exists, and succeeds
        // when there was no row to remove.
        if (!assigned)
            return ctx.removeAll<UserSign>(assignmentQuery(username, meaning.labelid)) >= 0;
        if (!ctx.findFirst<SignLabel>(kMeaningLabelIdKey, meaning.labelid))
            return ctx.fail(localizedString(QStringLiteral("该签名含义已不存在")));
        // Assigning twice must not add a second row: a count of 1 ends here as success, -1 ends as
        // failure, and only 0 goes on to store a new row.
        const qint64 stored = ctx.count<UserSign>(assignmentQuery(username, meaning.labelid));
        if (stored != 0)
            return stored > 0;
        UserSign row;
        row.username = username;
        row.labelid = meaning.labelid;
        return ctx.save(row);
    });
    if (saved)
        Constants::addLog(AuditOperation::ChangeUserMeaning, AuditCategory::Administration,
                          localizedFormat(u"更新用户%@签注:%@成功"_s, {username, meaning.label}));
    return saved;
}

} // namespace SignMeanings
