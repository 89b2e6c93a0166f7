#pragma once

#include "foundation/AccountStatus.h"
#include "foundation/store/StoreEntities.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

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
// but normal, may not act at all. Every action that writes the audit trail in the user's
// name asks refusedAccount() (or allows(), which asks it first), so that one rule holds at
// all of them. Such a refusal writes one audit entry in the account's name (who, what was
// refused, why) and ends the session at once: its forced logout is written before the refusal
// is shown, and the login comes up again, so that nobody goes on acting in that name. These
// two are the only entries the trail takes in the name of an account that may not act.
namespace RightGate {

// An action as the audit trail names it when its account is refused: the operation and
// category of the entry the action itself writes, and what it is in words (translated); the
// operation's caption when `what` is empty.
struct GatedAction
{
    GatedAction(qint32 operation, qint32 category, QString what = {})
        : operation(operation)
        , category(category)
        , what(std::move(what))
    {
    }

    qint32 operation;
    qint32 category;
    QString what;
};

// Why the logged-in account may not act.
struct AccountRefusal
{
    QString username;
    // Normal: the account may act again, but its session was ended and no login followed.
    AccountStatus::State state = AccountStatus::State::Normal;
    QString message; // translated, naming the user: what the user is shown
    QString reason;  // translated, short: why, as the audit trail says it
};

// The logged-in user as stored now; the session's copy when the store does not have it or
// cannot be read; nothing when nobody is logged in.
std::optional<SystemUser> actingUser();

// Why the logged-in account may not act at all any more (locked, disabled, or its session
// ended by the program); nothing when it may, when nobody is logged in or the compliance mode
// is off. A store that cannot be read leaves the session's copy to decide, as for rights.
std::optional<AccountRefusal> accountRefusal();

// The refusal the acting user gets for `right`, translated and naming the user; nothing
// when the action may run. An account refusal comes first.
std::optional<QString> refusal(qint16 right);

// The refusal of `right` for `username`, translated.
QString refusalText(qint16 right, const QString &username);

// True when the action may run; otherwise shows the refusal (a warning titled "提示") and
// answers false. An account refusal is refusedAccount(action)'s. Main thread only.
bool allows(qint16 right, const GatedAction &action);

// For actions no right governs, and for gates of their own (the compliance tabs'): when the
// account may not act any more, writes the refusal's entry, shows why, ends the session and
// answers true. Main thread only.
bool refusedAccount(const GatedAction &action);

// The audit entry of an account refused at `action`, in the account's name: operation
// AuditOperation::RefusedAction, whose details name the account, the action and why.
void auditRefusal(const AccountRefusal &refused, const GatedAction &action);
// Those details, translated: `username`'s `what` was refused because of `reason`.
QString refusalDetail(const QString &username, const QString &what, const QString &reason);
// The same for an attempt under a user name no account has (or that could not be looked up):
// the trail names an account only by a name that exists, and never keeps what was typed,
// which may be a password typed into the wrong field.
QString unknownNameRefusalDetail(const QString &what, const QString &reason);

// Ends the session of a refused account now: writes its forced logout (once: a session
// already ended is not logged out again, and its login is up already) and marks it ended, so
// that nothing more is written in its name. True when this call ended it. Main thread only.
bool closeSession(const AccountRefusal &refused);
// Asks for the login again after closeSession() ended a session. Main thread only.
void askForLogin();
// Both, for a refusal shown and audited elsewhere. Main thread only.
void endSession(const AccountRefusal &refused);

// What asks for the login after a session was ended: the login of type 1 of the shell's
// services, whose window cannot be left without a login other than by exiting the program.
// Tests replace it; an empty function restores the program's.
void setSessionEnd(std::function<void()> end);

} // namespace RightGate
