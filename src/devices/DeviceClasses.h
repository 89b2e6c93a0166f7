#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Device;

// Every class a recording can be an object of: Device, the transports and the logger
// models. Archives name the class, so unarchiving creates objects through here.
namespace DeviceClasses {

// The logger model classes, in catalogue order.
QStringList modelClassNames();
// A new empty object of the named class; nullptr for a name that is not one of ours.
std::shared_ptr<Device> create(const QString &className);
// The superclasses of a class, nearest first, ending with "Device"; empty for Device.
QStringList superclasses(const QString &className);
// Makes every class known to the keyed-archive registry (idempotent, thread-safe).
void registerArchiveClasses();

} // namespace DeviceClasses
