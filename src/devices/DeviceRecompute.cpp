#include "devices/Device.h"

void Device::parseShadowDataAgain(bool)
{
}
