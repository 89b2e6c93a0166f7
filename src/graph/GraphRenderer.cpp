/*
 * Draws a GraphScene through a QPainter in layers: white ground, chips, axes, clipped series,
 * legend, and the marker on top. plotArea takes the chip strip, paddings and legend rows off the
 * bounds, and the GraphMapping made from it turns plot values into pixels for axes, series and
 * marker. Layout is worked out anew on each call, so paintCurves, paintMarker and xAt agree only
 * when given the same bounds and scene. Measuring and drawing share the same helpers, so a change
 * to a size in one must be followed in the other.
 */
#include "graph/GraphRenderer.h"

#include "graph/GraphPalette.h"
#include "graph/GraphPolylines.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The side paddings hold the value labels of the left and right axes, the bottom one the x labels.
constexpr double kPadLeft = 60.0;
constexpr double kPadRight = 60.0;
constexpr double kPadBottom = 50.0;
constexpr double kPadTop = 8.0;
constexpr double kLegendRowHeight = 18.0;
// A value on the y axis, not a pixel height; drawArea maps it.
constexpr double kAreaBase = 20.0;

bool isLegendSeries(const GraphSeries &s)
{
    return !s.identifier.contains(QStringLiteral("alarm")) && !s.identifier.contains(QStringLiteral("fault"));
}

// The pointers lead into scene.plots, so they hold only while that list is unchanged. An empty
// result means no legend, and plotArea then reserves no room for one.
QList<const GraphSeries *> legendEntries(const GraphScene &scene)
{
    QList<const GraphSeries *> entries;
    if (!scene.model || scene.model->deviceList().size() < 2)
        return entries;
    for (const GraphSeries &s : scene.plots) {
        if (isLegendSeries(s) && !s.title.isEmpty() && entries.size() < 30)
            entries.append(&s);
    }
    return entries;
}

QFont legendFont()
{
    // Built from the default font, not the painter's, so legendGrid measures exactly what
    // drawLegend draws.
    QFont font;
    font.setPixelSize(10);
    return font;
}

// The legend of several recordings: ten columns where the titles fit them, fewer (and more
// rows) where the widest title would be cut, so every title shows whole.
struct LegendGrid
{
    // Zero stands for no legend; drawLegend tests it before dividing by it.
    int columns = 0;
    int rows = 0;
};

// `width` is that of the legend box, which is the plot area's, not the whole picture's.
LegendGrid legendGrid(const GraphScene &scene, double width)
{
    const QList<const GraphSeries *> entries = legendEntries(scene);
    if (entries.isEmpty())
        return {};
    const QFontMetricsF metrics(legendFont());
    double widest = 0;
    for (const GraphSeries *entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry->title));
    // Swatch and gaps around the title in a cell.
    const double cell = widest + 22 + 4;
    // With a widest title of 100 a cell takes 126, so a width of 680 gives 5 columns, and 12
    // entries need (12 + 4) / 5 = 3 rows. The lower limit of 1 keeps the division valid where not
    // even one title fits.
    const int columns = std::clamp(int(width / cell), 1, 10);
    return {columns, int((entries.size() + columns - 1) / columns)};
}

// Takes the width of the whole picture and removes the side paddings itself.
int legendRows(const GraphScene &scene, double width)
{
    return legendGrid(scene, width - kPadLeft - kPadRight).rows;
}

// Nice steps for automatic labelling: 1, 2 or 5 times a power of ten, about `count` of them.
double niceStep(double length, int count)
{
    // Written as a negation so that NaN is caught along with zero and negative lengths, which
    // log10 can't take.
    if (!(length > 0.0))
        return 1.0;
    // A length of 130 in 8 parts gives raw 16.25 and power 10; 10 is too small, so the step is 20.
    // Rounding up keeps the number of steps at or below `count`.
    const double raw = length / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= m * power)
            return m * power;
    }
    return 10.0 * power;
}

