/*
 * Offers the policy choices as texts and moves the three values to and from the shared user
 * manager. Saving is store, then audit, with the earlier values written back when either step
 * fails.
 */
#include "frame/compliance/PasswordPolicy.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace Qt::StringLiterals;

namespace PasswordPolicy {

namespace {

QStringList numbers(int from, int to)
{
    QStringList texts;
    for (int n = from; n <= to; ++n)
        texts.append(QString::number(n));
    return texts;
}

bool store(const Values &values)
{
    QVUserManager *settings = QVUserManager::shareInstance();
    // The chain stops at the first setter that fails, so the values before it may already be
    // changed; save therefore writes all three back.
    return settings->setTryLoginCount(values.attempts) && settings->setProtectTime(values.idleMinutes)
           && settings->setExpireTime(values.expiryDays);
}

} // namespace

QStringList attemptChoices()
{
    return numbers(3, 10);
}

QStringList idleChoices()
{
    return numbers(0, 100);
}

QStringList expiryChoices()
{
    // 0 lies outside the range and is put in front: "0", "30", "31" up to "100".
    return QStringList{u"0"_s} + numbers(30, 100);
}

Values stored()
{
    const QVUserManager *settings = QVUserManager::shareInstance();
    return {settings->tryLoginCount(), settings->protectTime(), settings->expireTime()};
}

QString auditDetail(const Values &values)
{
    return localizedFormat(u"保存成功:登录尝试次数%@,状态保护时间%@分钟,密码过期时间%@天"_s,
                           {values.attempts, values.idleMinutes, values.expiryDays});
}

QString save(const Values &values)
{
    // Read before anything is written, since afterwards the earlier values could no longer be had
    // from the settings.
    const Values before = stored();
    if (!store(values)) {
        store(before);
        return localizedString(QStringLiteral("无法写入设置"));
    }
    if (!Constants::addLog(AuditOperation::ChangeSecurityPolicy, AuditCategory::Administration, auditDetail(values))) {
        store(before);
        return localizedString(QStringLiteral("无法写入审计记录"));
    }
    return QString();
}

} // namespace PasswordPolicy
