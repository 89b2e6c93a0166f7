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

// What identification made of a plug-in: the opened logger, or none. With none, `refusal`
// is what the user must be told: another program holds the logger, or a logger answered but
// could not be read; empty when nothing needs saying.
struct Identification
{
    Identification() = default;
    // Factories and scanners that answer only a logger, or null, refuse nothing.
    Identification(std::shared_ptr<Device> logger) // NOLINT(google-explicit-constructor)
        : device(std::move(logger))
    {
    }

    std::shared_ptr<Device> device;
    QString refusal;
};

// The refusal of a logger that another program holds: `model` (empty when not yet known)
// and the node name it.
QString heldElsewhereRefusal(const QString &model, const QString &node);
// The refusal of a logger that answered but could not be read: `why` names the node, what
// arrived and why it was refused.
QString unreadableLoggerRefusal(const QString &why);

// Opens `device` on the HID node and reads its settings and statistics; false when opening
// or the settings read fails (lastTransportStatus() says when the node was refused).
// Installed by the HID transport.
using HidOpener = std::function<bool(Device &device, qint32 pid, qint32 vid, quint32 location, const QString &path)>;
// Finds, opens and identifies the first serial logger on the bridge ports; none when none.
using SerialScanner = std::function<Identification()>;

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
Identification identifyDevice(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path);
Identification identifyHidDevice(qint32 pid, qint32 vid, quint32 location, const QString &path);
// The logger alone.
std::shared_ptr<Device> createDevice(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path);
