#include "toolkit/TitleText.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QFontMetricsF>
#include <QPainter>

namespace TitleText {

QString displayTitle(const QString &source)
{
    QString text = localizedString(source);
    text.remove(u'\n');
    return text;
}

QSizeF measure(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.horizontalAdvance(text) > rect.width() + 0.01
                              ? metrics.elidedText(text, Qt::ElideRight, rect.width())
                              : text;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, shown);
    painter.restore();
}

QRectF centredTitleRect(const QRectF &bounds, QSizeF titleSize, double lift)
{
    double width = titleSize.width();
    if (bounds.width() < width + 10)
        width = bounds.width() - 10;
    return {bounds.x() + (bounds.width() - width) / 2, (bounds.height() - titleSize.height()) / 2 - lift, width,
            titleSize.height()};
}

} // namespace TitleText
