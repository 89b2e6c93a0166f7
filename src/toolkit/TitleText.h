#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// How the custom controls show their one-line titles: translated at display time, line
// feeds removed, measured with the look's font and drawn from the top left of a rectangle
// that is cut to fit, ending in an ellipsis when the text is wider.
namespace TitleText {

// The source text translated for the interface language, every "\n" removed.
QString displayTitle(const QString &source);

// Width and line height of the text in the font.
QSizeF measure(const QString &text, const QFont &font);

// Draws text into rect (one line from its top left), eliding the end when it is wider.
void draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color);

// A caption where a narrow column must not cut it (table headers): the text whole on one
// line when it fits `width`, else on two lines, broken before an opening parenthesis
// ("Temperature" / "(℃)") or after a blank, at the break that leaves the wider line
// narrowest; without such a break it stays one line (and is elided when drawn).
QStringList twoLines(const QString &text, const QFont &font, double width);
// The least width at which twoLines shows the text whole.
double twoLineWidth(const QString &text, const QFont &font);

// Where a title of the given size stands when it is centred across bounds with 5 points
// kept free on either side and lifted `lift` points above the vertical centre; the width
// is cut to bounds width - 10 when the title does not fit.
QRectF centredTitleRect(const QRectF &bounds, QSizeF titleSize, double lift);

} // namespace TitleText
