#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class TitleItem;

// The picker's strip of sub-category cells, one TitleItem per entry, one chosen at a time.
// Asks its source for the count and the names when reloaded.
class TitleCollectionView : public QWidget
{
    Q_OBJECT
public:
    using CountSource = std::function<qsizetype()>;
    using TitleSource = std::function<QString(qsizetype)>;

    explicit TitleCollectionView(QWidget *parent = nullptr);

    void setSource(CountSource count, TitleSource title);
    void reloadData();
    // Chooses the item without reporting it, as the picker does after choosing a category.
    void selectItem(qsizetype index);
    qsizetype selectedIndex() const { return m_selected; }
    qsizetype count() const { return m_items.size(); }
    TitleItem *itemAt(qsizetype index) const;

signals:
    // The user chose a cell.
    void didSelectItem(qsizetype index);

private:
    QHBoxLayout *m_row = nullptr;
    QList<TitleItem *> m_items;
    qsizetype m_selected = -1;
    CountSource m_count;
    TitleSource m_title;
};
