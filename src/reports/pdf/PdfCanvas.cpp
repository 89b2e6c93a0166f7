/*
 * Draws text, bars and images through a QPainter from positions given in page points. Text methods
 * take their font from a cache by size and touch the painter's font and pen only when they differ
 * from those set last; so nothing else may change these on the painter while the canvas is in use.
 * Characters are recorded as they are drawn, which is what drawnCharacters() hands out. Wrapped
 * text is measured and drawn by the same method, so both break lines alike.
 */
#include "reports/pdf/PdfCanvas.h"

#include "reports/common/ReportValues.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

struct PdfCanvas::FontEntry
{
    QFont font;
    QFontMetricsF metrics;
    qreal descent;
};

QString PdfCanvas::fontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

namespace {

QFont reportFace(qreal size)
{
    QFont font(PdfCanvas::fontFamily());
    font.setPointSizeF(size);
    // Shaping substitutes glyphs (digits after Latin letters, among others) that the
    // PDF's text map cannot name, so such texts would not read back. The report's
    // scripts need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

// The painter and the device are kept, not owned, and must outlive the canvas.
PdfCanvas::PdfCanvas(QPainter &painter, QPaintDevice *device)
    : m_painter(painter)
    , m_device(device)
    , m_drawn(reportFace(12))
{
}

PdfCanvas::~PdfCanvas() = default;

PdfCanvas::FontEntry &PdfCanvas::fontFor(qreal size)
{
    // A whole number makes a dependable key where a floating-point size would not: 10.5 becomes
    // 1050, and 10.499999 finds the same entry.
    const int key = qRound(size * 100);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFont font = reportFace(size);
        QFontMetricsF metrics(font, m_device);
        const qreal descent = metrics.descent();
        // The shared pointer keeps an entry at its address when the hash grows; use() tells fonts
        // apart by that address.
        it = m_fonts.insert(key, std::make_shared<FontEntry>(FontEntry{font, metrics, descent}));
    }
    return **it;
}

void PdfCanvas::use(FontEntry &font, const QColor &color)
{
    if (m_currentFont != &font) {
        m_painter.setFont(font.font);
        m_currentFont = &font;
    }
    if (m_currentColor != color) {
        m_painter.setPen(color);
        m_currentColor = color;
    }
}

QRectF PdfCanvas::toDevice(const QRectF &pageRect) const
{
    const QRectF r = pageRect.normalized();
    // The rectangle's upper edge becomes its y: one at y 100, 20 high, has its top at 120 and
    // lands at 842 - 120 = 722. Normalizing first lets a bar be given with a negative width or
    // height.
    return QRectF(r.x(), kPageHeight - (r.y() + r.height()), r.width(), r.height());
}

void PdfCanvas::drawText(const QString &text, const QColor &color, qreal size, QPointF point)
{
    if (text.isEmpty())
        return;
    FontEntry &font = fontFor(size);
    use(font, color);
    m_drawn.add(text);
    // QPainter places text by its baseline: with y 100 and a descent of 3 that is 842 - 103 = 739.
    m_painter.drawText(QPointF(point.x(), kPageHeight - (point.y() + font.descent)), text);
}

void PdfCanvas::drawText(const QString &text, qreal size, qreal x, qreal y)
{
    drawText(text, Colors::black(), size, QPointF(x, y));
}

// Lines are laid out downwards from 0 and moved to their place on the page only when drawn. The
// answer is the height of the kept lines, drawn or not; empty text or a width of 0 or less takes
// none.
qreal PdfCanvas::wrapped(const QString &text, qreal size, qreal width, qreal maxHeight, bool draw, qreal left,
                         qreal top, const QColor &color)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    FontEntry &font = fontFor(size);
    QTextLayout layout(text, font.font, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    int kept = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        // The line that does not fit already belongs to the layout, hence the separate count in
        // `kept`. The margin of 0.01 absorbs rounding: three lines of 14 still fit into 41.995,
        // but not into 41.98.
        if (height + line.height() > maxHeight + 0.01)
            break;
        height += line.height();
        ++kept;
    }
    layout.endLayout();
    if (draw && kept > 0) {
        use(font, color);
        const QPointF origin(left, kPageHeight - top);
        for (int i = 0; i < kept; ++i) {
            const QTextLine line = layout.lineAt(i);
            // Only lines that are drawn are recorded; text cut off by maxHeight does not count as
            // drawn.
            m_drawn.add(QStringView(text).mid(line.textStart(), line.textLength()));
            line.draw(&m_painter, origin);
        }
    }
    return height;
}

void PdfCanvas::drawTextInRect(const QString &text, const QColor &color, qreal size, const QRectF &rect)
{
    const QRectF r = rect.normalized();
    wrapped(text, size, r.width(), r.height(), true, r.x(), r.y() + r.height(), color);
}

int PdfCanvas::drawTextUpwards(const QString &text, const QColor &color, qreal size, QPointF point, qreal width)
{
    // The text is to end at point.y, so its height must be known before its top can be: three
    // lines of 14 at y 100 measure 42 and start at 142. The answer drops the fraction, 43.5
    // becoming 43.
    const qreal height = measureWrapped(text, size, width, 500);
    wrapped(text, size, width, height, true, point.x(), point.y() + height, color);
    return int(height);
}

qreal PdfCanvas::drawTextDownwards(const QString &text, qreal width, qreal size, qreal x, qreal y)
{
    // The limit of 1000 is more than the page's height, so it does not keep the text on the page;
    // the caller has to.
    return wrapped(text, size, width, 1000, true, x, y + 10, Colors::black());
}

qreal PdfCanvas::measureWrapped(const QString &text, qreal size, qreal width, qreal maxHeight)
{
    return wrapped(text, size, width, maxHeight, false, 0, 0, Colors::black());
}

qreal PdfCanvas::textWidth(const QString &text, qreal size)
{
    return fontFor(size).metrics.horizontalAdvance(text);
}

QString PdfCanvas::elidedInMiddle(const QString &text, qreal size, qreal width)
{
    // A negative width, as when other parts have used up the space, counts as 0.
    return fontFor(size).metrics.elidedText(text, Qt::ElideMiddle, std::max<qreal>(width, 0));
}

void PdfCanvas::drawHLine(QPointF p1, QPointF p2, qreal width, const QColor &color)
{
    // The y of p2 is ignored. Filling takes the colour as an argument and so leaves the pen that
    // use() remembers untouched.
    m_painter.fillRect(toDevice(QRectF(p1.x(), p1.y(), p2.x() - p1.x(), width)), color);
}

void PdfCanvas::drawVLine(QPointF p1, QPointF p2, qreal width, const QColor &color)
{
    // With p2 below p1 the height is negative, which toDevice() turns into the same bar.
    m_painter.fillRect(toDevice(QRectF(p1.x(), p1.y(), width, p2.y() - p1.y())), color);
}

void PdfCanvas::drawImage(const QImage &image, const QRectF &rect)
{
    // A picture that could not be loaded leaves its place blank and does not stop the page.
    if (image.isNull())
        return;
    m_painter.drawImage(toDevice(rect), image);
}

QString PdfCanvas::formatDelay(std::optional<qint64> seconds)
{
    const qint64 t = seconds.value_or(0);
    if (t < 0)
        return {};
    return ReportValues::daysDuration(t);
}
