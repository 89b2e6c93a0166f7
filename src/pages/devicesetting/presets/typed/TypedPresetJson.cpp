/*
 * Converts the four nested preset records to and from JSON. Decoding runs from the top down: each
 * level checks its own shape and passes its array to typedPresetElements, which decodes the
 * elements one by one and extends the position text used in warnings. A refused element is logged
 * and dropped there, so its siblings and parent survive. Encoding descends the same levels through
 * TypedJsonWriting::putOptionalList.
 */
#include "pages/devicesetting/presets/typed/TypedPresetJson.h"

#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/PresetLog.h"
#include "pages/devicesetting/presets/typed/TypedJsonWriting.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A missing key, a null and a value of another kind all give the fallback. An empty text that is
// present is kept, so a "useType" of "" stays empty and does not become "error".
QString typedPresetText(const QJsonObject &object, const QString &key, const QString &fallback = QString())
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A whole JSON number that fits 64 bits; a fraction or anything else is no integer.
std::optional<qint64> typedPresetInteger(const QJsonValue &value)
{
    // isDouble holds for JSON integers too; booleans and strings of digits stop here.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Refuses 2.5, since trunc gives 2, and accepts 3.0. The double serves this test alone: the
    // result comes from toInteger, which keeps the low digits a double would lose in a large
    // integer.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // Two different defaults tell a value that does not fit from a real one.
    const qint64 a = value.toInteger(0);
    // For 1e300 the calls return their defaults, 0 and 1, which differ, so it is refused. A real 0
    // gives 0 both times and a real 1 gives 1 both times.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// Decodes an array element by element, keeping the order. The decode callable receives the
// element, a place for the reason and the element's position text; an empty result means skip. The
// returned list may therefore be shorter than the array, or empty.
template<typename T, typename Decode>
QList<T> typedPresetElements(const QJsonArray &array, const QString &where, const char *kind, Decode decode)
{
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // With where "category 2", kind "sub-category" and index 0 this gives "category 2 /
        // sub-category 0"; an empty where drops the prefix and the slash. Passing all three texts
        // to one arg call keeps a percent sign in where from being taken for a placeholder.
        const QString here = QStringLiteral("%1%2 %3").arg(where.isEmpty() ? QString() : where + QStringLiteral(" / "),
                                                           QString::fromLatin1(kind), QString::number(i));
        QString why;
        if (std::optional<T> element = decode(array.at(i), &why, here))
            out.append(std::move(*element));
        else
            qCWarning(lcPresets).noquote() << "preset catalogue:" << here << "skipped:" << why;
    }
    return out;
}

} // namespace

std::optional<ItemCategoryGoodDetailModel> decodeItemCategoryGoodDetailModel(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        reportFailure(error, localizedString(QStringLiteral("有一个参数集不是字典")));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    ItemCategoryGoodDetailModel m;
    // Decoded in this order so that the first bad one is the one named.
    const std::pair<const char *, qint64 *> integers[] = {{"alarmDelay", &m.alarmDelay},
                                                          {"interval", &m.interval},
                                                          {"lowerLimit", &m.lowerLimit},
                                                          {"upperLimit", &m.upperLimit},
                                                          {"startDelay", &m.startDelay}};
    // The pointers aim into m, so each accepted number lands in its field. A return part-way
    // discards the half-filled record.
    for (const auto &[key, field] : integers) {
        const QString name = QString::fromLatin1(key);
        const std::optional<qint64> n = typedPresetInteger(o.value(name));
        if (!n) {
            // contains is true for a key holding null, so that is reported as not a whole number
            // rather than as missing.
            reportFailure(error, o.contains(name) ? QStringLiteral("\"%1\" is not a whole number").arg(name)
                                                  : QStringLiteral("\"%1\" is missing").arg(name));
            return std::nullopt;
        }
        *field = *n;
    }
    // The text fields are optional, yet decoding fills each one. A text absent from the input is
    // therefore written out as an empty one when the record is encoded again, and a missing use
    // type as "error".
    m.alarmType = typedPresetText(o, QStringLiteral("alarmType"));
    m.standardName = typedPresetText(o, QStringLiteral("standardName"));
    m.standardNo = typedPresetText(o, QStringLiteral("standardNo"));
    m.useType = typedPresetText(o, QStringLiteral("useType"), QStringLiteral("error"));
    return m;
}

ItemCategoryGoods decodeItemCategoryGoods(const QJsonValue &value, const QString &where)
{
    // Cannot fail: a value that is not an object becomes an empty object here, giving an entry
    // with an empty name and no data.
    const QJsonObject o = value.toObject();
    ItemCategoryGoods g;
    g.name = typedPresetText(o, QStringLiteral("name"));
    const QJsonValue data = o.value(QStringLiteral("data"));
    // Otherwise data stays absent, which differs from an empty list: encodeJson then writes no
    // "data" key at all.
    if (data.isArray()) {
        g.data = typedPresetElements<ItemCategoryGoodDetailModel>(
            data.toArray(), where, "parameter set",
            [](const QJsonValue &v, QString *why, const QString &) { return decodeItemCategoryGoodDetailModel(v, why); });
    }
    return g;
}

