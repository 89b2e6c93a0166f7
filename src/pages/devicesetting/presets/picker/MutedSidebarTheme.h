#pragma once

#include "pages/devicesetting/presets/picker/SidebarTheme.h"

// The picker's grey sidebar: its three colours are fixed whatever the palette; only the label
// follows the palette's control text colour.
class MutedSidebarItemStyle
{
public:
    MutedSidebarItemStyle();

    const std::optional<QFont> &font() const { return m_style.font; }
    const SidebarStateColor &labelColor() const { return m_style.labelColor; }
    const SidebarStateColor &background() const { return m_style.background; }
    int backgroundStyle() const { return m_style.backgroundStyle; }
    const SidebarItemStyle &style() const { return m_style; }

private:
    SidebarItemStyle m_style;
};

class MutedSidebarTheme : public SidebarTheme
{
public:
    static QColor backgroundColor();
    static QColor selectedColor();
    static QColor recessedColor();

    QColor sidebarBackground() const override { return backgroundColor(); }
    SidebarItemStyle itemStyle() const override { return MutedSidebarItemStyle().style(); }
};
