/*
 * Draws the picker's sidebar and reports the user's moves, selections, clicks and removal requests
 * to a delegate. The QListWidget items hold titles and order, while m_configurations holds what is
 * painted; both lists must stay in the same order, because the painter looks a configuration up by
 * row number. Changes made in code raise m_quiet so that they are not reported as the user's.
 * Colours, borders and font come from the theme at paint time.
 */
#include "pages/devicesetting/presets/picker/SidebarListView.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSidebarRegularRowHeight = 34;
constexpr int kSidebarSmallRowHeight = 24;
constexpr int kSidebarRegularIcon = 20;
constexpr int kSidebarSmallIcon = 14;
constexpr int kSidebarInset = 10;

class SidebarItemPainter : public QStyledItemDelegate
{
public:
    explicit SidebarItemPainter(SidebarListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height depends on the item style and not on the row, which is what allows the view
        // to use uniform item sizes.
        const bool small = m_view->itemStyle() == SidebarListView::ItemStyle::Small;
        return {option.rect.width(), small ? kSidebarSmallRowHeight : kSidebarRegularRowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const SidebarTheme *theme = m_view->theme();
        if (!theme)
            return QStyledItemDelegate::paint(painter, option, index);
        const SidebarItemStyle style = theme->itemStyle();
        SidebarItemState state = SidebarItemState::Normal;
        // Selection is tested first, so a chosen row keeps its selected colours while hovered or
        // pressed.
        if (option.state & QStyle::State_Selected)
            state = SidebarItemState::Selected;
        else if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
            state = SidebarItemState::Highlighted;
        const QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect, style.background.forState(state));
        auto border = [&](const std::optional<SidebarStateColor> &colour, const QLine &line) {
            if (!colour)
                return;
            painter->setPen(QPen(colour->forState(state), 1));
            painter->drawLine(line);
        };
        border(style.topBorder, QLine(rect.topLeft(), rect.topRight()));
        border(style.bottomBorder, QLine(rect.bottomLeft(), rect.bottomRight()));
        border(style.leftBorder, QLine(rect.topLeft(), rect.bottomLeft()));
        border(style.rightBorder, QLine(rect.topRight(), rect.bottomRight()));

        const SidebarItemConfiguration config = m_view->configurationAt(index.row());
        const bool small = m_view->itemStyle() == SidebarListView::ItemStyle::Small;
        const int iconSide = small ? kSidebarSmallIcon : kSidebarRegularIcon;
        // A regular row starting at 0 has its icon at 10 and its text at 10 + 20 + 8 = 38; a small
        // one has its text at 10 + 14 + 8 = 32. Without an image the text moves up to 10.
        int textLeft = rect.left() + kSidebarInset;
        if (!config.image.isNull()) {
            const QRect iconRect(textLeft, rect.center().y() - iconSide / 2, iconSide, iconSide);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // Scaling to twice the drawn side, 40 pixels for a regular icon, keeps detail for
            // high-density screens.
            painter->drawImage(iconRect, config.image.scaled(iconSide * 2, iconSide * 2, Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
            textLeft += iconSide + 8;
        }
        if (style.font)
            painter->setFont(*style.font);
        // The inset is taken off on the right as well, and longer titles are cut with an ellipsis
        // to fit the width that remains.
        const QRect textRect(textLeft, rect.top(), rect.right() - textLeft - kSidebarInset, rect.height());
        const QString text = painter->fontMetrics().elidedText(config.title, Qt::ElideRight, textRect.width());
        // The shadow lies one point below the label, as on a lit surface.
        if (config.shadow && config.shadow->color.alpha() > 0) {
            painter->setPen(config.shadow->color);
            // The stored offset counts upwards while the painter's y grows downwards, so the sign
            // is turned: -1 becomes one unit down. The shadow is drawn before the label so that
            // the label covers it.
            painter->drawText(textRect.translated(int(config.shadow->offset.x()), int(-config.shadow->offset.y())),
                              Qt::AlignVCenter | Qt::AlignLeft, text);
        }
        painter->setPen(style.labelColor.forState(state));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
        painter->restore();
    }

private:
    SidebarListView *m_view;
};

} // namespace

SidebarListView::SidebarListView(QWidget *parent)
    : QListWidget(parent)
{
    setItemDelegate(new SidebarItemPainter(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                const qsizetype from = start;
                // Qt gives the target as an insertion point counted before the row is taken out.
                // Dragging row 1 below row 3 reports 4, which becomes 3; dragging row 3 up to 1
                // reports 1 and needs no change.
                const qsizetype to = row > start ? row - 1 : row;
                if (from == to || from < 0 || from >= m_configurations.size())
                    return;
                // The configurations follow the move even while m_quiet is set, since painting
                // depends on their order; the flag holds back just the report.
                m_configurations.move(from, qBound<qsizetype>(0, to, m_configurations.size() - 1));
                if (m_delegate && !m_quiet)
                    m_delegate->sidebarDidMoveItem(from, to);
            });
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, which is not passed on as a selection.
        if (m_delegate && !m_quiet && row >= 0)
            m_delegate->sidebarSelectionDidChange(row);
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_delegate && !m_quiet)
            m_delegate->sidebarDidPushItem(row(item));
    });
}

