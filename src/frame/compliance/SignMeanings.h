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

// The text as it is checked and stored: white space of every kind (no-break and ideographic
// spaces too) and line breaks trimmed at both ends, in its composed form (NFC).
QString normalized(const QString &text);

// The translated message of the first check the text fails, or an empty string. `existing`
// are the stored meanings; `editedLabelId` names the meaning being edited, which may keep its
// own text (empty when adding). Letter case counts: "OK" and "ok" are two meanings. A text
// that would not be shown as typed (NameRefusals: a character that is not seen, a space other
// than U+0020, two blanks in a row, a letter of another script) is refused, naming the
// character by its code, and so is one that looks like another meaning (the same confusable
// skeleton: "Аpprove" with a Cyrillic "А" beside "Approve").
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
