/*
 * Remembers loggers by object identity, ignoring null and known ones and dropping expired entries
 * at each add.
 */
#include "app/session/TakenUpLoggers.h"

#include <algorithm>

void TakenUpLoggers::add(const DevicePtr &logger)
{
    std::erase_if(m_loggers, [](const std::weak_ptr<Device> &known) { return known.expired(); });
    if (logger && !contains(logger))
        m_loggers.push_back(logger);
}

bool TakenUpLoggers::contains(const DevicePtr &logger) const
{
    // An expired entry locks to null, which never equals the non-null logger.
    return logger && std::any_of(m_loggers.begin(), m_loggers.end(),
                                 [&logger](const std::weak_ptr<Device> &known) { return known.lock() == logger; });
}
