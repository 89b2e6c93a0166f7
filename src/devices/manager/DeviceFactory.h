#pragma once

#include "devices/Device.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Identification: from the facts of a plug-in event to one opened logger of the right
// model class, filled with its settings and statistics.
//
// HID loggers go through the HID class table: most pairs name a model class, five name a
// family dispatcher, which opens the logger once to read its model code and then creates
// the model that code names. Serial loggers behind a bridge are found by the serial scan.

// Opens `device` on the HID node and reads its settings and statistics; false when opening
// or the settings read fails. Installed by the HID transport.
using HidOpener = std::function<bool(Device &device, qint32 pid, qint32 vid, quint32 location, const QString &path)>;
// Finds, opens and identifies the first serial logger on the bridge ports; null when none.
using SerialScanner = std::function<std::shared_ptr<Device>()>;

void setHidOpener(HidOpener opener);
void setSerialScanner(SerialScanner scanner);

// The class a HID pair names, and whether it is a dispatcher.
struct HidClassEntry
{
    const char *className;
    quint16 vid;
    quint16 pid;
    bool dispatcher;
};
const HidClassEntry *findHidClass(qint32 vid, qint32 pid);
// The model class a dispatcher names for a model code; nothing for a code not in its table.
std::optional<QString> dispatchModelClass(const QString &dispatcher, qint64 mode);

// Type 0: a serial logger behind a bridge; anything else: an HID logger. The object answered
// carries vid, pid, location, a new identifier and isConnecting.
std::shared_ptr<Device> createDevice(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path);
std::shared_ptr<Device> createHidDevice(qint32 pid, qint32 vid, quint32 location, const QString &path);
