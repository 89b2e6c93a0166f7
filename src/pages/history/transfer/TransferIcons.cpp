/*
 * Turns an icon name into a kind and paints that kind's shape into a new transparent pixmap. The
 * helpers draw on a grid of 16 x 16 units, and pixmap() sets the scale once for all of them, so a
 * shape never deals with the requested size. They expect a fresh painter and set the pen, and the
 * brush where they fill, themselves. Nothing is cached: each call paints again.
 */
#include "pages/history/transfer/TransferIcons.h"

#include "toolkit/ColorConvert.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kTransferBlue = colorWithStringForMac(QStringLiteral("2F7CF6"));
const QColor kTransferGrey = colorWithStringForMac(QStringLiteral("9A9CA6"));
const QColor kTransferGreen = colorWithStringForMac(QStringLiteral("2EAD5B"));
const QColor kTransferRed = colorWithStringForMac(QStringLiteral("E5484D"));
const QColor kTransferOrange = colorWithStringForMac(QStringLiteral("EC6C00"));

// An arrow through the middle of a 16-unit square, pointing up or down, over a base line.
void drawTransferArrow(QPainter &p, bool up)
{
    p.setPen(QPen(kTransferBlue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Y grows downwards, so the upward arrow has its tip at 2.5 and its wing ends at 6.5, the
    // downward one 11.5 and 7.5: the wings always reach 4 units back from the tip. Both tips stay
    // clear of the base line at 14.
    const qreal tip = up ? 2.5 : 11.5;
    const qreal tail = up ? 11.5 : 2.5;
    const qreal wing = up ? 6.5 : 7.5;
    p.drawLine(QPointF(8, tail), QPointF(8, tip));
    p.drawLine(QPointF(4, wing), QPointF(8, tip));
    p.drawLine(QPointF(12, wing), QPointF(8, tip));
    p.drawLine(QPointF(3, 14), QPointF(13, 14));
}

void drawTransferClock(QPainter &p)
{
    p.setPen(QPen(kTransferGrey, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The circle stays an outline because a new painter has no brush.
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    p.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
}

void drawTransferBadge(QPainter &p, const QColor &fill, bool check)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        QPainterPath mark;
        mark.moveTo(4.5, 8.2);
        mark.lineTo(7, 10.6);
        mark.lineTo(11.5, 5.6);
        // The disc's brush is still set, and drawPath would also fill the area the open tick
        // encloses.
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    } else {
        p.drawLine(QPointF(8, 4.2), QPointF(8, 9));
        // The round cap turns this single point into the dot of the exclamation mark, as wide as
        // the pen.
        p.drawPoint(QPointF(8, 11.8));
    }
}

void drawTransferFolder(QPainter &p, bool download)
{
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6, 3.5);
    folder.lineTo(7.5, 5);
    folder.lineTo(14.5, 5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.setPen(QPen(kTransferOrange.darker(115), 1.0));
    p.setBrush(kTransferOrange);
    p.drawPath(folder);
    // The arrow is painted after the folder, which would otherwise cover it.
    if (download) {
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 11.5));
        p.drawLine(QPointF(5.8, 9.5), QPointF(8, 11.5));
        p.drawLine(QPointF(10.2, 9.5), QPointF(8, 11.5));
    }
}

} // namespace

namespace TransferIcons {

QPixmap pixmap(const QString &name, int size, qreal devicePixelRatio)
{
    enum class Kind { Up, Down, Waiting, Error, Complete, Folder, FolderDownload };
    // Settled before anything is painted: an unknown name returns early, so the switch below
    // always has a value.
    Kind kind;
    if (name == QLatin1String("clound_uploading"))
        kind = Kind::Up;
    else if (name == QLatin1String("clound_downloading"))
        kind = Kind::Down;
    else if (name == QLatin1String("clound_waiting"))
        kind = Kind::Waiting;
    else if (name == QLatin1String("clound_error"))
        kind = Kind::Error;
    else if (name == QLatin1String("complete"))
        kind = Kind::Complete;
    else if (name == QLatin1String("folder_ui"))
        kind = Kind::Folder;
    else if (name == QLatin1String("download_ui"))
        kind = Kind::FolderDownload;
    else
        return QPixmap();

    // The size is in device pixels: 18 at a ratio of 2 gives 36 x 36. With the ratio set on the
    // pixmap the painter still counts 18 x 18, and the scale of 18 / 16 = 1.125 maps the grid onto
    // it.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it has to be cleared before a shape that leaves gaps
    // is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    switch (kind) {
    case Kind::Up: drawTransferArrow(p, true); break;
    case Kind::Down: drawTransferArrow(p, false); break;
    case Kind::Waiting: drawTransferClock(p); break;
    case Kind::Error: drawTransferBadge(p, kTransferRed, false); break;
    case Kind::Complete: drawTransferBadge(p, kTransferGreen, true); break;
    case Kind::Folder: drawTransferFolder(p, false); break;
    case Kind::FolderDownload: drawTransferFolder(p, true); break;
    }
    return image;
}

} // namespace TransferIcons