std::optional<ItemCategory> decodeItemCategory(const QJsonValue &value, QString *error, const QString &where)
{
    if (!value.isObject()) {
        reportFailure(error, localizedString(QStringLiteral("有一个子类别不是字典")));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue goods = o.value(QStringLiteral("goods"));
    if (!goods.isArray()) {
        reportFailure(error, QStringLiteral("\"goods\" is missing or not an array"));
        return std::nullopt;
    }
    ItemCategory c;
    c.name = typedPresetText(o, QStringLiteral("name"));
    // A fraction or a number too large for 64 bits also ends as 0, so several entries may share
    // that identifier.
    c.Id = typedPresetInteger(o.value(QStringLiteral("Id"))).value_or(0);
    // decodeItemCategoryGoods returns a plain record, wrapped only to suit typedPresetElements; no
    // goods entry is ever skipped.
    c.goods = typedPresetElements<ItemCategoryGoods>(goods.toArray(), where, "goods",
                                                     [](const QJsonValue &v, QString *, const QString &here) {
                                                         return std::optional(decodeItemCategoryGoods(v, here));
                                                     });
    return c;
}

// Its own refusal is only reported through error, and logging it is left to the caller. Faults
// further down are logged below this level, with where as their prefix.
std::optional<LeftItem> decodeLeftItem(const QJsonValue &value, QString *error, const QString &where)
{
    if (!value.isObject()) {
        reportFailure(error, localizedString(QStringLiteral("有一个类别不是字典")));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue category = o.value(QStringLiteral("category"));
    if (!category.isArray()) {
        reportFailure(error, QStringLiteral("\"category\" is missing or not an array"));
        return std::nullopt;
    }
    LeftItem item;
    item.name = typedPresetText(o, QStringLiteral("name"));
    item.Id = typedPresetInteger(o.value(QStringLiteral("Id"))).value_or(0);
    // A sub-category without a "goods" array is dropped here, but the category itself stays, even
    // if its list ends up empty.
    item.category = typedPresetElements<ItemCategory>(category.toArray(), where, "sub-category",
                                                       [](const QJsonValue &v, QString *why, const QString &here) {
                                                           return decodeItemCategory(v, why, here);
                                                       });
    item.icon = typedPresetText(o, QStringLiteral("icon"));
    item.image = typedPresetText(o, QStringLiteral("image"));
    return item;
}

QJsonObject encodeJson(const ItemCategoryGoodDetailModel &model)
{
    QJsonObject o;
    // The five integers are written even when 0, because the decoder refuses a parameter set that
    // lacks one.
    o.insert(QStringLiteral("alarmDelay"), model.alarmDelay);
    TypedJsonWriting::putOptional(o, QStringLiteral("alarmType"), model.alarmType);
    o.insert(QStringLiteral("interval"), model.interval);
    o.insert(QStringLiteral("lowerLimit"), model.lowerLimit);
    TypedJsonWriting::putOptional(o, QStringLiteral("standardName"), model.standardName);
    TypedJsonWriting::putOptional(o, QStringLiteral("standardNo"), model.standardNo);
    o.insert(QStringLiteral("startDelay"), model.startDelay);
    o.insert(QStringLiteral("upperLimit"), model.upperLimit);
    TypedJsonWriting::putOptional(o, QStringLiteral("useType"), model.useType);
    return o;
}

QJsonObject encodeJson(const ItemCategoryGoods &goods)
{
    QJsonObject o;
    // putOptionalList finds the encodeJson overload through the element type's namespace, so a
    // record and its encoder must share one.
    TypedJsonWriting::putOptionalList(o, QStringLiteral("data"), goods.data);
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), goods.name);
    return o;
}

// For the result to decode again, goods must be set, if only to an empty list; an absent one
// writes no key and decodeItemCategory refuses that.
QJsonObject encodeJson(const ItemCategory &category)
{
    QJsonObject o;
    TypedJsonWriting::putOptionalList(o, QStringLiteral("goods"), category.goods);
    o.insert(QStringLiteral("Id"), category.Id);
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), category.name);
    return o;
}

QJsonObject encodeJson(const LeftItem &item)
{
    QJsonObject o;
    TypedJsonWriting::putOptional(o, QStringLiteral("name"), item.name);
    o.insert(QStringLiteral("Id"), item.Id);
    // As with goods one level down, decodeLeftItem needs this key, so category must hold a list
    // for the entry to be readable again.
    TypedJsonWriting::putOptionalList(o, QStringLiteral("category"), item.category);
    TypedJsonWriting::putOptional(o, QStringLiteral("icon"), item.icon);
    TypedJsonWriting::putOptional(o, QStringLiteral("image"), item.image);
    return o;
}
