/*
 * Turns a property list into the tree of preset models. Loading first settles which file to use,
 * then walks four nested levels (category, sub-category, goods, parameter set), wrapping each
 * dictionary in a Reader that checks value types and knows which place to name in a warning. Lists
 * are built from the inside out: each level is completed before it is handed to its parent. Once
 * the root is known to be an array, bad content costs only the value or element concerned and the
 * walk goes on.
 */
#include "pages/devicesetting/presets/PresetCatalogue.h"

#include "foundation/archive/PropertyListResource.h"
#include "pages/devicesetting/presets/PresetLog.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPresets, "corvane.pages.presets")

namespace {

// Looks at the stored type and not at what QVariant could convert: the text "5" and a boolean are
// both refused.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Typed access to one dictionary. A missing key is silently read as empty, while a value of the
// wrong type is also logged in number(), text() and dictionaries().
class Reader
{
public:
    explicit Reader(const QVariantMap &dict, QString where) : m_dict(dict), m_where(std::move(where)) {}

    // Whole numbers; a fraction is dropped toward zero.
    qint64 number(const QString &key) const
    {
        const QVariant value = m_dict.value(key);
        if (!value.isValid())
            return 0;
        if (!isNumber(value)) {
            warn(key, "a number");
            return 0;
        }
        const double d = value.toDouble();
        // Converting NaN, infinity or a huge double to qint64 is undefined, so these are stopped
        // first. Up to 1e15 a double also still holds every whole number exactly.
        if (!std::isfinite(d) || std::abs(d) > 1e15) {
            warn(key, "a number in range");
            return 0;
        }
        // 2.9 becomes 2 and -2.9 becomes -2. Integers skip the double and are returned as stored.
        return value.typeId() == QMetaType::Double ? qint64(std::trunc(d)) : value.toLongLong();
    }

    QString text(const QString &key) const
    {
        const QVariant value = m_dict.value(key);
        if (!value.isValid())
            return {};
        if (value.typeId() != QMetaType::QString) {
            warn(key, "a text");
            return {};
        }
        return value.toString();
    }

    // Keeps the number in its stored type. Anything else gives an invalid QVariant, without a
    // warning, so callers must expect an entry to have no id.
    QVariant identifier(const QString &key) const
    {
        const QVariant value = m_dict.value(key);
        return isNumber(value) ? value : QVariant();
    }

    // The dictionaries of an array, with their positions in the file.
    QList<std::pair<qsizetype, QVariantMap>> dictionaries(const QString &key) const
    {
        QList<std::pair<qsizetype, QVariantMap>> out;
        const QVariant value = m_dict.value(key);
        if (!value.isValid())
            return out;
        if (value.typeId() != QMetaType::QVariantList) {
            warn(key, "an array");
            return out;
        }
        const QVariantList list = value.toList();
        // The position counts skipped elements too, so a warning points at the element's real
        // place in the file.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).typeId() != QMetaType::QVariantMap) {
                qCWarning(lcPresets).noquote() << m_where << key << "element" << i << "is not a dictionary; skipped";
                continue;
            }
            out.append({i, list.at(i).toMap()});
        }
        return out;
    }

private:
    void warn(const QString &key, const char *expected) const
    {
        qCWarning(lcPresets).noquote() << m_where << "key" << key << "is not" << expected << "; read as empty";
    }

    QVariantMap m_dict;
    QString m_where;
};

// Takes the numbers over without range checks; a negative delay stays negative in the model and
// becomes 0 only in presetChoiceFrom().
QVItemModel itemFrom(const QVariantMap &dict, const PresetIndex &index, const QString &where)
{
    const Reader r(dict, where);
    QVItemModel item;
    item.alarmDelay = r.number(QStringLiteral("alarmDelay"));
    item.alarmType = r.text(QStringLiteral("alarmType"));
    item.interval = r.number(QStringLiteral("interval"));
    item.lowerLimit = r.number(QStringLiteral("lowerLimit"));
    item.standardName = r.text(QStringLiteral("standardName"));
    item.standardNo = r.text(QStringLiteral("standardNo"));
    item.startDelay = r.number(QStringLiteral("startDelay"));
    item.upperLimit = r.number(QStringLiteral("upperLimit"));
    item.useType = r.text(QStringLiteral("useType"));
    item.catalogueIndex = index;
    return item;
}

} // namespace

