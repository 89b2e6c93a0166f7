/*
 * Keeps the picker's selection and tells the view what to redraw. A category selection runs down
 * the levels: category, first sub-category, first goods, first parameter set, and then the four
 * rows. Each level is stored before the view is called, since the view reads the new lists back
 * from this state. The unit has to be applied before the catalogue is parsed, because parsing
 * already fills the rows.
 */
#include "pages/devicesetting/presets/picker/PresetPickerState.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"

#include <QDebug>

#include <algorithm>

namespace {

template<typename T>
void pickerSortById(QList<T> &list)
{
    // Entries with equal identifiers keep their catalogue order.
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.Id < b.Id; });
}

template<typename T>
bool pickerHasIndex(const QList<T> &list, qsizetype index)
{
    return index >= 0 && index < list.size();
}

PresetRowTexts pickerTimeRow(const char *title, qint64 minutes)
{
    const auto [hours, rest] = PresetPickerState::intToHourMin(minutes);
    return {localizedString(QString::fromUtf8(title)), QString::number(hours), QString::number(rest),
            localizedString(QStringLiteral("时")), localizedString(QStringLiteral("分"))};
}

} // namespace

void PresetPickerState::applyTempUnit()
{
    if (!tempUnit)
        return;
    isFahrenheit = *tempUnit != 0;
    unit = isFahrenheit ? QStringLiteral("℉") : QStringLiteral("℃");
}

void PresetPickerState::parsePlist()
{
    parsePlist(loadTypedPresetCatalogue());
}

void PresetPickerState::parsePlist(const std::optional<QList<LeftItem>> &catalogue)
{
    if (!catalogue)
        return;
    datas.append(*catalogue);
    // Sidebar rows refer to categories by their position in this list, so it must be sorted before
    // the first selection builds them.
    pickerSortById(datas);
    selectCollectionIndexInit(0);
}

void PresetPickerState::selectCollectionIndexInit(qsizetype leftIndex)
{
    // This goes first: on the initial load it builds the sidebar, and before that there is no row
    // to select.
    relaodLeftItem(leftIndex);
    if (m_view && pickerHasIndex(datas, leftIndex))
        m_view->selectSidebarCategory(leftIndex);
    reloadContent();
}

void PresetPickerState::relaodLeftItem(qsizetype i)
{
    if (!pickerHasIndex(datas, i))
        return;
    selectItem = datas.at(i);
    if (m_view)
        m_view->showCategoryImage(selectItem->image.value_or(QString()));
    if (!selectItem->category)
        return;
    // A copy, so sorting it leaves the category's own list in catalogue order.
    categorys = *selectItem->category;
    if (categorys->isEmpty())
        return;
    // Sorting precedes the choice, so identifiers 3, 1, 2 select the sub-category with 1.
    pickerSortById(*categorys);
    selectCty = categorys->first();
    reloadComBoxContent(*selectCty, 0, 0);
    if (m_view) {
        m_view->reloadSubCategories();
        // The sidebar is made once, from the first category selection that finds
        // sub-categories; later selections keep the user's arrangement of it.
        m_view->buildSidebarOnce(datas);
    }
}

void PresetPickerState::reloadComBoxContent(const ItemCategory &category, qsizetype goodInx, qsizetype wayInt)
{
    if (!category.goods || !pickerHasIndex(*category.goods, goodInx))
        return;
    productDatas = *category.goods;
    selectGood = productDatas.at(goodInx);
    if (m_view)
        m_view->reloadGoodsBox(goodInx);
    if (!selectGood->data)
        return;
    // The goods' parameter sets stay in catalogue order; nothing here sorts them.
    wayDatas = *selectGood->data;
    // Goods with an empty list leave no parameter set chosen, rather than one the box no
    // longer lists.
    const bool chosen = pickerHasIndex(wayDatas, wayInt);
    if (chosen)
        selectMode = wayDatas.at(wayInt);
    else
        selectMode.reset();
    if (m_view)
        m_view->reloadParameterSetBox(chosen ? wayInt : -1);
}

// Expects minutes and whole degrees Celsius whatever the unit shown; only the limit texts are
// converted, and the model stays as it is.
void PresetPickerState::reloadCtyView(const ItemCategoryGoodDetailModel &model)
{
    if (!m_view)
        return;
    m_view->showRow(1, pickerTimeRow("记录间隔", model.interval));
    m_view->showRow(2, pickerTimeRow("启动延时", model.startDelay));
    m_view->showRow(3, pickerTimeRow("报警延时", model.alarmDelay));
    m_view->showRow(4, {localizedString(QStringLiteral("温度范围")), limitText(model.lowerLimit, isFahrenheit),
                        limitText(model.upperLimit, isFahrenheit), localizedString(QStringLiteral("至")), unit});
}

void PresetPickerState::reloadContent()
{
    qDebug() << "reload content----刷新内容";
    if (!selectItem || !selectCty)
        return;
    // The boxes are refilled from the first goods and first set, so the rows below describe what
    // the boxes show.
    reloadComBoxContent(*selectCty, 0, 0);
    if (selectMode)
        reloadCtyView(*selectMode);
}

// For example, 150 gives 2 and 30.
std::pair<qint64, qint64> PresetPickerState::intToHourMin(qint64 value)
{
    return {value / 60, value % 60};
}

QString PresetPickerState::limitText(qint64 celsius, bool fahrenheit)
{
    double value = double(celsius);
    if (fahrenheit)
        value = 1.8 * value + 32;
    // The shortest text that reads back as the same double: 2 °C in Fahrenheit is 1.8 * 2 + 32,
    // shown as "35.6".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent is left alone, since ".0" after the exponent would no longer be a
    // number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
