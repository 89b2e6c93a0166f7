/*
 * Converts a three-level catalogue of settings between JSON and plain records. The two upper
 * decoders accept whatever they are given, fall back to empty texts and descend through
 * typedSettingsList. decodeSettings is the strict end of the chain: it answers bad input with an
 * empty optional, and typedSettingsList then logs the reason and drops that setting alone. The
 * encoders descend the same levels through TypedJsonWriting.
 */
#include "pages/devicesetting/presets/typed/TypedSettingsJson.h"

#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/PresetLog.h"
#include "pages/devicesetting/presets/typed/TypedJsonWriting.h"

#include <QJsonArray>

namespace {

QString typedSettingsText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Gives an empty text rather than an absent one, so the upper levels write these keys again on
    // encoding even if the input lacked them.
    return value.isString() ? value.toString() : QString();
}

template<typename T, typename Decode>
std::optional<QList<T>> typedSettingsList(const QJsonObject &object, const QString &key, Decode decode)
{
    const QJsonValue value = object.value(key);
    // Keeps a missing list apart from an empty one: no key gives no list, while [] gives an empty
    // list and is encoded as [] again.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        qCWarning(lcPresets).noquote() << "settings catalogue:" << key << "is not an array; left out";
        return std::nullopt;
    }
    QList<T> out;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why;
        // A refused element leaves no gap in the result, while i goes on counting positions in the
        // input. If element 1 of three is bad, the list holds two and the warning names 1.
        if (std::optional<T> element = decode(array.at(i), &why))
            out.append(std::move(*element));
        else
            qCWarning(lcPresets).noquote() << "settings catalogue:" << key << "element" << i << "skipped:" << why;
    }
    return out;
}

// A strict optional text: absent when missing or null, a failure when of another kind.
bool typedSettingsStrictText(const QJsonObject &object, const QString &key, std::optional<QString> *out,
                             QString *error)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        *out = std::nullopt;
        return true;
    }
    if (!value.isString())
        return reportFailure(error, QStringLiteral("\"%1\" is not a text").arg(key));
    *out = value.toString();
    return true;
}

} // namespace

Item decodeItem(const QJsonValue &value)
{
    Item item;
    const QJsonObject o = value.toObject();
    item.name = typedSettingsText(o, QStringLiteral("name"));
    item.iD = typedSettingsText(o, QStringLiteral("id"));
    if (value.isObject()) {
        // decodeTypes cannot refuse, so no group is skipped: an array holding just the number 5
        // gives one group with empty texts and no settings.
        item.types = typedSettingsList<Types>(o, QStringLiteral("types"), [](const QJsonValue &v, QString *) {
            return std::optional(decodeTypes(v));
        });
    }
    return item;
}

Types decodeTypes(const QJsonValue &value)
{
    Types types;
    const QJsonObject o = value.toObject();
    types.name = typedSettingsText(o, QStringLiteral("name"));
    types.iD = typedSettingsText(o, QStringLiteral("id"));
    types.icon = typedSettingsText(o, QStringLiteral("icon"));
    if (value.isObject()) {
        // Unlike the level above, this decoder can refuse, so its reason is passed on for the
        // warning.
        types.settings = typedSettingsList<Settings>(o, QStringLiteral("settings"), [](const QJsonValue &v, QString *why) {
            return decodeSettings(v, why);
        });
    }
    return types;
}

std::optional<Settings> decodeSettings(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        reportFailure(error, localizedString(QStringLiteral("有一个设置项不是字典")));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    Settings s;
    // The checks stop at the first failure, so with both "name" and "value" of a wrong kind the
    // error names "name". The partly filled setting is discarded.
    if (!typedSettingsStrictText(o, QStringLiteral("name"), &s.name, error)
        || !typedSettingsStrictText(o, QStringLiteral("iD"), &s.iD, error)
        || !typedSettingsStrictText(o, QStringLiteral("value"), &s.value, error))
        return std::nullopt;
    const QJsonValue enable = o.value(QStringLiteral("enable"));
    // The record's own default of true is not used for a missing flag, and neither 1 nor the text
    // "true" is converted.
    if (!enable.isBool()) {
        reportFailure(error, QStringLiteral("\"enable\" is missing or not a flag"));
        return std::nullopt;
    }
    s.enable = enable.toBool();
    return s;
}

QJsonObject encodeJson(const Item &item)
{
    QJsonObject o;
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), item.name);
    TypedJsonWriting::putOptional(o, QStringLiteral("iD"), item.iD);
    TypedJsonWriting::putOptionalList(o, QStringLiteral("types"), item.types);
    return o;
}

// An absent list writes no "settings" key, while an empty one writes an empty array.
QJsonObject encodeJson(const Types &types)
{
    QJsonObject o;
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), types.name);
    TypedJsonWriting::putOptional(o, QStringLiteral("iD"), types.iD);
    TypedJsonWriting::putOptional(o, QStringLiteral("icon"), types.icon);
    TypedJsonWriting::putOptionalList(o, QStringLiteral("settings"), types.settings);
    return o;
}

// Uses the same keys that decodeSettings reads and leaves out absent texts, so a setting comes
// back equal after encoding and decoding.
QJsonObject encodeJson(const Settings &settings)
{
    QJsonObject o;
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), settings.name);
    TypedJsonWriting::putOptional(o, QStringLiteral("iD"), settings.iD);
    TypedJsonWriting::putOptional(o, QStringLiteral("value"), settings.value);
    // Written even when false, since decodeSettings refuses a setting without it.
    o.insert(QStringLiteral("enable"), settings.enable);
    return o;
}
