#pragma once

#include "devices/Device.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the parameter panel lists for a data set, apart from any widget: the captions of the
// logger's kind in their order and the value text of each setting. Captions are translated;
// they are also the keys of the values.
namespace ParameterRows {

enum class Layout { Usb, Serial, HDQ6Pro };

// Serial loggers (ComDevice and the bridged ComToUsbDevice family) list ten lines, the
// HDQ-6 Pro sixteen of its own, every other logger (and no logger) seventeen.
Layout layoutOf(const Device *device);
// The source texts of a layout's captions, in display order.
const QStringList &captionSources(Layout layout);
// The translated captions shown for the device.
QStringList captions(const Device *device);

// The values by translated caption, for every caption of any layout; a caption without an
// entry shows "--". In history mode every caption reads "--".
QHash<QString, QString> values(const Device *device, bool showHistory);
// The value shown for a caption: its entry, or "--".
QString valueFor(const QHash<QString, QString> &values, const QString &caption);

// "%d:%d:%d" of hours, minutes and seconds, without leading zeros.
QString formatTime(qint64 seconds);
// "%dH%dM" of hours and minutes.
QString formatTime1(qint64 seconds);

} // namespace ParameterRows
