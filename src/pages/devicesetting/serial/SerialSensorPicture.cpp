/*
 * Draws the sensor picture in code rather than loading an image. The logger's body is common to
 * both kinds; the name only decides between a cable with a probe and vents in the body, and any
 * name other than "sensor2" gets the vents.
 */
#include "pages/devicesetting/serial/SerialSensorPicture.h"

#include "toolkit/PZColorManager.h"

#include <QPainter>
#include <QPainterPath>

QPixmap serialSensorPicture(const QString &name)
{
    constexpr int kWidth = 96;
    constexpr int kHeight = 48;
    // The pixmap has 192 by 96 real pixels at ratio 2, so the drawing below works in 96 by 48
    // units.
    QPixmap picture(kWidth * 2, kHeight * 2);
    picture.setDevicePixelRatio(2.0);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = PZColorManager::sharedManager().mainTextColor();
    painter.setPen(QPen(line, 1.5));

    // The logger's body with its display.
    painter.setBrush(QColor(0xF4, 0xF4, 0xF9));
    painter.drawRoundedRect(QRectF(4, 8, 34, 32), 5, 5);
    painter.setBrush(QColor(0xC6, 0xCF, 0xD3));
    painter.drawRect(QRectF(10, 14, 22, 10));

    if (name == QLatin1StringView("sensor2")) {
        QPainterPath cable(QPointF(38, 30));
        cable.cubicTo(QPointF(54, 44), QPointF(62, 14), QPointF(74, 24));
        // Without this the open curve would be filled with the display's brush.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cable);
        painter.setBrush(line);
        painter.drawRoundedRect(QRectF(74, 21, 18, 6), 3, 3);
    } else {
        // The sensor's vents in the body.
        for (int i = 0; i < 3; ++i)
            painter.drawLine(QPointF(12 + i * 8, 30), QPointF(12 + i * 8, 35));
    }
    return picture;
}
