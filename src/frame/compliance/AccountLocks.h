#pragma once

#include "foundation/store/StoreResult.h"

#include <QString>

// Locks of accounts by wrong passwords, each with exactly one entry in the audit trail:
// whichever check locked the account (the store's count reaching the limit, or a login
// window whose tries ran out) writes it, and a lock of an account locked already writes
// nothing.
namespace AccountLocks {

// The audit entry of a lock by wrong passwords, written under `auditUser` (the login window
// writes as "System", the signing as the user logged in). `countUnreadable`: the limit was
// reached only because the stored count could not be read, and the entry says so.
void auditLockout(const QString &auditUser, const QString &username, bool countUnreadable = false);

// Locks an ordinary user whose tries ran out and audits the lock when this call made it. An
// administrator, an unknown name and a user locked already are left alone.
StoreResult lockAfterFailedTries(const QString &auditUser, const QString &username);

} // namespace AccountLocks
