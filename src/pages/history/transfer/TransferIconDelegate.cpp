/*
 * Paints a cell in three layers, the row's background, its selection and one small pixmap, asking
 * the callback for the icon name at every paint so that no icon state is kept here.
 */
#include "pages/history/transfer/TransferIconDelegate.h"

#include "pages/history/transfer/TransferIcons.h"
#include "toolkit/QVTableView.h"

#include <QPainter>

namespace {

constexpr int kTransferIconSide = 18;
constexpr int kTransferIconInset = 17;

} // namespace

TransferIconDelegate::TransferIconDelegate(QVTableView *table, IconName iconName)
    : QStyledItemDelegate(table)
    , m_table(table)
    , m_iconName(std::move(iconName))
{
}

void TransferIconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVTableRowView &row = m_table->rowView(index.row());
    painter->save();
    row.drawBackgroundInRect(*painter, option.rect);
    if (row.isSelected() && m_table->drawsSelection())
        row.drawSelectionInRect(*painter, option.rect);
    const QString name = m_iconName ? m_iconName(index) : QString();
    if (!name.isEmpty()) {
        // Rendered for the pixel ratio of the device being painted, so that the lines stay sharp
        // on screens of any scale.
        const QPixmap icon = TransferIcons::pixmap(name, kTransferIconSide, painter->device()->devicePixelRatioF());
        // A cell 40 high at top 0 has its centre at 19, so the icon starts at 10.
        painter->drawPixmap(QPoint(option.rect.left() + kTransferIconInset, option.rect.center().y() - kTransferIconSide / 2),
                            icon);
    }
    painter->restore();
}
