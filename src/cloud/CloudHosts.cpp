/*
 * Provides the one shared host table and trims the platform address on each call.
 */
#include "cloud/CloudHosts.h"

CloudHosts &CloudHosts::shared()
{
    static CloudHosts hosts;
    return hosts;
}

QString CloudHosts::platformBase() const
{
    QString base = m_platformSource ? m_platformSource() : QString();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}
