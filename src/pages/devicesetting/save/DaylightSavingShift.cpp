#include "pages/devicesetting/save/DaylightSavingShift.h"

#include <QSettings>

namespace {

// Start mode "at a set time".
constexpr qint64 kStartAtTime = 2;
constexpr qint64 kHour = 3600;

} // namespace

std::optional<qint64> DaylightSavingShift::storedOption()
{
    const QVariant value = QSettings().value(QString(kDefaultsKey));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 code = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return code;
}

void DaylightSavingShift::apply(DeviceConfig &settings, std::optional<qint64> storedCode, bool syncLocalTimeZone)
{
    if (!settings.DaylightSaving)
        settings.DaylightSaving = storedCode;
    // The decision follows the stored option, not the settings' own code: the pop-up's
    // last choice holds for serial and USB loggers alike.
    if (storedCode != kShiftCode || syncLocalTimeZone)
        return;
    if (settings.deviceTime && settings.deviceTime->isValid())
        settings.deviceTime = settings.deviceTime->addSecs(-kHour);
    if (settings.StartMode == kStartAtTime && settings.StartTime && settings.deviceTime &&
        *settings.StartTime > *settings.deviceTime)
        settings.StartTime = settings.StartTime->addSecs(-kHour);
}
