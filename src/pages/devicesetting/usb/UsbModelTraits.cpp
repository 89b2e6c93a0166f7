/*
 * Recognises single models by comparing descriptor addresses, so a copied descriptor with equal
 * contents would not match.
 */
#include "pages/devicesetting/usb/UsbModelTraits.h"

#include "devices/usb/UsbModels.h"

namespace UsbModelTraits {

bool hasModelContainer(const Device &device)
{
    return device.descriptor() == &HDQ_8A::modelDescriptor();
}

bool clearsHumidityProbeType(const Device &device)
{
    return device.descriptor() == &KQ5::modelDescriptor();
}

} // namespace UsbModelTraits
