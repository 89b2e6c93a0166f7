#pragma once

#include "devices/Device.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the status panel says about a logger, apart from any widget: the captions in their
// order, the value text of each, which values are red, and which logger actions are offered.
// Captions are translated; they are also the keys of the values.
namespace DeviceStatusRows {

// The source texts of the captions, in display order (eleven, with the battery).
const QStringList &captionSources();

// The models without a battery reading: their list leaves the battery row out.
bool hasNoBatteryRow(const Device &device);

// The translated captions shown for the device (eleven without a device).
QStringList captions(const Device *device);

// The values by translated caption. A caption without an entry shows "--". Without a
// device, and in history mode, every caption reads "--".
QHash<QString, QString> values(const Device *device, bool showHistory);

// The value shown for a caption: its entry, or "--".
QString valueFor(const QHash<QString, QString> &values, const QString &caption);

// Whether the value of a row is drawn red: the alarm state "报警", a record count still
// short of the expected one, a battery other than full (or unknown).
bool isRed(const QString &caption, const QString &value);

// The battery text of the power code: 0 and 1 "10%", 2 "20%", 3 "40%", 4 "100%", else "--";
// "N/A" for the serial and bridged models that do not report it.
QString batteryText(const Device &device);
// The records read, and "/expected" after them while the reading is short.
QString recordCountText(const Device &device);
// How many recorded samples the logger holds that were not read (0 when all were).
qint64 unreadRecords(const Device &device);

// The logger kinds the panel tells apart: a serial logger is a ComDevice; the USB family
// takes in the bridged serial models.
bool isSerial(const Device &device);
bool isUsbFamily(const Device &device);

// Stop is offered for a connected logger whose records were all read and that is recording.
bool isSupportStopLogging(const Device *device);
// Quick format is offered for a connected reusable logger the model lets be cleared.
bool isSupportFormat(const Device *device);
// Shadow data may be read: the logger allows it and its memory is not filled in a loop.
bool isShadowEnabled(const Device *device);

} // namespace DeviceStatusRows
