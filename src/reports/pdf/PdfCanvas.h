#pragma once

#include "reports/pdf/PdfToUnicode.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QFontMetricsF;
class QPainter;
class QPaintDevice;

// The drawing operations of the report pages, in page points with the origin at the bottom
// left and y growing upwards: the layouts are written in that system, and this class alone
// maps it to the painter's top-left origin.
//
// A text's position is the lower-left corner of its line box (the baseline lies the font's
// descent above it). Lines are filled rectangles. Every text is drawn in the one embedded
// face that covers Chinese, Latin and the unit symbols.
class PdfCanvas
{
public:
    static constexpr qreal kPageWidth = 595.0;
    static constexpr qreal kPageHeight = 842.0;

    // The face embedded into every report.
    static QString fontFamily();

    struct Colors
    {
        static QColor black() { return QColor::fromRgbF(0, 0, 0); }
        static QColor red() { return QColor::fromRgbF(1, 0, 0); }
        static QColor green() { return QColor::fromRgbF(0, 1, 0); }
        static QColor blue() { return QColor::fromRgbF(0, 0, 1); }
        static QColor darkGray() { return QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3); }
        static QColor lightGray() { return QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3); }
    };

    // Draws with `painter`, which paints on `device` (fonts are measured for that device).
    PdfCanvas(QPainter &painter, QPaintDevice *device);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    // One line at the point.
    void drawText(const QString &text, const QColor &color, qreal size, QPointF point);
    // One black line at (x, y).
    void drawText(const QString &text, qreal size, qreal x, qreal y);
    // Wrapped at the rectangle's width from its top edge down; lines that do not fit
    // inside the rectangle are not drawn.
    void drawTextInRect(const QString &text, const QColor &color, qreal size, const QRectF &rect);
    // Wrapped at `width` and growing upwards from point.y (at most 500 high); answers the
    // height it takes, in whole points.
    int drawTextUpwards(const QString &text, const QColor &color, qreal size, QPointF point, qreal width);
    // Black, wrapped at `width` and growing downwards from 10 points above y (at most 1000
    // high); answers the height it takes.
    qreal drawTextDownwards(const QString &text, qreal width, qreal size, qreal x, qreal y);

    // A bar from p1 to the x of p2, `width` thick upwards from p1.y.
    void drawHLine(QPointF p1, QPointF p2, qreal width, const QColor &color);
    // A bar from p1 to the y of p2 (either way), `width` thick to the right of p1.x.
    void drawVLine(QPointF p1, QPointF p2, qreal width, const QColor &color);
    // The image scaled into the rectangle.
    void drawImage(const QImage &image, const QRectF &rect);

    // The height of the text wrapped at `width`, at most `maxHeight`.
    qreal measureWrapped(const QString &text, qreal size, qreal width, qreal maxHeight);
    // The width of the text on one line.
    qreal textWidth(const QString &text, qreal size);
    // The text as it fits on one line `width` wide: whole when it fits, else with its middle
    // replaced by "…", so that its start and its end (a file's extension) still show.
    QString elidedInMiddle(const QString &text, qreal size, qreal width);

    // "%dD %dH %dM %dS" of whole days, then hours, minutes and seconds of the rest; empty
    // for a negative duration. An absent duration counts as 0.
    static QString formatDelay(std::optional<qint64> seconds);

    // Every character drawn so far, for the document's text maps.
    const PdfToUnicode::DrawnCharacters &drawnCharacters() const { return m_drawn; }

private:
    struct FontEntry;
    FontEntry &fontFor(qreal size);
    void use(FontEntry &font, const QColor &color);
    // Lays the text out at `width`, keeps the lines whose bottom lies within maxHeight,
    // and draws them (when `draw`) with their top at `top` (page points, y upwards).
    qreal wrapped(const QString &text, qreal size, qreal width, qreal maxHeight, bool draw, qreal left, qreal top,
                  const QColor &color);
    QRectF toDevice(const QRectF &pageRect) const;

    QPainter &m_painter;
    QPaintDevice *m_device;
    QHash<int, std::shared_ptr<FontEntry>> m_fonts; // by size in hundredths of a point
    const FontEntry *m_currentFont = nullptr;
    std::optional<QColor> m_currentColor;
    PdfToUnicode::DrawnCharacters m_drawn;
};