QPen penOf(const GraphLineStyle &style)
{
    QPen pen(style.color, style.width);
    // Qt's default square cap would lengthen each dash by half a pen width at both ends and eat
    // into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (!style.dash.isEmpty())
        pen.setDashPattern(QList<qreal>(style.dash.cbegin(), style.dash.cend()));
    return pen;
}

QFont chipFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

// Where each distinct chip stands in a strip `width` wide from (0, 0): side by side from the
// left, a new row of kChipStripHeight wherever the next chip would pass the right edge, so
// no chip is left out however narrow the picture or long the names.
QList<QRectF> chipFrames(const QFontMetricsF &metrics, double width, const QList<GraphChip> &unique)
{
    QList<QRectF> frames;
    double x = 0;
    double y = 0;
    for (const GraphChip &chip : unique) {
        // Swatch, title, the gap between them and the space before the next chip: a name 60 wide
        // takes 97. In a strip of 200 two such chips share a row and the third, which would end at
        // 291, wraps.
        const double w = 18 + metrics.horizontalAdvance(chip.name) + 4 + 15;
        // The test for x > 0 lets a chip wider than the strip stay on the row it starts, instead
        // of leaving an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += GraphRenderer::kChipStripHeight;
        }
        frames.append(QRectF(x, y, w, GraphRenderer::kChipStripHeight));
        x += w;
    }
    return frames;
}

