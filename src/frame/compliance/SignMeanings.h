#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QSet>
#include <QString>

// Sign meanings: the statements a signature makes ("审核", "批准" ...), and which of them each
// user may sign with. A signature keeps the meaning's text, not its id, so renaming or
// deleting a meaning never changes a signature already made.
//
// Every change is committed before it is audited; a change the store refused is neither
// audited nor reported as done (the StoreResult says why).
namespace SignMeanings {

// The longest text, counted in UTF-16 code units.
inline constexpr int kMaxLength = 20;

// Every meaning, in the order they were created.
StoreFetch<QList<SignLabel>> all();
// The labelids assigned to the user (a pair stored twice counts once).
StoreFetch<QSet<QString>> assignedIds(const QString &username);
// The meanings the user may sign with, in the order of all().
StoreFetch<QList<SignLabel>> assignedTo(const QString &username);

// The text as it is checked and stored: white space at both ends (line breaks too) taken off,
// then the Nickname profile (NameRefusals::entered): every space a single blank, the
// fullwidth and halfwidth forms mapped, composed, so that "Ａｐｐｒｏｖｅ" is "Approve"; the
// compatibility characters of units and measures are kept ("Checked 5 µg/m³").
QString normalized(const QString &text);

// The translated message of the first check the text fails, or an empty string. `existing`
// are the stored meanings; `editedLabelId` names the meaning being edited, which may keep its
// own text (empty when adding). A text the profile does not take or that would not be shown as
// it is taken (NameRefusals: a character that is not seen, a joiner that joins nothing, a word
// mixing scripts) is refused, naming the character as typed, its code and its place, and so is
// one that looks like another meaning: the same confusable skeleton on the comparison forms,
// in each case alike ("Аpprove" with a Cyrillic "А", "APPROVE", "ⓐpprove" beside "Approve",
// "InvaIid" with a capital I beside "Invalid").
QString textProblem(const QString &text, const QList<SignLabel> &existing, const QString &editedLabelId = {});

// Adds a meaning under the normalized text with a new labelid; checks the text first and
// fails with textProblem()'s message when it does not pass.
StoreFetch<SignLabel> add(const QString &text);
// Gives a meaning a new text (checked like add). Fails when the meaning no longer exists.
StoreFetch<SignLabel> rename(const QString &labelid, const QString &text);
// Deletes a meaning and takes it away from every user, in one transaction. Deleting a
// meaning that is already gone succeeds and writes no audit entry.
StoreResult remove(const QString &labelid);
// Assigns the meaning to the user or takes it away (every stored copy of the pair).
// Assigning twice keeps one assignment.
StoreResult setAssigned(const QString &username, const SignLabel &meaning, bool assigned);

} // namespace SignMeanings
