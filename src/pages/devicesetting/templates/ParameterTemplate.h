#pragma once

#include "devices/DeviceConfig.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Device;

// Parameter templates ("edct" files): a keyed archive whose root is one parameter set, with
// only what the two parameter forms of a page wrote into an empty one. A template never
// carries the logger password: it is left out when writing and ignored when reading, so a
// template shared with others gives nothing away and loading one keeps the password the
// forms show.
namespace ParameterTemplate {

inline constexpr QLatin1StringView kExtension{"edct"};

// The archive of `settings` without its password; empty with a reason when it could not
// be made.
QByteArray encode(DeviceConfig settings, QString *error = nullptr);
// The parameter set of a template, without any password it may hold; nothing, with a reason
// for the log, when the bytes are not a keyed archive with a parameter set at its root.
// Reading is bounded: a template is a few kilobytes, and larger or deeper archives are
// refused before they are built.
std::optional<DeviceConfig> decode(const QByteArray &bytes, QString *error = nullptr);

// Writes the template atomically: the file is there complete or not changed at all.
bool write(const QString &path, const DeviceConfig &settings, QString *error = nullptr);
// Reads a template file; nothing with a reason when it cannot be read or decoded.
std::optional<DeviceConfig> read(const QString &path, QString *error = nullptr);

// The name the save panel proposes: the data set's name when it has one, else serial
// number and trip number joined by "_" (whichever of the two there is, "template" when
// neither), made one harmless file name (RecordFolder::safeComponent) with the characters
// other systems refuse replaced as well.
QString proposedFileName(const Device &device);

} // namespace ParameterTemplate
