#pragma once

#include "pages/devicesetting/presets/typed/TypedPresetModels.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The five texts of one parameter row: its title, the first field, the second field, the
// label between them and the label after them.
struct PresetRowTexts
{
    QString title;
    QString firstTx;
    QString secTx;
    QString midTx;
    QString lastTx;

    friend bool operator==(const PresetRowTexts &, const PresetRowTexts &) = default;
};

// What the picker's selection asks of its views. The picker's window implements it; the
// selection itself holds no widget.
class PresetPickerView
{
public:
    virtual ~PresetPickerView() = default;
    // The picture of the selected category; an empty name when the category names none.
    virtual void showCategoryImage(const QString &imageName) = 0;
    // The sub-category cells were replaced: redraw them and select the first at the left edge.
    virtual void reloadSubCategories() = 0;
    // The goods box, or the parameter-set box, was refilled: show its rows, select `row`
    // (-1: none).
    virtual void reloadGoodsBox(qsizetype row) = 0;
    virtual void reloadParameterSetBox(qsizetype row) = 0;
    // The catalogue is loaded: build the sidebar's rows from it, one per category in this
    // order, unless it already has rows (the user's moves and removals are kept).
    virtual void buildSidebarOnce(const QList<LeftItem> &categories) = 0;
    // Select the sidebar row that stands for the category at this catalogue position.
    virtual void selectSidebarCategory(qsizetype catalogueIndex) = 0;
    // Row 1 the logging interval, 2 the start delay, 3 the alarm delay, 4 the temperature range.
    virtual void showRow(int row, const PresetRowTexts &texts) = 0;
};

// The second preset picker's selection: the typed catalogue ascending by identifier, and the
// chosen category, sub-category, goods and parameter set, each refreshed from the one above.
// A level whose list is missing or empty leaves the levels below as they were; an index
// outside its list changes nothing.
class PresetPickerState
{
public:
    explicit PresetPickerState(PresetPickerView *view = nullptr) : m_view(view) {}

    void setView(PresetPickerView *view) { m_view = view; }

    // The creator's unit: 0 Celsius, any other value Fahrenheit, unset Celsius.
    void setTempUnit(std::optional<qint64> value) { tempUnit = value; }
    // Fixes `unit` and `isFahrenheit` from `tempUnit`; an unset unit keeps them.
    void applyTempUnit();

    // Loads the catalogue the picker reads (the user's copy, else the installed one) and
    // makes the first selection. A catalogue that cannot be read leaves everything empty.
    void parsePlist();
    // The same from a catalogue already read; nothing happens for no catalogue.
    void parsePlist(const std::optional<QList<LeftItem>> &catalogue);

    void selectCollectionIndexInit(qsizetype leftIndex);
    void relaodLeftItem(qsizetype i);
    void reloadComBoxContent(const ItemCategory &category, qsizetype goodInx, qsizetype wayInt);
    void reloadCtyView(const ItemCategoryGoodDetailModel &model);
    void reloadContent();

    // Minutes as hours and minutes, truncating toward zero: -61 is -1 and -1.
    static std::pair<qint64, qint64> intToHourMin(qint64 value);
    // A limit in whole degrees Celsius as the temperature row shows it: in the unit shown,
    // unrounded, always with a fraction ("-20.0", "35.6").
    static QString limitText(qint64 celsius, bool fahrenheit);

    // The catalogue and the selection; the interaction reads and changes them directly.
    std::optional<qint64> tempUnit;
    bool isFahrenheit = false;
    QString unit = QStringLiteral("℃");
    qint64 selectLeftIndex = 0;
    QList<LeftItem> datas;
    std::optional<LeftItem> selectItem;
    std::optional<QList<ItemCategory>> categorys;
    std::optional<ItemCategory> selectCty;
    std::optional<ItemCategoryGoods> selectGood;
    std::optional<ItemCategoryGoodDetailModel> selectMode;
    QList<ItemCategoryGoods> productDatas;
    QList<ItemCategoryGoodDetailModel> wayDatas;

private:
    PresetPickerView *m_view = nullptr;
};
