/*
 * Locks the account through the store first and writes the audit entry only after that change is
 * committed, so a failed lock leaves no entry.
 */
#include "frame/compliance/AccountLocks.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "frame/compliance/ComplianceAccounts.h"

using namespace Qt::StringLiterals;

namespace AccountLocks {

void auditLockout(const QString &auditUser, const QString &username, bool countUnreadable)
{
    Constants::addLog(auditUser, AuditOperation::LockUser, AuditCategory::Administration,
                      localizedFormat(countUnreadable ? u"用户%@的密码错误次数无法读取,已被锁定"_s
                                                      : u"用户%@密码错误次数达到上限,已被锁定"_s,
                                      {username}));
}

StoreResult lockAfterFailedTries(const QString &auditUser, const QString &username)
{
    const StoreFetch<ComplianceAccounts::StateChange> locked = ComplianceAccounts::lockOrdinaryUser(username);
    // A successful fetch may still carry Unchanged: a second call for the same locked user ends
    // here without a second entry.
    if (locked && locked.value == ComplianceAccounts::StateChange::Done)
        auditLockout(auditUser, username);
    // The state is dropped here: Administrator or NoSuchUser also reaches the caller as success.
    return locked;
}

} // namespace AccountLocks