void drawChips(QPainter &p, const QRectF &strip, const QList<GraphChip> &chips)
{
    p.setFont(chipFont(p.font()));
    // The frames are matched to the chips by index, so both must come from this one list.
    const QList<GraphChip> unique = GraphRenderer::uniqueChips(chips);
    const QList<QRectF> frames = chipFrames(QFontMetricsF(p.font()), strip.width(), unique);
    for (qsizetype i = 0; i < unique.size(); ++i) {
        const GraphChip &chip = unique.at(i);
        const QRectF frame = frames.at(i).translated(strip.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(chip.color);
        p.drawRoundedRect(QRectF(frame.left(), frame.top() + 15, 18, 10), 2, 2);
        p.setPen(GraphPalette::hex(QStringLiteral("#1B1B2B")));
        // The text box is 8 taller than the frame, which puts its middle at 20, level with the
        // swatch spanning 15 to 25.
        p.drawText(QRectF(frame.left() + 22, frame.top(), frame.width() - 22, frame.height() + 8),
                   Qt::AlignVCenter | Qt::AlignLeft, chip.name);
    }
}

// Needs visible ranges of positive length, which paintCurves checks first: the x steps are divided
// by the range.
void drawAxes(QPainter &p, const GraphMapping &m, const GraphScene &scene)
{
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QPen major(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.75f), 0.2);

    // Value axes: about eight labelled steps; the right axis reads the same heights with the
    // second channel's offset.
    const double yStep = niceStep(m.y.length, 8);
    // Starts at the first multiple of the step inside the range: from 30 to 160 with a step of 20
    // the lines run from 40 to 160. The small tolerance keeps the last one when repeated adding
    // has drifted just past the end.
    for (double v = std::ceil(m.y.location / yStep) * yStep; v <= m.y.end() + yStep * 1e-9; v += yStep) {
        const double y = m.py(v);
        p.setPen(major);
        p.drawLine(QPointF(m.area.left(), y), QPointF(m.area.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(m.area.left() - kPadLeft, y - 8, kPadLeft - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   scene.axes.left.stringForObjectValue(v));
        p.drawText(QRectF(m.area.right() + 4, y - 8, kPadRight - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   scene.axes.right.stringForObjectValue(v));
    }

    // The x axis: fixed steps of the major interval on the time axis, automatic ones by
    // record number; labels that would overlap are thinned.
    double xStep = scene.axes.timeLabels ? double(std::max<qint64>(scene.axes.xMajorInterval, 1)) : niceStep(m.x.length, 8);
    const double labelWidth = scene.axes.timeLabels ? metrics.horizontalAdvance(QStringLiteral("0000-00-00 ")) + 8 : 40;
    // Doubling keeps the labels on multiples of the original step: at 600 pixels for 3600 units, a
    // step of 300 takes 50 pixels, so labels 75 wide move it to 600. The second condition ends the
    // loop when the area is too narrow for any label.
    while (m.area.width() * xStep / m.x.length < labelWidth && xStep < m.x.length * 1e6)
        xStep *= 2;
    const double first = std::ceil(m.x.location / xStep) * xStep;
    for (double v = first; v <= m.x.end() + xStep * 1e-9; v += xStep) {
        const double x = m.px(v);
        p.setPen(Qt::black);
        QString label;
        // Time text needs the model; without one even a time axis shows rounded numbers.
        if (scene.axes.timeLabels && scene.model)
            label = timeAxisLabel(*scene.model, scene.axes, v).replace(QStringLiteral(" \n "), QStringLiteral("\n"));
        else
            label = QString::number(std::llround(v));
        p.drawText(QRectF(x - labelWidth, m.area.bottom() + 4, 2 * labelWidth, kPadBottom - 6),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

// The gradient between a channel's curve and its base value: under each run, or, given the
// column spans of a dense curve, under each column.
void drawArea(QPainter &p, const GraphMapping &m, const QList<QPolygonF> &runs,
              const QList<GraphPolylines::ColumnSpan> *spans)
{
    // Spans the whole plot area rather than one curve, so the tint depends on the height alone.
    QLinearGradient gradient(0, m.area.top(), 0, m.area.bottom());
    QColor top = GraphPalette::hex(QStringLiteral("#5B82E6"));
    top.setAlphaF(0.15f);
    QColor bottom = top;
    bottom.setAlphaF(0.0f);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    // When the base value is out of view, the fill ends at the edge of the plot area.
    const double base = std::clamp(m.py(kAreaBase), m.area.top(), m.area.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    if (spans) {
        QList<QRectF> areas;
        areas.reserve(spans->size());
        for (const GraphPolylines::ColumnSpan &span : *spans) {
            // Covers both the span and the way to the base, on whichever side the curve lies: with
            // the base at 200, a span from 40 to 60 fills 40 to 200, and one from 220 to 240 fills
            // 200 to 240.
            const double from = std::min(span.top, base);
            areas.append(QRectF(span.column, from, 1.0, std::max(span.bottom, base) - from));
        }
        p.drawRects(areas);
        return;
    }
    for (const QPolygonF &run : runs) {
        // Closes a copy of the run along the base, from below its last point back to below its
        // first; a run must therefore hold at least one point.
        QPolygonF area = run;
        area.append(QPointF(run.last().x(), base));
        area.append(QPointF(run.first().x(), base));
        p.drawPolygon(area);
    }
}

// Bars, fault series and ordinary lines take separate paths. Expects the clip and the antialiasing
// that paintCurves has set.
void drawSeries(QPainter &p, const GraphMapping &m, const GraphSeries &s)
{
    if (s.kind == GraphSeries::Kind::Bars) {
        p.setPen(penOf(s.style));
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        // The label boxes placed so far in this series, for the overlap test.
        QList<QRectF> labelled;
        for (size_t i = 0; i < s.x.size(); ++i) {
            // Skipping by index keeps the later bars matched to their own labels.
            if (GraphSeries::isNone(s.x[i]) || GraphSeries::isNone(s.high[i]) || GraphSeries::isNone(s.low[i]))
                continue;
            const double x = m.px(s.x[i]);
            const double top = std::min(m.py(s.high[i]), m.py(s.low[i]));
            const double bottom = std::max(m.py(s.high[i]), m.py(s.low[i]));
            // At least one pixel high, so a bar whose high equals its low still shows.
            p.fillRect(QRectF(x - 0.5, top, 1.0, std::max(1.0, bottom - top)), Qt::blue);
            if (i < size_t(s.labels.size())) {
                // Above the bar, but kept inside the plot area, so a mark near an edge or at
                // the top keeps its whole label.
                const QString &label = s.labels.at(qsizetype(i));
                const double width =
                    QFontMetricsF(font).boundingRect(QRectF(0, 0, 400, 30), Qt::AlignHCenter | Qt::AlignBottom, label).width() + 2;
                // The inner max keeps the upper limit from falling below the lower one, which
                // std::clamp does not allow, when a label is wider than the plot. In an area from
                // 60 to 740, a label 50 wide at x 735 starts at 690 instead of 710.
                const double left = std::clamp(x - width / 2, m.area.left(), std::max(m.area.left(), m.area.right() - width));
                QRectF box(left, std::max(top - 10 - 30, m.area.top()), width, 30);
                // Marks close together in a narrow graph: a label steps below the ones it
                // would cover.
                for (bool moved = true; moved;) {
                    // A step down may land on a label already passed, so the scan repeats until a
                    // full pass moves nothing. It ends because each move goes further down past
                    // one of a fixed set of boxes.
                    moved = false;
                    for (const QRectF &other : std::as_const(labelled)) {
                        if (box.intersects(other)) {
                            box.moveTop(other.bottom() + 1);
                            moved = true;
                        }
                    }
                }
                labelled.append(box);
                p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, label);
            }
        }
        return;
    }
    if (s.identifier.contains(QStringLiteral("fault"))) {
        p.setBrush(Qt::NoBrush);
        p.setPen(penOf(s.style));
        p.drawPath(GraphPolylines::segments(s, m));
        return;
    }
    const QList<QPolygonF> runs = GraphPolylines::runs(s, m);
    // A curve denser than its pixels is all vertical spans: smoothing would show nothing.
    // The area under lines going up and down in every column costs more than the rest of
    // the drawing (and fills as stripes that shift with each pan), and so does stroking
    // them with a pen wider than a pixel: those are filled column by column instead. A
    // one-pixel pen keeps its stroke, which is fast and draws a shallow slope one pixel high.
    const bool dense = double(GraphPolylines::pointsInView(runs, m)) > m.area.width();
    // Dashed curves are left out because column rectangles can't show the pattern. In an area 680
    // wide, 5000 points with a solid pen of 1.5 go by columns, while a pen of 1 stays a polyline.
    const bool strokeByColumns = dense && s.style.dash.isEmpty() && s.style.width > 1.0;
    const QList<GraphPolylines::ColumnSpan> spans = dense && (s.style.fillBelow || strokeByColumns)
                                                        ? GraphPolylines::columnSpans(runs, m)
                                                        : QList<GraphPolylines::ColumnSpan>();
    // Filled before the stroke so the curve lies on top. The spans are always ready here for a
    // dense curve, since fillBelow is one of the reasons they are computed.
    if (s.style.fillBelow)
        drawArea(p, m, runs, dense ? &spans : nullptr);
    p.setRenderHint(QPainter::Antialiasing, !dense);
    if (strokeByColumns) {
        const double w = s.style.width;
        QList<QRectF> strokes;
        strokes.reserve(spans.size());
        // Widens the span by half the pen on each side, as a stroke would: column 100 from 40 to
        // 60 with a width of 2 becomes x 99.5, top 39, 2 wide and 22 high.
        for (const GraphPolylines::ColumnSpan &span : spans)
            strokes.append(QRectF(span.column + 0.5 - w / 2.0, span.top - w / 2.0, w, span.bottom - span.top + w));
        p.setPen(Qt::NoPen);
        p.setBrush(s.style.color);
        p.drawRects(strokes);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(penOf(s.style));
        for (const QPolygonF &run : runs) {
            // A polyline needs two points, so a lone sample between gaps would vanish without
            // this.
            if (run.size() == 1)
                p.drawPoint(run.first());
            else
                p.drawPolyline(run);
        }
    }
    // The next series and the legend count on antialiasing being on.
    p.setRenderHint(QPainter::Antialiasing, true);
}

void drawLegend(QPainter &p, const QRectF &box, const GraphScene &scene)
{
    const QList<const GraphSeries *> entries = legendEntries(scene);
    // The box is as wide as the plot area, so this gives the same grid whose rows set the box
    // height in paintCurves.
    const LegendGrid grid = legendGrid(scene, box.width());
    if (grid.columns == 0)
        return;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 5, 5);
    const QFont font = legendFont();
    p.setFont(font);
    const double cell = box.width() / double(grid.columns);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries fill row by row: with 5 columns, entry 7 stands in column 2 of row 1, both
        // counted from 0.
        const double x = box.left() + double(i % grid.columns) * cell + 4;
        const double y = box.top() + double(i / grid.columns) * kLegendRowHeight + 3;
        p.setPen(penOf(entries[i]->style));
        p.drawLine(QPointF(x, y + 7), QPointF(x + 14, y + 7));
        p.setPen(Qt::black);
        // Shortens a title only where the grid is down to a single column that is still too
        // narrow.
        p.drawText(QRectF(x + 18, y, cell - 22, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(entries[i]->title, Qt::ElideRight, cell - 22));
    }
}

void drawMarker(QPainter &p, const GraphMapping &m, const GraphMarkerHit &hit)
{
    const double x = m.px(hit.x);
    p.setPen(QPen(Qt::blue, 1));
    p.drawLine(QPointF(x, m.area.top()), QPointF(x, m.area.bottom()));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    const QColor accent = GraphPalette::hex(QStringLiteral("#5B82E6"));
    // Only the size of this rectangle is used; the box adds 2 pixels on each side, which the text
    // takes off again.
    const QRectF text = QFontMetricsF(font).boundingRect(QRectF(0, 0, 400, 200), Qt::AlignLeft, hit.text);
    QRectF box(x + 4, m.area.center().y() - text.height() / 2 - 2, text.width() + 4, text.height() + 4);
    // Flips to the left of the line: with the plot ending at 740, a text 60 wide at x 700 would
    // reach 768, so its box ends at 696 instead.
    if (box.right() > m.area.right())
        box.moveRight(x - 4);
    QColor fill = accent;
    fill.setAlphaF(0.1f);
    p.setPen(QPen(accent, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(accent);
    p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, hit.text);
}

} // namespace

// `model` must not be null. It is moved into the scene last, because the series and axes are read
// through it first and the fit needs the finished series.
GraphScene GraphScene::fromModel(std::shared_ptr<const GraphModel> model)
{
    GraphScene scene;
    scene.plots = model->getPlotLine(&scene.chips);
    scene.axes = getAxis(*model);
    scene.space.fit(scene.plots);
    scene.model = std::move(model);
    return scene;
}

GraphScene GraphScene::fromModel(const GraphModel &model)
{
    // The copy belongs to the scene, so later changes to the caller's model don't reach it.
    return fromModel(std::make_shared<const GraphModel>(model));
}

std::pair<int, int> GraphRenderer::legendColumnsAndRows(const GraphScene &scene, double width)
{
    const LegendGrid grid = legendGrid(scene, width - kPadLeft - kPadRight);
    return {grid.columns, grid.rows};
}

QList<GraphChip> GraphRenderer::uniqueChips(const QList<GraphChip> &chips)
{
    // Keeps the order of first appearance; only names are compared, so a repeated name in another
    // colour is dropped.
    QList<GraphChip> unique;
    for (const GraphChip &chip : chips) {
        const bool seen = std::any_of(unique.cbegin(), unique.cend(),
                                      [&](const GraphChip &c) { return c.name == chip.name; });
        if (!seen)
            unique.append(chip);
    }
    return unique;
}

double GraphRenderer::chipStripHeight(double width, const QList<GraphChip> &chips)
{
    if (chips.isEmpty())
        return 0.0;
    const QList<QRectF> frames = chipFrames(QFontMetricsF(chipFont(QFont())), width, uniqueChips(chips));
    // Frames are laid out top to bottom, so the last one ends the lowest row.
    return frames.isEmpty() ? 0.0 : frames.last().bottom();
}

// For 800 by 600 with one chip row and two legend rows, the top is 32 + 8 = 40 and the bottom 600
// - 50 - 46 = 504, between 60 and 740 across. Small bounds can leave no area at all, so callers
// check its size.
QRectF GraphRenderer::plotArea(const QRectF &bounds, const GraphScene &scene)
{
    const double top = bounds.top() + chipStripHeight(bounds.width(), scene.chips) + kPadTop;
    const int rows = legendRows(scene, bounds.width());
    const double legend = rows * kLegendRowHeight + (rows ? 10.0 : 0.0);
    return QRectF(QPointF(bounds.left() + kPadLeft, top),
                  QPointF(bounds.right() - kPadRight, bounds.bottom() - kPadBottom - legend));
}

double GraphRenderer::xAt(const QRectF &bounds, const GraphScene &scene, double pixelX)
{
    const QRectF area = plotArea(bounds, scene);
    if (area.width() <= 0)
        return GraphSeries::none();
    // Not limited to the visible range: a pixel outside the area gives an x beyond it. In an area
    // from 60 to 740 showing 100 to 300, pixel 400 gives 200.
    return scene.space.x.location + (pixelX - area.left()) / area.width() * scene.space.x.length;
}

void GraphRenderer::paint(QPainter &painter, const QRectF &bounds, const GraphScene &scene)
{
    paintCurves(painter, bounds, scene);
    paintMarker(painter, bounds, scene);
}

void GraphRenderer::paintCurves(QPainter &painter, const QRectF &bounds, const GraphScene &scene)
{
    // The helpers change font, pen and brush freely; this pair returns the painter as the caller
    // left it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(bounds, Qt::white);
    if (!scene.chips.isEmpty())
        drawChips(painter, QRectF(bounds.left(), bounds.top(), bounds.width(), chipStripHeight(bounds.width(), scene.chips)),
                  scene.chips);
    const GraphMapping m{plotArea(bounds, scene), scene.space.x, scene.space.y};
    // The ground and the chips are already drawn and stay. The negated tests also stop NaN ranges.
    if (m.area.width() <= 1 || m.area.height() <= 1 || !(m.x.length > 0) || !(m.y.length > 0)) {
        painter.restore();
        return;
    }
    drawAxes(painter, m, scene);
    // An inner save, so the clip is gone before the legend, which lies below the plot area. Its
    // extra pixel keeps lines on the very edge from being cut.
    painter.save();
    painter.setClipRect(m.area.adjusted(-1, -1, 1, 1));
    for (const GraphSeries &s : scene.plots)
        drawSeries(painter, m, s);
    painter.restore();
    if (const int rows = legendRows(scene, bounds.width())) {
        // Sits inside the room plotArea reserved, with 2 pixels left below it.
        const QRectF box(m.area.left(), bounds.bottom() - rows * kLegendRowHeight - 6, m.area.width(),
                         rows * kLegendRowHeight + 4);
        drawLegend(painter, box, scene);
    }
    painter.restore();
}

void GraphRenderer::paintMarker(QPainter &painter, const QRectF &bounds, const GraphScene &scene)
{
    if (!scene.marker)
        return;
    const GraphMapping m{plotArea(bounds, scene), scene.space.x, scene.space.y};
    // The same limits as in paintCurves, so no marker appears where no curves were drawn.
    if (m.area.width() <= 1 || m.area.height() <= 1 || !(m.x.length > 0) || !(m.y.length > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawMarker(painter, m, *scene.marker);
    painter.restore();
}
