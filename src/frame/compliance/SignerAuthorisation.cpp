#include "frame/compliance/SignerAuthorisation.h"

#include "foundation/AccountStatus.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/AccountLocks.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/FailedLogins.h"
#include "frame/rights/RightGate.h"

using namespace Qt::StringLiterals;

namespace SignerAuthorisation {

namespace {

// Every refusal of a signer is the action refused (its own operation, so that the signing
// operation lists only what was signed), naming the account by its stored name and why. It is
// written in the name of the user logged in, who is at the keyboard.
void auditSignRefusal(const QString &account, const QString &reason)
{
    Constants::addLog(AuditOperation::RefusedAction, AuditCategory::Administration,
                      RightGate::refusalDetail(account, localizedString(u"签名数据"_s), reason));
}

// A name no account has: recorded without the text typed, which may be a password typed
// into the user-name field.
void auditUnknownSigner()
{
    Constants::addLog(AuditOperation::RefusedAction, AuditCategory::Administration,
                      RightGate::unknownNameRefusalDetail(localizedString(u"签名数据"_s), localizedString(u"用户不存在"_s)));
}

Result signerRefusal(const QString &message, std::optional<SystemUser> user = std::nullopt)
{
    Result result;
    result.outcome = Outcome::Refused;
    result.message = message;
    result.user = std::move(user);
    return result;
}

// The signer's account state: only a normal account signs. Audited like every refusal.
std::optional<Result> refusedState(const SystemUser &signer)
{
    switch (AccountStatus::stateOf(signer)) {
    case AccountStatus::State::Normal:
        return std::nullopt;
    case AccountStatus::State::Locked:
        auditSignRefusal(signer.username, localizedString(u"账户已被锁定"_s));
        return signerRefusal(localizedString(u"用户被锁定"_s), signer);
    case AccountStatus::State::Disabled:
        auditSignRefusal(signer.username, localizedString(u"账户已被停用"_s));
        return signerRefusal(localizedString(u"用户已被停用"_s), signer);
    }
    return std::nullopt;
}

// The refusal at the moment of signing of a signer who is not normal any more.
QString stateRefusal(const SystemUser &signer)
{
    return AccountStatus::stateOf(signer) == AccountStatus::State::Locked ? localizedString(u"用户被锁定"_s)
                                                                         : localizedString(u"用户已被停用"_s);
}

} // namespace

void clearSigner()
{
    Constants::getInstance()->setSignUser(std::nullopt);
}

Result authorise(const QString &username, const QString &password, int limit, const QDateTime &now)
{
    if (username.isEmpty())
        return signerRefusal(localizedString(u"请输入用户名"_s));

    const StoreFetch<std::optional<SystemUser>> found = LocalStore::shared().findFirst<SystemUser>(u"username"_s, username);
    if (!found)
        return signerRefusal(localizedFormat(u"无法读取用户:%@"_s, {found.error}));
    if (!found.value) {
        auditUnknownSigner();
        return signerRefusal(localizedString(u"用户不存在"_s));
    }
    const SystemUser stored = *found.value;
    // From here on the account is named as stored.
    const QString &account = stored.username;
    // The account's state before anything about its password: a locked or disabled signer is
    // told so, not asked for a password or to change it.
    if (std::optional<Result> refused = refusedState(stored))
        return *refused;
    if (password.isEmpty())
        return signerRefusal(localizedString(u"请输入密码"_s), stored);
    if (stored.initFlag.value_or(0) == 0) {
        // Not a lock: the user only has to log in once and choose a password of their own.
        auditSignRefusal(account, localizedString(u"用户需要登录修改密码方可使用"_s));
        return signerRefusal(localizedString(u"用户需要登录修改密码方可使用"_s), stored);
    }

    limit = ComplianceAccounts::loginLimit(limit);
    const ComplianceAccounts::LoginResult checked = ComplianceAccounts::checkSignerPassword(username, password, limit, now);
    using ComplianceAccounts::LoginOutcome;
    switch (checked.outcome) {
    case LoginOutcome::StoreFailure:
        return signerRefusal(localizedFormat(u"无法读取用户:%@"_s, {checked.error}), stored);
    case LoginOutcome::NoSuchUser: // deleted since it was read: no account has the name now
        auditUnknownSigner();
        return signerRefusal(localizedString(u"用户不存在"_s));
    case LoginOutcome::Locked: // locked or disabled since it was read
    case LoginOutcome::Disabled:
    case LoginOutcome::TypeUnreadable: // not given for a signer: the signing right decides
        // The outcome comes with the account as stored, which is not normal.
        return refusedState(checked.user.value_or(stored))
            .value_or(signerRefusal(localizedString(u"用户被锁定"_s), checked.user));
    case LoginOutcome::Waiting: {
        // The password was not looked at, so this is no guess and is not counted.
        const QString wait = localizedString(u"请%1秒后再试"_s).arg(checked.waitSeconds);
        auditSignRefusal(account, wait);
        return signerRefusal(wait, checked.user);
    }
    case LoginOutcome::WrongPassword: {
        auditSignRefusal(account, localizedString(u"密码错误"_s));
        if (checked.lockedNow) {
            const std::optional<SystemUser> current = Constants::getInstance()->currentUser();
            AccountLocks::auditLockout(current ? current->username : QString(), account, checked.countUnreadable);
        }
        Result result;
        result.user = checked.user ? checked.user : std::optional<SystemUser>(stored);
        if (FailedLogins::read(*result.user).failures < limit) {
            result.outcome = Outcome::WrongPassword;
            result.message = localizedString(u"密码错误"_s);
        } else {
            result.outcome = Outcome::TriesExceeded;
            // Not too many when the count could not be read: the message says which.
            result.message = checked.countUnreadable ? localizedString(u"无法读取密码错误次数,禁止签名"_s)
                                                     : localizedString(u"登录失败,超出尝试次数,禁止签名"_s);
        }
        return result;
    }
    case LoginOutcome::Success:
        break;
    }

    const SystemUser signer = checked.user.value_or(stored);
    if (!UserRights::allows(signer, UserRights::AuthoritySignData)) {
        const QString message = localizedFormat(u"用户%@没有签名数据权限"_s, {signer.username});
        auditSignRefusal(signer.username, message);
        return signerRefusal(message, signer);
    }
    Constants::getInstance()->setSignUser(signer);
    Constants::addLog(signer.username, AuditOperation::Login, AuditCategory::Administration,
                      localizedFormat(u"签名用户%@登录成功"_s, {signer.username}));
    Result result;
    result.outcome = Outcome::Authorised;
    result.user = signer;
    return result;
}

std::optional<QString> refusalAtSigning(const SystemUser &signer, const QString &sessionUser, const QString &logid)
{
    std::optional<QString> refused;
    // Whose account was refused, and why, as the trail says it.
    QString refusedAccount = signer.username;
    QString reason;
    const std::optional<RightGate::AccountRefusal> ended = RightGate::accountRefusal();
    const std::optional<SystemUser> acting = RightGate::actingUser();
    if (ended) {
        // The logged-in account was locked or disabled meanwhile: nothing is signed in a
        // session it may not go on with, whoever the signer is.
        refused = ended->message;
        refusedAccount = ended->username;
        reason = ended->reason;
    } else if (acting && acting->username != sessionUser && acting->username != signer.username) {
        refused = RightGate::refusal(UserRights::AuthoritySignData)
                      .value_or(localizedString(u"签名授权已失效,请重新授权"_s));
        refusedAccount = acting->username;
    } else {
        const StoreFetch<std::optional<SystemUser>> stored =
            LocalStore::shared().findFirst<SystemUser>(u"username"_s, signer.username);
        if (!stored)
            refused = localizedFormat(u"无法读取用户:%@"_s, {stored.error});
        else if (!stored.value)
            refused = localizedString(u"用户不存在"_s);
        else if (!AccountStatus::isNormal(*stored.value))
            refused = stateRefusal(*stored.value);
        else if (!UserRights::allows(stored.value, UserRights::AuthoritySignData))
            refused = localizedFormat(u"用户%@没有签名数据权限"_s, {signer.username});
    }
    if (refused) {
        // Its own operation, in the trail of the data set; the details name the account
        // refused and the signer, whoever is logged in.
        const QString what = localizedFormat(u"签名数据(签名用户%@)"_s, {signer.username});
        Constants::addDataSetLog(logid, AuditOperation::RefusedAction, AuditCategory::Administration,
                                 RightGate::refusalDetail(refusedAccount, what, reason.isEmpty() ? *refused : reason));
    }
    return refused;
}

} // namespace SignerAuthorisation
