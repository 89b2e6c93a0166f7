#pragma once

#include "pages/devicesetting/presets/typed/TypedSettingsModels.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Decoding and encoding of the settings catalogue. The two upper levels read their
// identifier from "id" and take the empty text for a name, identifier or icon that is
// missing, null or not a text; a value that is not an object gives the empty texts and no
// list. Their list ("types", "settings") is absent when missing or null; a list that is not
// an array, and an element of it that does not decode, are left out with a logged warning.
// A setting decodes strictly: its identifier is "iD", a text member of another kind fails,
// and "enable" must be a flag.
Item decodeItem(const QJsonValue &value);
Types decodeTypes(const QJsonValue &value);
std::optional<Settings> decodeSettings(const QJsonValue &value, QString *error = nullptr);

// Every level writes its identifier as "iD" (so decoding an encoded item or group loses it);
// absent members produce no key, "enable" is always written.
QJsonObject encodeJson(const Item &item);
QJsonObject encodeJson(const Types &types);
QJsonObject encodeJson(const Settings &settings);
