#pragma once

#include <QList>
#include <QString>

#include <optional>

// The preset catalogue as plain values for the second picker: the same four levels as the
// chooser's models (category, sub-category, goods, parameter set), with the file's own
// identifier "Id" kept so that the picker can order categories and sub-categories by it.
// Times are whole minutes and limits whole degrees Celsius.

struct ItemCategoryGoodDetailModel
{
    qint64 alarmDelay = 0;
    std::optional<QString> alarmType;
    qint64 interval = 0;
    qint64 lowerLimit = 0;
    std::optional<QString> standardName;
    std::optional<QString> standardNo;
    qint64 startDelay = 0;
    qint64 upperLimit = 0;
    std::optional<QString> useType;

    friend bool operator==(const ItemCategoryGoodDetailModel &, const ItemCategoryGoodDetailModel &) = default;
};

struct ItemCategoryGoods
{
    std::optional<QList<ItemCategoryGoodDetailModel>> data;
    std::optional<QString> name;

    friend bool operator==(const ItemCategoryGoods &, const ItemCategoryGoods &) = default;
};

struct ItemCategory
{
    std::optional<QList<ItemCategoryGoods>> goods;
    qint64 Id = 0;
    std::optional<QString> name;

    friend bool operator==(const ItemCategory &, const ItemCategory &) = default;
};

struct LeftItem
{
    std::optional<QString> name;
    qint64 Id = 0;
    std::optional<QList<ItemCategory>> category;
    std::optional<QString> icon;
    std::optional<QString> image;

    friend bool operator==(const LeftItem &, const LeftItem &) = default;
};
