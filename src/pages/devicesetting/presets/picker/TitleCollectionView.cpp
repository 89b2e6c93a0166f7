/*
 * Fills a horizontal strip with one cell per title from the source functions and keeps one of them
 * chosen. A click selects the cell first and then emits didSelectItem, while a call to selectItem
 * from code emits nothing. setSource stores the functions without calling them, so reloadData must
 * follow.
 */
#include "pages/devicesetting/presets/picker/TitleCollectionView.h"

#include "pages/devicesetting/presets/picker/TitleItem.h"

#include <QHBoxLayout>
#include <QLabel>

TitleCollectionView::TitleCollectionView(QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    m_row->addStretch(1);
    setFixedHeight(TitleItem::kHeight);
}

void TitleCollectionView::setSource(CountSource count, TitleSource title)
{
    m_count = std::move(count);
    m_title = std::move(title);
}

void TitleCollectionView::reloadData()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_selected = -1;
    const qsizetype total = m_count ? m_count() : 0;
    for (qsizetype i = 0; i < total; ++i) {
        auto *item = new TitleItem(this);
        const QString name = m_title ? m_title(i) : QString();
        item->titleLabel()->setText(name);
        // A null name is given the width of the text "null", though its label stays empty.
        item->setFixedWidth(TitleItem::widthForTitle(name.isNull() ? QStringLiteral("null") : name));
        item->setSelected(false);
        connect(item, &TitleItem::clicked, this, [this, item] {
            // The position is looked up at click time from the cell itself.
            const qsizetype index = m_items.indexOf(item);
            if (index < 0)
                return;
            selectItem(index);
            emit didSelectItem(index);
        });
        // Inserting at i keeps the cells in order ahead of the trailing stretch, which holds them
        // to the left.
        m_row->insertWidget(int(i), item);
        m_items.append(item);
    }
}

void TitleCollectionView::selectItem(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (m_selected >= 0 && m_selected < m_items.size() && m_selected != index)
        m_items.at(m_selected)->setSelected(false);
    m_selected = index;
    m_items.at(index)->setSelected(true);
}

TitleItem *TitleCollectionView::itemAt(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}
