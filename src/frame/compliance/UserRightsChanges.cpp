/*
 * Changes the rights bits of a stored user and puts the outcome in the audit trail. The
 * single-right helpers, grantAll and revokeAll are thin fronts for change, which does the work.
 * authList is the common source of ids and captions: split sorts its entries by the bits a user
 * holds, and change walks the same list to name what it audits.
 */
#include "frame/compliance/UserRightsChanges.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"

using namespace Qt::StringLiterals;

namespace UserRightsChanges {

namespace {

constexpr int kRightCount = 5;

// The position of a caption is the bit index of its right, so the order must not change. The index
// is not checked: callers keep it within 0 to 4.
const QString &rightCaption(int id)
{
    static const QString captions[kRightCount] = {u"配置记录仪参数"_s, u"签名数据"_s, u"修改偏好设置"_s,
                                                  u"删除数据"_s, u"查看审计追踪"_s};
    return captions[id];
}

} // namespace

QList<RightDescriptor> authList()
{
    QList<RightDescriptor> rights;
    for (int id = 0; id < kRightCount; ++id)
        rights.append({id, localizedString(rightCaption(id))});
    return rights;
}

// An authority of 5 (binary 00101) puts ids 0 and 2 into held and ids 1, 3 and 4 into missing.
SplitRights split(qint16 authority)
{
    SplitRights rights;
    for (const RightDescriptor &right : authList())
        (authority & (1 << right.id) ? rights.held : rights.missing).append(right);
    return rights;
}

StoreFetch<SystemUser> change(const QString &username, qint16 rights, bool grant)
{
    rights &= UserRights::kAllRights;
    // Filled inside the transaction and read after it has succeeded.
    qint16 before = 0;
    SystemUser stored;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        const std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, username);
        // Asked before the empty result is, so that a failed read is not reported as a missing
        // user.
        if (ctx.failed())
            return false;
        if (!user)
            return ctx.fail(localizedFormat(QStringLiteral("用户%@已不存在"), {username}));
        before = user->authority.value_or(0);
        stored = *user;
        // With 5 stored, granting 2 gives 7 and revoking 4 gives 1.
        if (!ComplianceAccounts::isAdministrator(*user))
            stored.authority = qint16(grant ? before | rights : before & ~rights);
        // Only the rights are written: the row's other columns stay as stored, in whatever
        // form another program sharing the store gave them.
        switch (ctx.saveChanges(*user, stored, {u"authority"_s})) {
        case StoreContext::Change::Written:
            return true;
        case StoreContext::Change::Failed:
            return false;
        case StoreContext::Change::RowChanged:
            break;
        }
        return ctx.fail(localizedFormat(QStringLiteral("用户%@的账户刚被其他程序更改,没有写入任何内容,请重试"), {username}));
    });
    if (!saved)
        return StoreFetch<SystemUser>::failed(saved);
    // Comparing old and new leaves out requests that changed nothing: going from 5 to 7 gives 2,
    // hence one entry, for id 1.
    const qint16 changed = qint16(before ^ stored.authority.value_or(0));
    for (const RightDescriptor &right : authList()) {
        if (!(changed & (1 << right.id)))
            continue;
        Constants::addLog(AuditOperation::ChangeRights, AuditCategory::Administration,
                          localizedFormat(grant ? u"添加用户%@权限:%@成功"_s : u"移除用户%@权限:%@成功"_s,
                                          {username, right.name}));
    }
    return StoreFetch<SystemUser>::found(stored);
}

StoreFetch<SystemUser> grantAll(const QString &username)
{
    return change(username, UserRights::kAllRights, true);
}

StoreFetch<SystemUser> revokeAll(const QString &username)
{
    return change(username, UserRights::kAllRights, false);
}

} // namespace UserRightsChanges
