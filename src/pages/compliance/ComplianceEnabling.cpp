/*
 * Turns the compliance mode on in a fixed order: the switch, the default sign meanings, the audit
 * entry, then the flush to disk. Each step runs only if the one before succeeded, and earlier
 * steps are not undone on failure.
 */
#include "pages/compliance/ComplianceEnabling.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/UserChecks.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace ComplianceEnabling {

QStringList defaultSignMeanings()
{
    return {localizedString(u"审核"_s), localizedString(u"批准"_s), localizedString(u"无效"_s)};
}

StoreResult switchOn()
{
    if (!QVUserManager::shareInstance()->setFdaEnable(true))
        return StoreResult::failure(localizedString(u"无法记录合规模式的开关"_s));
    const QStringList meanings = defaultSignMeanings();
    const StoreResult saved = LocalStore::shared().saveAndWait([&meanings](StoreContext &ctx) {
        for (const QString &meaning : meanings) {
            // Existing meanings are matched by their translated text. If the first is already
            // stored, only the other two get a new label and identifier.
            if (ctx.findFirst<SignLabel>(u"label"_s, meaning))
                continue;
            SignLabel label;
            label.label = meaning;
            label.labelid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            if (!ctx.save(label))
                return false;
        }
        return true;
    });
    if (!saved)
        return saved;
    const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
    // Without a logged-in user, the entry is written under the system user's name, so the event
    // still has an author.
    const QString who = user ? user->username : QLatin1String(UserChecks::kSystemUserName);
    if (!Constants::addLog(who, AuditOperation::SystemEvent, AuditCategory::Administration, localizedString(u"启用FDA模块"_s)))
        return StoreResult::failure(localizedString(u"无法写入审计追踪"_s));
    LocalStore::shared().flush();
    return StoreResult::success();
}

} // namespace ComplianceEnabling
