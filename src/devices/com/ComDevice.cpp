#include "devices/com/ComDevice.h"

#include "devices/ModelDescriptor.h"

int ComDevice::getCountPerGroup() const
{
    const ModelDescriptor *d = descriptor();
    return d && d->countPerGroup > 0 ? d->countPerGroup : 100;
}
