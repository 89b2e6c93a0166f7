#pragma once

#include "foundation/store/StoreEntities.h"

#include <QString>

#include <functional>
#include <optional>

// The rights of the compliance mode, tested when an action runs: after every question or
// dialog it showed has been answered, and before it writes anything. A question can wait
// through an idle re-login, and whoever logs in then answers it; so the right that counts is
// that of the user logged in at that moment, as stored then (a right revoked since the login
// counts too). Every action a right governs asks here, and the actions of the compliance
// tabs ask ComplianceActionGate, which reads the same acting user.
//
// Rights are the bits of UserRights. Nothing is tested while the compliance mode is off or
// nobody is logged in, and administrators hold every right.
//
// Before any right, the account itself: an administrator (of this or another program) may
// lock it while its session is open, and an account that is locked, or in any other state
// but normal, may not act at all. Such a refusal also ends the session: after its message
// the login comes up again, so that nobody goes on acting in that name.
namespace RightGate {

// The logged-in user as stored now; the session's copy when the store does not have it or
// cannot be read; nothing when nobody is logged in.
std::optional<SystemUser> actingUser();

// Why the logged-in account may not act at all any more (locked or disabled), translated
// and naming it; nothing when it may, when nobody is logged in or the compliance mode is
// off. A store that cannot be read leaves the session's copy to decide, as for rights.
std::optional<QString> accountRefusal();

// The refusal the acting user gets for `right`, translated and naming the user; nothing
// when the action may run. An account refusal comes first.
std::optional<QString> refusal(qint16 right);

// The refusal of `right` for `username`, translated.
QString refusalText(qint16 right, const QString &username);

// True when the action may run; otherwise shows the refusal (a warning titled "提示") and
// answers false; an account refusal then asks for the login again (endSession). Main
// thread only.
bool allows(qint16 right);

// For gates of their own (the compliance tabs'): when the account may not act any more,
// shows why, asks for the login again and answers true. Main thread only.
bool refusedAccount();

// Asks for the login again after an account refusal shown elsewhere (the signing dialog's).
void endSession();

// What ends the session of an account that may not act any more: the login of type 1 of the
// shell's services, whose window cannot be left without a login other than by exiting the
// program. Tests replace it; an empty function restores the program's.
void setSessionEnd(std::function<void()> end);

} // namespace RightGate
