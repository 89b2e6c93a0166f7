/*
 * Paints a progress ring from two values, the fraction and the check-mark flag; the setters store
 * them and ask for a repaint, and paintEvent() derives all sizes from the widget's shorter side.
 */
#include "pages/firmware/FirmwareRing.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/PZCustomFont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

FirmwareRing::FirmwareRing(QWidget *parent)
    : QWidget(parent)
{
}

void FirmwareRing::setFraction(double fraction)
{
    // NaN would pass through std::clamp unchanged, so a value that is not finite counts as 0.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    update();
}

void FirmwareRing::setShowsCheckMark(bool shows)
{
    m_showsCheckMark = shows;
    update();
}

void FirmwareRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const qreal pen = std::max(4.0, side / 14.0);
    // A stroke is centred on its outline, so the rectangle is inset by half the pen: a side of 140
    // has a pen of 10 and a ring 130 wide.
    const QRectF ring((width() - side) / 2.0 + pen / 2, (height() - side) / 2.0 + pen / 2, side - pen, side - pen);
    const QColor accent = colorWithStringForMac(QStringLiteral("0E7AF3"), 1.0);

    painter.setPen(QPen(colorWithStringForMac(QStringLiteral("E5E8EE"), 1.0), pen));
    painter.drawEllipse(ring);
    if (m_fraction > 0) {
        painter.setPen(QPen(accent, pen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree; this starts at twelve o'clock and runs
        // clockwise, a quarter being -1440.
        painter.drawArc(ring, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
    }

    // A full ring without the check mark goes on to show "100%".
    if (m_fraction >= 1.0 && m_showsCheckMark) {
        QPainterPath check;
        const QPointF c = ring.center();
        const qreal r = ring.width() / 2;
        check.moveTo(c.x() - r * 0.35, c.y() + r * 0.02);
        check.lineTo(c.x() - r * 0.08, c.y() + r * 0.28);
        check.lineTo(c.x() + r * 0.38, c.y() - r * 0.25);
        painter.setPen(QPen(accent, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
        return;
    }
    painter.setPen(colorWithStringForMac(QStringLiteral("13161B"), 1.0));
    painter.setFont(pz_systemFontOfSize(std::max(10.0, side / 7.0), 0.3));
    // Rounding down keeps 0.999 at 99%, so "100%" appears only on a full ring.
    painter.drawText(ring, Qt::AlignCenter, QStringLiteral("%1%").arg(int(std::floor(m_fraction * 100))));
}
