/*
 * Prepares, measures, breaks and draws the titles of custom controls. Each function works from its
 * arguments alone and measures with the font it is given, so a caller must pass the same font for
 * measuring and for drawing. The two caption functions share their break points, which keeps the
 * width one reports in step with the lines the other returns.
 */
#include "toolkit/TitleText.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace TitleText {

// Line feeds go after the translation, so those in a translated text are caught too. Nothing takes
// their place: "A\nB" becomes "AB".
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
    // The 0.01 of slack keeps rounding from eliding a text whose rectangle was made from its own
    // measured width. twoLines allows the same slack, so a line it accepts as fitting is not cut
    // here.
    const QString shown = metrics.horizontalAdvance(text) > rect.width() + 0.01
                              ? metrics.elidedText(text, Qt::ElideRight, rect.width())
                              : text;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, shown);
    painter.restore();
}

namespace {

// Where a caption may be broken: before "(" or "（", after a blank.
QList<qsizetype> breakPoints(const QString &text)
{
    QList<qsizetype> points;
    // Starting at 1 keeps at(i - 1) in range and offers no break before a leading parenthesis.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == u'(' || text.at(i) == QChar(0xFF08) || text.at(i - 1) == u' ')
            points.append(i);
    }
    return points;
}

std::pair<QString, QString> splitAt(const QString &text, qsizetype at)
{
    return {text.left(at).trimmed(), text.mid(at).trimmed()};
}

} // namespace

QStringList twoLines(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width + 0.01)
        return {text};
    std::optional<std::pair<QString, QString>> best;
    double bestWidth = 0;
    for (const qsizetype at : breakPoints(text)) {
        const auto lines = splitAt(text, at);
        const double wider = std::max(metrics.horizontalAdvance(lines.first), metrics.horizontalAdvance(lines.second));
        // With breaks giving lines of 30/70 and 55/45, the wider lines are 70 and 55, so the
        // second wins. On a tie the earlier break stays. The winner is returned even if its lines
        // are wider than `width`.
        if (!best || wider < bestWidth) {
            best = lines;
            bestWidth = wider;
        }
    }
    if (!best)
        return {text};
    return {best->first, best->second};
}

// Takes the smaller of the whole text's width and the best break's wider line: 100 whole, with
// breaks at 70 and 55, gives 55.
double twoLineWidth(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    double least = metrics.horizontalAdvance(text);
    for (const qsizetype at : breakPoints(text)) {
        const auto lines = splitAt(text, at);
        least = std::min(least,
                         std::max(metrics.horizontalAdvance(lines.first), metrics.horizontalAdvance(lines.second)));
    }
    return least;
}

QRectF centredTitleRect(const QRectF &bounds, QSizeF titleSize, double lift)
{
    double width = titleSize.width();
    // In bounds 100 wide a title of 95 is cut to 90 and starts 5 in. Bounds narrower than 10 give
    // a negative width, for which draw() paints nothing.
    if (bounds.width() < width + 10)
        width = bounds.width() - 10;
    return {bounds.x() + (bounds.width() - width) / 2, (bounds.height() - titleSize.height()) / 2 - lift, width,
            titleSize.height()};
}

} // namespace TitleText
