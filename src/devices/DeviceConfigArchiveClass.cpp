/*
 * Registers the settings class by way of its archive key table.
 */
#include "devices/DeviceConfig.h"

#include "foundation/archive/ArchiveKeyTable.h"

void DeviceConfig::registerArchiveClass()
{
    archiveKeyTable().registerClass();
}
