#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Where a parameter set sits in the catalogue. A choice carries it so that two entries with
// the same title, or an entry without one, can never apply another entry's parameters.
struct PresetIndex
{
    qsizetype category = -1;
    qsizetype subCategory = -1;
    qsizetype goods = -1;
    qsizetype item = -1;

    bool isValid() const { return category >= 0 && subCategory >= 0 && goods >= 0 && item >= 0; }
    friend bool operator==(const PresetIndex &, const PresetIndex &) = default;
};

// One recommended parameter set: times in whole minutes, limits in whole degrees.
class QVItemModel
{
public:
    qint64 alarmDelay = 0;
    QString alarmType;
    qint64 interval = 0;
    qint64 lowerLimit = 0;
    QString standardName;
    QString standardNo;
    qint64 startDelay = 0;
    qint64 upperLimit = 0;
    QString useType;
    PresetIndex catalogueIndex;

    friend bool operator==(const QVItemModel &, const QVItemModel &) = default;
};

// A title list is computed on its first read and then kept: replacing the elements afterwards
// leaves it as it was, so a pop-up filled from it keeps matching what the user saw.
class QVGoodModel
{
public:
    QString name;

    const QList<QVItemModel> &data() const { return m_data; }
    void setData(QList<QVItemModel> data) { m_data = std::move(data); }
    QStringList usedTitle() const;

private:
    QList<QVItemModel> m_data;
    mutable std::optional<QStringList> m_usedTitle;
};

class QVSubCategoryModel
{
public:
    QVariant id;
    QString name;

    const QList<QVGoodModel> &goods() const { return m_goods; }
    void setGoods(QList<QVGoodModel> goods) { m_goods = std::move(goods); }
    QStringList goodsTitles() const;

private:
    QList<QVGoodModel> m_goods;
    mutable std::optional<QStringList> m_goodsTitles;
};

class QVCategoryModel
{
public:
    QVariant id;
    QString name;
    QString icon;
    QString image;

    const QList<QVSubCategoryModel> &category() const { return m_category; }
    void setCategory(QList<QVSubCategoryModel> category) { m_category = std::move(category); }
    QStringList categoryTitles() const;

private:
    QList<QVSubCategoryModel> m_category;
    mutable std::optional<QStringList> m_categoryTitles;
};
