#pragma once

#include "pages/devicesetting/presets/typed/TypedPresetModels.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// JSON decoding and encoding of the typed preset records. Keys are the field names, exactly
// and case-sensitively: the identifier is read from "Id", a lower-case "id" is ignored.
//
// Decoding is forgiving field by field: a text that is missing, null or not a text reads as
// the empty text ("error" for a use type), an identifier that is not a whole number as 0,
// and a goods entry's "data" that is missing or not an array as none. What a catalogue entry
// cannot do without makes it invalid: a category needs a "category" array, a sub-category a
// "goods" array, and a parameter set the five whole numbers "alarmDelay", "interval",
// "lowerLimit", "upperLimit" and "startDelay" (a fraction, a string of digits or a boolean
// does not count). An invalid record decodes to nothing with the reason in `error`; an
// invalid element inside an array is left out with a logged warning naming where it sat
// (`where` prefixes that name), so one bad parameter set costs only itself.
std::optional<ItemCategoryGoodDetailModel> decodeItemCategoryGoodDetailModel(const QJsonValue &value,
                                                                             QString *error = nullptr);
ItemCategoryGoods decodeItemCategoryGoods(const QJsonValue &value, const QString &where = QString());
std::optional<ItemCategory> decodeItemCategory(const QJsonValue &value, QString *error = nullptr,
                                               const QString &where = QString());
std::optional<LeftItem> decodeLeftItem(const QJsonValue &value, QString *error = nullptr,
                                       const QString &where = QString());

// Encoding writes the integers always and an optional field only when it is present, so a
// record encodes under the keys it decodes from.
QJsonObject encodeJson(const ItemCategoryGoodDetailModel &model);
QJsonObject encodeJson(const ItemCategoryGoods &goods);
QJsonObject encodeJson(const ItemCategory &category);
QJsonObject encodeJson(const LeftItem &item);