SidebarListView::~SidebarListView() = default;

void SidebarListView::setTheme(std::shared_ptr<const SidebarTheme> theme)
{
    m_theme = std::move(theme);
    applyTheme();
}

void SidebarListView::setItemStyle(ItemStyle style)
{
    m_itemStyle = style;
    // Row heights differ between the styles, so the layout is redone and asks sizeHint again.
    doItemsLayout();
}

void SidebarListView::applyTheme()
{
    // Without a theme the palette stays as it is and rows are painted by the standard delegate.
    if (!m_theme)
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, m_theme->sidebarBackground());
    palette.setColor(QPalette::Window, m_theme->sidebarBackground());
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->update();
}

void SidebarListView::removeAllItems()
{
    // Clearing can change the current row, and the delegate should not take that for a choice by
    // the user.
    m_quiet = true;
    clear();
    m_configurations.clear();
    m_quiet = false;
}

void SidebarListView::appendItem(const SidebarItemConfiguration &configuration)
{
    m_quiet = true;
    // Added before the item, so the new row already has its configuration when the list learns of
    // it.
    m_configurations.append(configuration);
    auto *item = new QListWidgetItem(configuration.title);
    // Leaving out ItemIsDropEnabled makes a dragged row land between rows and not on top of one.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addItem(item);
    m_quiet = false;
}

bool SidebarListView::selectItem(qsizetype index)
{
    if (index < 0 || index >= count())
        return false;
    // Neither a selection change nor a push is reported, so a delegate may call this from its own
    // callbacks.
    m_quiet = true;
    setCurrentRow(int(index));
    m_quiet = false;
    return true;
}

SidebarItemConfiguration SidebarListView::configurationAt(qsizetype index) const
{
    // A row outside the list gives an empty configuration, which paints no icon and no title.
    return index >= 0 && index < m_configurations.size() ? m_configurations.at(index) : SidebarItemConfiguration();
}

void SidebarListView::requestRemoval(qsizetype index)
{
    if (index < 0 || index >= count() || !m_delegate)
        return;
    // The row stays in place here; the delegate changes its model and rebuilds the list. With no
    // delegate the request is dropped.
    m_delegate->sidebarDidRemoveItem(index);
}

void SidebarListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && currentRow() >= 0) {
        requestRemoval(currentRow());
        // The key is used up here and does not reach QListWidget; with no current row it is passed
        // on as usual.
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SidebarListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu menu(this);
    const QAction *remove = menu.addAction(localizedString(u"删除"_s));
    // exec returns null when the menu is closed without a choice, which never equals the action.
    if (menu.exec(event->globalPos()) == remove)
        requestRemoval(index.row());
}