QList<QVCategoryModel> presetCatalogueFromRoot(const QVariant &root)
{
    QList<QVCategoryModel> categories;
    if (root.typeId() != QMetaType::QVariantList) {
        qCWarning(lcPresets) << "the preset catalogue's root is not an array; no presets";
        return categories;
    }
    // Wrapping the root in a dictionary with one key lets the top level use the same element
    // checks and warnings as the levels below.
    const Reader top(QVariantMap{{QStringLiteral("root"), root}}, QStringLiteral("catalogue"));
    for (const auto &[ci, cDict] : top.dictionaries(QStringLiteral("root"))) {
        const QString cWhere = QStringLiteral("category %1").arg(ci);
        const Reader c(cDict, cWhere);
        QVCategoryModel category;
        category.id = c.identifier(QStringLiteral("id"));
        category.name = c.text(QStringLiteral("name"));
        category.icon = c.text(QStringLiteral("icon"));
        category.image = c.text(QStringLiteral("image"));
        QList<QVSubCategoryModel> subs;
        for (const auto &[si, sDict] : c.dictionaries(QStringLiteral("category"))) {
            const QString sWhere = cWhere + QStringLiteral("/%1").arg(si);
            const Reader s(sDict, sWhere);
            QVSubCategoryModel sub;
            sub.id = s.identifier(QStringLiteral("id"));
            sub.name = s.text(QStringLiteral("name"));
            QList<QVGoodModel> goods;
            for (const auto &[gi, gDict] : s.dictionaries(QStringLiteral("goods"))) {
                const QString gWhere = sWhere + QStringLiteral("/%1").arg(gi);
                const Reader g(gDict, gWhere);
                QVGoodModel good;
                good.name = g.text(QStringLiteral("name"));
                QList<QVItemModel> items;
                for (const auto &[ii, iDict] : g.dictionaries(QStringLiteral("data"))) {
                    // Built from the list sizes before the append, so it is the position in the
                    // returned models and not in the file. If file element 0 is skipped, element 1
                    // is named "category 1" in warnings but has category index 0.
                    const PresetIndex index{categories.size(), subs.size(), goods.size(), items.size()};
                    items.append(itemFrom(iDict, index, gWhere + QStringLiteral("/%1").arg(ii)));
                }
                // Set only when complete: the models cache their titles on first read and would
                // not notice elements added later.
                good.setData(items);
                goods.append(good);
            }
            sub.setGoods(goods);
            subs.append(sub);
        }
        category.setCategory(subs);
        categories.append(category);
    }
    return categories;
}

QList<QVCategoryModel> loadPresetCatalogue(const QString &path)
{
    if (path.isEmpty()) {
        const QString user = userPresetCataloguePath();
        if (QFileInfo::exists(user)) {
            const std::optional<QVariant> root = readPropertyList(user);
            // Only the root's type decides whether the user's copy is usable. An empty array
            // counts as usable and gives no presets, without falling back to the installed
            // catalogue.
            if (root && root->typeId() == QMetaType::QVariantList)
                return presetCatalogueFromRoot(*root);
            qCWarning(lcPresets).noquote() << "the user's preset catalogue" << user
                                           << "is unusable; the installed one is read instead";
        }
        // The recursion goes one level deep, since this path is not empty and takes the branch
        // below.
        return loadPresetCatalogue(QString::fromLatin1(kPresetCataloguePath));
    }
    const std::optional<QVariant> root = readPropertyList(path);
    if (!root) {
        qCWarning(lcPresets).noquote() << "the preset catalogue" << path << "is missing or not a property list";
        return {};
    }
    return presetCatalogueFromRoot(*root);
}
