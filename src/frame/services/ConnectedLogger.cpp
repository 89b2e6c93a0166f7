/*
 * Finds the logger object that panels must act on. current() asks the installed source, or the
 * device manager when none is set, and behind() accepts a shown object only if it is that logger
 * or shares its identifier.
 */
#include "frame/services/ConnectedLogger.h"

#include "devices/manager/QVDeviceManager.h"

namespace ConnectedLogger {

namespace {

std::function<DevicePtr()> &source()
{
    static std::function<DevicePtr()> installed;
    return installed;
}

} // namespace

DevicePtr current()
{
    DevicePtr logger = source() ? source()() : QVDeviceManager::shareInstance().device();
    return logger && logger->isConnecting ? logger : nullptr;
}

DevicePtr behind(const Device *shown)
{
    if (!shown || !shown->isConnecting)
        return nullptr;
    DevicePtr logger = current();
    if (!logger)
        return nullptr;
    if (logger.get() == shown)
        return logger;
    // An unset identifier matches nothing, so two loggers without one are not confused.
    if (shown->identifier && logger->identifier == shown->identifier)
        return logger;
    return nullptr;
}

void setSource(std::function<DevicePtr()> source_)
{
    source() = std::move(source_);
}

} // namespace ConnectedLogger
