/*
 * Builds the theme's colours from constants at each call. Some are the same in every mode; the
 * others test for mode 1 and treat any other value as the standard set. As nothing is cached here,
 * a control that keeps a colour has to ask again after a mode change.
 */
#include "toolkit/PZColorManager.h"

#include "toolkit/ColorConvert.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

namespace {

// Channels run from 0 to 255 and are scaled to fractions, so 138 becomes about 0.541; alpha is
// already a fraction and is not scaled.
QColor rgb(int red, int green, int blue, double alpha = 1.0)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), float(alpha));
}

} // namespace

PZColorManager &PZColorManager::sharedManager()
{
    static PZColorManager manager;
    return manager;
}

// The mode is stored before the post, so an observer that reads colours while handling the
// notification gets those of the new mode.
void PZColorManager::changeModeWithMode(quint64 mode)
{
    m_mode = mode;
    NotificationCenter::sharedInstance().post(QString(NotificationName::ColorChange));
}

QColor PZColorManager::mainBackgroundColor() const
{
    return colorWithStringForMac(QStringLiteral("EAEBEE"), 1.0);
}

QColor PZColorManager::containerBackgroundColor() const
{
    return colorWithStringForMac(QStringLiteral("F0F1F5"), 1.0);
}

QColor PZColorManager::mainTextColor() const
{
    return colorWithStringForMac(QStringLiteral("1B1B2B"), 1.0);
}

QColor PZColorManager::blueBackgroundColor() const
{
    return colorWithStringForMac(QStringLiteral("#5B82E6"), 1.0);
}

QColor PZColorManager::lightTextColor() const
{
    return colorWithStringForMac(QStringLiteral("13161B"), 1.0);
}

QColor PZColorManager::shadowColor() const
{
    return colorWithStringForMac(QStringLiteral("000000"), m_mode == 1 ? 0.1 : 1.0);
}

QColor PZColorManager::channelSelectedTitleColor() const
{
    return rgb(20, 138, 255);
}

QColor PZColorManager::channelSelectedBackgroundColor() const
{
    return m_mode == 1 ? rgb(26, 30, 33) : rgb(231, 243, 255);
}

QColor PZColorManager::searchBackgroundColor() const
{
    return m_mode == 1 ? rgb(26, 30, 33) : rgb(239, 239, 239);
}

QColor PZColorManager::searchTextColor() const
{
    return m_mode == 1 ? rgb(255, 255, 255, 0.5) : rgb(94, 101, 106);
}

QColor PZColorManager::scrollerColor() const
{
    // The platform's standard light grey is white 2/3.
    return m_mode == 1 ? rgb(255, 255, 255, 0.3) : QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3, 0.5f);
}
