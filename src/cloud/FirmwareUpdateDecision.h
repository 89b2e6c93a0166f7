#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// What the published firmware list says about one logger model. The list is an array of
// entries in the publisher's order; the first entry whose "devices" names the model
// (exactly, case included) speaks for it, later ones are never consulted.
namespace FirmwareUpdateDecision {

// A version from the list or the logger: a JSON number, or a text that is a decimal number
// as a whole (surrounding blanks allowed). Anything else, a missing value included, is no
// version.
std::optional<double> versionNumber(const QJsonValue &value);
std::optional<double> versionNumber(const QString &text);

// The first entry naming the model; nothing when none does. Entries that are not objects,
// "devices" that are not arrays and models that are not texts name nothing.
std::optional<QJsonObject> entryForModel(const QJsonArray &list, const QString &model);

// The entry's "initialVersion" for the model (the last one when the entry names the model
// twice); 0 when missing, nothing when present but not a version.
std::optional<double> minimumVersion(const QJsonObject &entry, const QString &model);

// The entry's "version"; 0 when missing, nothing when present but not a version.
std::optional<double> offeredVersion(const QJsonObject &entry);

// True only when the model's entry offers a version other than the current one (older
// ones too) and the current one reaches the entry's minimum. A version present on either
// side that does not read as a number offers nothing; so does the logger's own version.
bool offersUpgrade(const QJsonArray &list, const QString &model, const QString &currentVersion);

} // namespace FirmwareUpdateDecision
