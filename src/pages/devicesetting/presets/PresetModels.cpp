/*
 * Builds the title lists of the three container models through one template, which fills the cache
 * each model owns.
 */
#include "pages/devicesetting/presets/PresetModels.h"

namespace {

// An entry without a title adds nothing to the list.
template<typename List, typename Title>
QStringList titlesOf(const List &list, std::optional<QStringList> &cache, Title title)
{
    // The optional separates "not read yet" from "read and empty", so an empty result is kept too.
    if (!cache) {
        QStringList titles;
        for (const auto &element : list) {
            const QString text = title(element);
            // Only null texts are dropped; an empty text stays. After a drop, title positions no
            // longer match element positions.
            if (!text.isNull())
                titles.append(text);
        }
        cache = titles;
    }
    return *cache;
}

} // namespace

QStringList QVGoodModel::usedTitle() const
{
    return titlesOf(m_data, m_usedTitle, [](const QVItemModel &m) { return m.useType; });
}

QStringList QVSubCategoryModel::goodsTitles() const
{
    return titlesOf(m_goods, m_goodsTitles, [](const QVGoodModel &m) { return m.name; });
}

QStringList QVCategoryModel::categoryTitles() const
{
    return titlesOf(m_category, m_categoryTitles, [](const QVSubCategoryModel &m) { return m.name; });
}
