#include "pages/devicesetting/presets/picker/MutedSidebarTheme.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor mutedSidebarColour(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue, 1.0f);
}

// The control text colour of a dark palette is light, and would vanish on these fixed light
// greys; there the label keeps to the light palette's dark text so that it stays readable.
QColor mutedSidebarLabelColour()
{
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    if (text.lightnessF() > 0.5)
        return QColor(Qt::black);
    return text;
}

} // namespace

QColor MutedSidebarTheme::backgroundColor()
{
    return mutedSidebarColour(0.7919497f, 0.8197044f, 0.8194656f);
}

QColor MutedSidebarTheme::selectedColor()
{
    return mutedSidebarColour(0.9017249f, 0.933443f, 0.933172f);
}

QColor MutedSidebarTheme::recessedColor()
{
    return mutedSidebarColour(0.6822919f, 0.68239206f, 0.68227005f);
}

MutedSidebarItemStyle::MutedSidebarItemStyle()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(11);
    m_style.font = font;
    const QColor label = mutedSidebarLabelColour();
    m_style.labelColor = {label, label, label};
    const QColor recessed = MutedSidebarTheme::recessedColor();
    m_style.background = {MutedSidebarTheme::backgroundColor(), MutedSidebarTheme::selectedColor(), recessed};
    m_style.backgroundStyle = 0;
    m_style.bottomBorder = SidebarStateColor{recessed, recessed, recessed};
    m_style.rightBorder = SidebarStateColor{recessed, MutedSidebarTheme::selectedColor(), recessed};
}
