#pragma once

#include "pages/devicesetting/presets/picker/SavedSearch.h"
#include "pages/devicesetting/presets/picker/SidebarTheme.h"

#include <QListWidget>

#include <memory>

// What a sidebar list view reports of the user's work on it. Indexes are row positions.
class SidebarListViewDelegate
{
public:
    virtual ~SidebarListViewDelegate() = default;
    // The user dragged a row from `from` to `to`; the view already shows it there.
    virtual void sidebarDidMoveItem(qsizetype from, qsizetype to) = 0;
    virtual void sidebarSelectionDidChange(qsizetype index) = 0;
    // The user activated a row.
    virtual void sidebarDidPushItem(qsizetype index) = 0;
    // The user asked to remove a row; the delegate decides what the view shows next.
    virtual void sidebarDidRemoveItem(qsizetype index) = 0;
};

// A list of titled rows with an icon, drawn by a theme. Rows can be dragged into another
// order and removed through their context menu or the Delete key.
class SidebarListView : public QListWidget
{
    Q_OBJECT
public:
    enum class ItemStyle { Regular, Small };
    enum class SelectionMode { Push, SelectOne, ToggleOne, ToggleMultiple };

    explicit SidebarListView(QWidget *parent = nullptr);
    ~SidebarListView() override;

    void setSidebarDelegate(SidebarListViewDelegate *delegate) { m_delegate = delegate; }
    void setTheme(std::shared_ptr<const SidebarTheme> theme);
    const SidebarTheme *theme() const { return m_theme.get(); }
    void setItemStyle(ItemStyle style);
    ItemStyle itemStyle() const { return m_itemStyle; }
    void setSidebarSelectionMode(SelectionMode mode) { m_selectionMode = mode; }
    SelectionMode sidebarSelectionMode() const { return m_selectionMode; }

    void removeAllItems();
    void appendItem(const SidebarItemConfiguration &configuration);
    // Chooses the row without reporting a push; false when there is no such row.
    bool selectItem(qsizetype index);
    SidebarItemConfiguration configurationAt(qsizetype index) const;

    // The user's removal of a row, as its menu or the Delete key asks for it.
    void requestRemoval(qsizetype index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyTheme();

    SidebarListViewDelegate *m_delegate = nullptr;
    std::shared_ptr<const SidebarTheme> m_theme;
    ItemStyle m_itemStyle = ItemStyle::Regular;
    SelectionMode m_selectionMode = SelectionMode::SelectOne;
    QList<SidebarItemConfiguration> m_configurations;
    bool m_quiet = false;
};
