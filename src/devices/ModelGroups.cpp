#include "devices/ModelGroups.h"

#include "devices/Device.h"

#include <QStringList>

namespace {

bool classIn(const Device &device, std::initializer_list<const char *> names)
{
    const QString cls = device.className();
    for (const char *name : names) {
        if (cls == QLatin1StringView(name))
            return true;
    }
    return false;
}

} // namespace

namespace ModelGroups {

bool isHDQ6GPro(const Device &device)
{
    return classIn(device, {"HDQ6GPro"});
}

bool isZI4Dad(const Device &device)
{
    return classIn(device, {"ZI4DadUsb", "ZI4DadHUsb"});
}

bool isProModel(const Device &device)
{
    return isHDQ6GPro(device) || isZI4Dad(device);
}

bool isBridgedKqModel(const Device &device)
{
    return classIn(device, {"KQ4T", "KQ4THC", "KQ5T"});
}

bool isMirEx6Pte(const Device &device)
{
    return classIn(device, {"MirEx6Pte"});
}

} // namespace ModelGroups
