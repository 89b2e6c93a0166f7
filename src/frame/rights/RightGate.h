#pragma once

#include "foundation/store/StoreEntities.h"

#include <QString>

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
namespace RightGate {

// The logged-in user as stored now; the session's copy when the store does not have it or
// cannot be read; nothing when nobody is logged in.
std::optional<SystemUser> actingUser();

// The refusal the acting user gets for `right`, translated and naming the user; nothing
// when the action may run.
std::optional<QString> refusal(qint16 right);

// The refusal of `right` for `username`, translated.
QString refusalText(qint16 right, const QString &username);

// True when the action may run; otherwise shows the refusal (a warning titled "提示") and
// answers false. Main thread only.
bool allows(qint16 right);

} // namespace RightGate
