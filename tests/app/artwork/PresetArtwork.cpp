/*
 * Paints the category artwork from a few shared shapes. Both public functions take a transparent
 * canvas of twice the size in points, scale the painter by two and from then on work in points.
 * The icon is plain black on transparency, while the picture lays translucent white shapes over a
 * coloured gradient. A kind other than "medicine" gets the food drawing, so an unknown name does
 * not fail.
 */
#include "PresetArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

// A capsule of the given length and thickness, centred at (cx, cy), turned by `degrees`.
void presetCapsule(QPainter &p, qreal cx, qreal cy, qreal length, qreal thickness, qreal degrees)
{
    // Moving to the centre before turning makes the capsule spin about its own middle; the corner
    // radius of half the thickness rounds its ends into half circles.
    p.save();
    p.translate(cx, cy);
    p.rotate(degrees);
    p.drawRoundedRect(QRectF(-length / 2, -thickness / 2, length, thickness), thickness / 2, thickness / 2);
    p.restore();
}

// Both circles go into one path, whose default odd-even fill leaves the inner one as a hole, so
// what lies behind shows through.
void presetRing(QPainter &p, QPointF centre, qreal inner, qreal outer)
{
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    ring.addEllipse(centre, inner, inner);
    p.drawPath(ring);
}

void presetCross(QPainter &p, QPointF centre, qreal arm, qreal halfWidth)
{
    QPainterPath upright;
    upright.addRect(QRectF(centre.x() - halfWidth, centre.y() - arm, 2 * halfWidth, 2 * arm));
    QPainterPath across;
    across.addRect(QRectF(centre.x() - arm, centre.y() - halfWidth, 2 * arm, 2 * halfWidth));
    // United first: as two subpaths of one path the shared middle square would be left empty, and
    // drawn apart it would be painted twice and stand out under a translucent brush.
    p.drawPath(upright.united(across));
}

void presetLeaf(QPainter &p, QPointF centre, qreal halfLength, qreal halfWidth, qreal degrees)
{
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    p.drawEllipse(QPointF(0, 0), halfLength, halfWidth);
    p.restore();
}

// A six-armed snowflake of thin spokes, one shape so that the spokes do not darken where
// they cross.
void presetFlake(QPainter &p, QPointF centre, qreal radius, qreal width)
{
    QPainterPath flake;
    // Each bar runs through the centre and makes two opposite arms, so turns of 0, 60 and 120
    // degrees give all six.
    for (int k = 0; k < 3; ++k) {
        QPainterPath spoke;
        spoke.addRect(QRectF(-radius, -width / 2, 2 * radius, width));
        // The mapping turns the bar about the origin first and then moves it to the centre.
        flake = flake.united(QTransform().translate(centre.x(), centre.y()).rotate(60.0 * k).map(spoke));
    }
    p.drawPath(flake);
}

QImage presetCanvas(int width, int height)
{
    // 32 x 32 points make 64 x 64 pixels. A new QImage holds undefined pixels, hence the fill.
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage presetCategoryIcon(const QString &kind)
{
    QImage image = presetCanvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (kind == QLatin1String("medicine")) {
        presetRing(p, QPointF(16, 16), 12.5, 15);
        presetCross(p, QPointF(16, 16), 8, 2.75);
    } else {
        // An apple: two lobes with a notch between them, a stem and a leaf.
        QPainterPath left;
        left.addEllipse(QPointF(12, 19), 8.5, 8.5);
        QPainterPath right;
        right.addEllipse(QPointF(20, 19), 8.5, 8.5);
        QPainterPath middle;
        middle.addRoundedRect(QRectF(7, 15, 18, 11), 5, 5);
        QPainterPath notch;
        // At x = 16 the lobes meet at y = 11.5 (19 less 7.5); the notch reaches down to 13 and so
        // cuts 1.5 into them.
        notch.addEllipse(QPointF(16, 10.5), 2.5, 2.5);
        p.drawPath(left.united(right).united(middle).subtracted(notch));
        p.drawRoundedRect(QRectF(15.25, 4.5, 1.75, 7.5), 0.75, 0.75);
        presetLeaf(p, QPointF(21, 7), 4.5, 2.1, -28);
    }
    return image;
}

QImage presetCategoryPicture(const QString &kind)
{
    const bool medicine = kind == QLatin1String("medicine");
    QImage image = presetCanvas(300, 110);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    QLinearGradient ground(0, 0, 300, 0);
    ground.setColorAt(0, medicine ? QColor(0x21, 0x97, 0xD8) : QColor(0x4C, 0xB0, 0x4F));
    ground.setColorAt(1, medicine ? QColor(0x0D, 0x5C, 0x9E) : QColor(0x0D, 0x80, 0x78));
    p.fillRect(QRectF(0, 0, 300, 110), ground);
    p.setPen(Qt::NoPen);
    // Alpha runs from 0 to 1; the lower it is, the more of the gradient shows through.
    const auto white = [](qreal alpha) { return QColor::fromRgbF(1, 1, 1, alpha); };
    if (medicine) {
        p.setBrush(white(0.45));
        presetRing(p, QPointF(60, 55), 31, 35);
        presetCross(p, QPointF(60, 55), 23, 7.5);
        p.setBrush(white(0.35));
        presetCapsule(p, 215, 40, 75, 30, 34);
        p.setBrush(white(0.25));
        presetCapsule(p, 260, 80, 55, 22, -23);
        p.setBrush(white(0.2));
        presetCapsule(p, 165, 75, 35, 14, 63);
        presetRing(p, QPointF(150, 20), 7, 9);
        presetRing(p, QPointF(125, 95), 4, 5.5);
    } else {
        p.setBrush(white(0.45));
        presetFlake(p, QPointF(60, 55), 31, 3.2);
        p.setBrush(white(0.35));
        p.drawEllipse(QPointF(220, 60), 26, 26);
        presetLeaf(p, QPointF(235, 29), 15, 6, -34);
        p.setBrush(white(0.25));
        p.drawEllipse(QPointF(255, 35), 15, 15);
        p.setBrush(white(0.2));
        p.drawEllipse(QPointF(150, 25), 6, 6);
        p.drawEllipse(QPointF(180, 88), 9, 9);
        presetLeaf(p, QPointF(130, 88), 13, 5, 29);
    }
    return image;
}
