#include "foundation/ComplianceMode.h"

#include "foundation/store/LocalStore.h"

#include <QLoggingCategory>
#include <QSettings>

#include <mutex>
#include <optional>

Q_LOGGING_CATEGORY(lcCompliance, "corvane.compliance")

namespace {

const QString switchKey = QStringLiteral("fda");
const QString onValue = QStringLiteral("1");

bool settingsSayOn()
{
    return QSettings().value(switchKey).toBool();
}

// The store half as last read from the store file that is open. Nothing but recordInStore()
// writes it, and once on it stays on, so it is read once per store instead of at every audit
// entry and every page that asks: a read waits behind every save queued before it, and the
// save of a long reading keeps the store busy for a second, which the window would wait out.
struct StoreSwitch
{
    QString filePath;
    bool on = false;
};
std::mutex storeSwitchMutex;
std::optional<StoreSwitch> storeSwitch;

std::optional<bool> knownStoreSwitch(const QString &filePath)
{
    const std::lock_guard<std::mutex> lock(storeSwitchMutex);
    if (storeSwitch && storeSwitch->filePath == filePath)
        return storeSwitch->on;
    return std::nullopt;
}

void noteStoreSwitch(const QString &filePath, bool on)
{
    const std::lock_guard<std::mutex> lock(storeSwitchMutex);
    storeSwitch = StoreSwitch{filePath, on};
}

StoreResult recordInStore()
{
    LocalStore &store = LocalStore::shared();
    const StoreResult result = store.saveAndWait([](StoreContext &ctx) {
        Setting setting = ctx.findFirst<Setting>(QStringLiteral("name"), switchKey).value_or(Setting{});
        setting.name = switchKey;
        setting.value = onValue;
        return ctx.save(setting);
    });
    if (result)
        noteStoreSwitch(store.filePath(), true);
    return result;
}

} // namespace

namespace ComplianceMode {

bool isRecordedInStore()
{
    LocalStore &store = LocalStore::shared();
    if (!store.isOpen())
        return false;
    const QString filePath = store.filePath();
    if (const std::optional<bool> known = knownStoreSwitch(filePath))
        return *known;
    const StoreFetch<std::optional<Setting>> fetched = store.findFirst<Setting>(QStringLiteral("name"), switchKey);
    // A failed read is asked again next time rather than taken for "off".
    if (!fetched)
        return false;
    const bool on = fetched.value && fetched.value->value == onValue;
    noteStoreSwitch(filePath, on);
    return on;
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
