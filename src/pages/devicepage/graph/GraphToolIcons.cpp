/*
 * Draws the tool bar pictures as strokes on a 20 by 20 grid. icon() takes the theme's text colour
 * and has picture() paint each state and scale; picture() prepares the pixmap and pen, and draw()
 * adds the strokes of the kind. The result holds finished pixmaps, so a later change of theme
 * colour shows only after icon() is called again.
 */
#include "pages/devicepage/graph/GraphToolIcons.h"

#include "toolkit/PZColorManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace GraphToolIcons {

namespace {

constexpr int kSize = 20;

// `direction` is 1 for a head pointing right and -1 for one pointing left. A tip at (17, 10) with
// 1 gets barbs ending at (13.5, 6.5) and (13.5, 13.5).
void arrowHead(QPainter &p, QPointF tip, double direction)
{
    const double d = 3.5 * direction;
    p.drawLine(tip, tip + QPointF(-d, -3.5));
    p.drawLine(tip, tip + QPointF(-d, 3.5));
}

void magnifier(QPainter &p, bool plus)
{
    p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
    p.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
    p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
    if (plus)
        p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
}

void draw(QPainter &p, Kind kind)
{
    switch (kind) {
    case Kind::XStretch:
        p.drawLine(QPointF(3, 10), QPointF(17, 10));
        arrowHead(p, QPointF(17, 10), 1);
        arrowHead(p, QPointF(3, 10), -1);
        p.drawLine(QPointF(1.5, 5), QPointF(1.5, 15));
        p.drawLine(QPointF(18.5, 5), QPointF(18.5, 15));
        break;
    case Kind::XCompress:
        p.drawLine(QPointF(1.5, 10), QPointF(8, 10));
        p.drawLine(QPointF(12, 10), QPointF(18.5, 10));
        arrowHead(p, QPointF(8, 10), 1);
        arrowHead(p, QPointF(12, 10), -1);
        p.drawLine(QPointF(10, 5), QPointF(10, 15));
        break;
    case Kind::ZoomIn:
        magnifier(p, true);
        break;
    case Kind::ZoomOut:
        magnifier(p, false);
        break;
    case Kind::Fit:
        for (const QPointF &corner : {QPointF(3, 3), QPointF(17, 3), QPointF(3, 17), QPointF(17, 17)}) {
            // The signs turn both strokes inwards: corner (17, 3) gives -1 and 1, so they end at
            // (12, 3) and (17, 8).
            const double sx = corner.x() < 10 ? 1 : -1;
            const double sy = corner.y() < 10 ? 1 : -1;
            p.drawLine(corner, corner + QPointF(5 * sx, 0));
            p.drawLine(corner, corner + QPointF(0, 5 * sy));
        }
        p.drawRect(QRectF(7.5, 7.5, 5, 5));
        break;
    case Kind::EditLimits: {
        p.drawLine(QPointF(2, 6), QPointF(18, 6));
        p.drawLine(QPointF(2, 14), QPointF(18, 14));
        // Fills the knobs in the stroke colour; the other kinds rely on the empty brush set by
        // picture().
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(13, 6), 2.2, 2.2);
        p.drawEllipse(QPointF(7, 14), 2.2, 2.2);
        break;
    }
    case Kind::SavePicture:
        p.drawLine(QPointF(10, 2.5), QPointF(10, 12.5));
        p.drawLine(QPointF(10, 12.5), QPointF(6, 8.5));
        p.drawLine(QPointF(10, 12.5), QPointF(14, 8.5));
        p.drawLine(QPointF(3, 13), QPointF(3, 17));
        p.drawLine(QPointF(3, 17), QPointF(17, 17));
        p.drawLine(QPointF(17, 17), QPointF(17, 13));
        break;
    }
}

QPixmap picture(Kind kind, const QColor &colour, qreal ratio)
{
    // At ratio 2 the pixmap has 40 by 40 pixels, while the device pixel ratio set below keeps the
    // drawing coordinates at 20 by 20.
    QPixmap pixmap(QSize(kSize, kSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p, kind);
    return pixmap;
}

} // namespace

QIcon icon(Kind kind)
{
    QIcon result;
    const QColor normal = PZColorManager::sharedManager().mainTextColor();
    QColor disabled = normal;
    disabled.setAlphaF(0.35f);
    // Both scales are supplied for both states, so QIcon can pick a 40 pixel picture on a
    // high-density screen instead of enlarging the small one.
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(picture(kind, normal, ratio), QIcon::Normal);
        result.addPixmap(picture(kind, disabled, ratio), QIcon::Disabled);
    }
    return result;
}

} // namespace GraphToolIcons
