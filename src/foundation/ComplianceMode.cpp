#include "foundation/ComplianceMode.h"

#include "foundation/store/LocalStore.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcCompliance, "corvane.compliance")

namespace {

const QString switchKey = QStringLiteral("fda");
const QString onValue = QStringLiteral("1");

bool settingsSayOn()
{
    return QSettings().value(switchKey).toBool();
}

StoreResult recordInStore()
{
    return LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        Setting setting = ctx.findFirst<Setting>(QStringLiteral("name"), switchKey).value_or(Setting{});
        setting.name = switchKey;
        setting.value = onValue;
        return ctx.save(setting);
    });
}

} // namespace

namespace ComplianceMode {

bool isRecordedInStore()
{
    LocalStore &store = LocalStore::shared();
    if (!store.isOpen())
        return false;
    const std::optional<Setting> setting = store.findFirst<Setting>(QStringLiteral("name"), switchKey).value;
    return setting && setting->value == onValue;
}

bool isOn()
{
    const bool inStore = isRecordedInStore();
    const bool inSettings = settingsSayOn();
    if (inSettings && !inStore && LocalStore::shared().isOpen()) {
        if (const StoreResult r = recordInStore(); !r)
            qCWarning(lcCompliance).noquote() << "cannot record the compliance switch in the store:" << r.error;
    }
    return inStore || inSettings;
}

bool switchOn()
{
    if (const StoreResult r = recordInStore(); !r) {
        qCWarning(lcCompliance).noquote() << "compliance mode not switched on:" << r.error;
        return false;
    }
    QSettings settings;
    settings.setValue(switchKey, true);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcCompliance) << "the user defaults did not take the compliance switch; the store holds it";
    return true;
}

} // namespace ComplianceMode
