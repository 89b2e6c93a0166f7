#include "devices/DeviceConfig.h"

#include "foundation/archive/KeyedArchiver.h"

void DeviceConfig::registerArchiveClass()
{
    static const bool registered = [] {
        ArchiveClassRegistry::instance().registerClass(archiveClass());
        return true;
    }();
    Q_UNUSED(registered);
}
