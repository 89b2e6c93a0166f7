/*
 * Builds a logger's display name; missing settings count as no serial number, and a missing name
 * as empty text.
 */
#include "app/session/LoggerName.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"

QString loggerDisplayName(const Device &logger)
{
    const QString name = logger.deviceName().value_or(QString());
    const QString serial = logger.config ? logger.config->Serial.value_or(QString()) : QString();
    return serial.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, serial);
}
