/*
 * Each group question becomes a bit mask, which one helper tests against the descriptor's groups
 * field.
 */
#include "devices/ModelGroups.h"

#include "devices/Device.h"
#include "devices/ModelDescriptor.h"

namespace {

// One shared bit is enough, so a combined mask means "in either group"; a device whose descriptor
// is nullptr belongs to none.
bool inGroup(const Device &device, quint32 groups)
{
    const ModelDescriptor *model = device.descriptor();
    return model && (model->groups & groups) != 0;
}

} // namespace

namespace ModelGroups {

bool isHDQ6GPro(const Device &device)
{
    return inGroup(device, ModelGroup::Hdq6Pro);
}

bool isZI4Dad(const Device &device)
{
    return inGroup(device, ModelGroup::Zi4Dad);
}

bool isProModel(const Device &device)
{
    return inGroup(device, ModelGroup::Hdq6Pro | ModelGroup::Zi4Dad);
}

bool isBridgedKqModel(const Device &device)
{
    return inGroup(device, ModelGroup::BridgedKq);
}

bool isMirEx6Pte(const Device &device)
{
    return inGroup(device, ModelGroup::MirEx6Pte);
}

} // namespace ModelGroups
