#pragma once

#include <QColor>
#include <QFont>

#include <optional>

// The states a sidebar item is drawn in: resting, chosen, and pressed or hovered.
enum class SidebarItemState { Normal, Selected, Highlighted };

// One colour for each item state.
struct SidebarStateColor
{
    QColor normal;
    QColor selected;
    QColor highlighted;

    QColor forState(SidebarItemState state) const
    {
        switch (state) {
        case SidebarItemState::Selected:
            return selected;
        case SidebarItemState::Highlighted:
            return highlighted;
        case SidebarItemState::Normal:
            break;
        }
        return normal;
    }
    friend bool operator==(const SidebarStateColor &, const SidebarStateColor &) = default;
};

// How the sidebar list view draws its items; a missing border is not drawn.
struct SidebarItemStyle
{
    std::optional<QFont> font;
    SidebarStateColor labelColor;
    SidebarStateColor background;
    int backgroundStyle = 0;
    std::optional<SidebarStateColor> topBorder;
    std::optional<SidebarStateColor> bottomBorder;
    std::optional<SidebarStateColor> leftBorder;
    std::optional<SidebarStateColor> rightBorder;
};

// The look a sidebar list view asks for: the colour behind its items and their style.
class SidebarTheme
{
public:
    virtual ~SidebarTheme() = default;
    virtual QColor sidebarBackground() const = 0;
    virtual SidebarItemStyle itemStyle() const = 0;
};
