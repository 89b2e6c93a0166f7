#include "graph/GraphPolylines.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// How far outside the area, in pixels, a stroke can still reach into it: the one-pixel clip
// margin, the widest pen and a pixel to spare.
constexpr double kReach = 4.0;

// Collects what each pixel column needs (first, lowest, highest, last) and appends it to
// `out`, the two extremes in the order they were recorded.
class ColumnReducer
{
public:
    explicit ColumnReducer(QPolygonF &out) : m_out(out) {}

    // One point more, in the series' order.
    void add(double x, double y)
    {
        const double column = std::floor(x);
        if (!m_open || column != m_column) {
            flush();
            m_open = true;
            m_column = column;
            m_first = m_last = m_min = m_max = {x, y};
            return;
        }
        m_last = {x, y};
        // Pixel y grows downwards: m_min is the highest value, m_max the lowest.
        if (y < m_min.y())
            m_min = {x, y};
        if (y > m_max.y())
            m_max = {x, y};
    }

    // A whole column at once, as read from a summary.
    void addColumn(const QPointF &first, const QPointF &min, const QPointF &max, const QPointF &last)
    {
        flush();
        m_first = first;
        m_min = min;
        m_max = max;
        m_last = last;
        m_open = true;
        flush();
    }

    void flush()
    {
        if (!m_open)
            return;
        m_open = false;
        append(m_first);
        if (m_min.x() <= m_max.x()) {
            append(m_min);
            append(m_max);
        } else {
            append(m_max);
            append(m_min);
        }
        append(m_last);
    }

private:
    void append(const QPointF &p)
    {
        if (m_out.isEmpty() || m_out.last() != p)
            m_out.append(p);
    }

    QPolygonF &m_out;
    bool m_open = false;
    double m_column = 0.0;
    QPointF m_first, m_last, m_min, m_max;
};

// Collects runs: a run ends where the series breaks.
class RunBuilder
{
public:
    void add(double x, double y) { m_reducer.add(x, y); }
    void addColumn(const QPointF &first, const QPointF &min, const QPointF &max, const QPointF &last)
    {
        m_reducer.addColumn(first, min, max, last);
    }
    void close()
    {
        m_reducer.flush();
        if (!m_current.isEmpty())
            m_runs.append(m_current);
        m_current = QPolygonF();
    }
    QList<QPolygonF> take()
    {
        close();
        return std::move(m_runs);
    }

private:
    QList<QPolygonF> m_runs;
    QPolygonF m_current;
    ColumnReducer m_reducer{m_current};
};

bool valid(const GraphSeries &s, std::size_t i)
{
    return !GraphSeries::isNone(s.x[i]) && !GraphSeries::isNone(s.y[i]);
}

QList<QPolygonF> runsPointByPoint(const GraphSeries &s, const GraphMapping &m)
{
    RunBuilder runs;
    const std::size_t n = std::min(s.x.size(), s.y.size());
    bool gap = false;
    bool havePoint = false;
    double lastX = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid(s, i)) {
            gap = true;
            continue;
        }
        const double px = m.px(s.x[i]);
        if (gap && havePoint && std::fabs(px - lastX) >= 1.0)
            runs.close();
        gap = false;
        havePoint = true;
        lastX = px;
        runs.add(px, m.py(s.y[i]));
    }
    return runs.take();
}

QPainterPath segmentsPointByPoint(const GraphSeries &s, const GraphMapping &m)
{
    QPainterPath path;
    const std::size_t n = std::min(s.x.size(), s.y.size());
    bool haveStart = false;
    QPointF start;
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid(s, i)) {
            haveStart = false;
            continue;
        }
        const QPointF p(m.px(s.x[i]), m.py(s.y[i]));
        if (haveStart && std::fabs(p.x() - start.x()) >= 1.0) {
            path.moveTo(start);
            path.lineTo(p);
        }
        start = p;
        haveStart = true;
    }
    return path;
}

// The drawable points of a summarised series by pixel column. Columns never decrease with
// the point's index, as x does not.
class ColumnIndex
{
public:
    ColumnIndex(const GraphEnvelope &e, const GraphMapping &m) : m_e(e), m_m(m) {}

    QPointF point(std::size_t k) const { return {m_m.px(m_e.x(k)), m_m.py(m_e.y(k))}; }
    double column(std::size_t k) const { return std::floor(m_m.px(m_e.x(k))); }

    // The first point in [from, to) whose column is after `c`, or `to`. Searches outwards
    // from `from` first, so walking a column costs the logarithm of its points.
    std::size_t firstAfter(std::size_t from, std::size_t to, double c) const
    {
        std::size_t lo = from;
        std::size_t hi = from;
        std::size_t step = 1;
        while (hi < to && !(column(hi) > c)) {
            lo = hi + 1;
            hi = (to - from > step) ? from + step : to;
            step *= 2;
        }
        hi = std::min(hi, to);
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (column(mid) > c)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // The points whose strokes can reach into view: the columns in view and the nearest
    // column with points on either side, whose joining lines cross the edges.
    std::pair<std::size_t, std::size_t> inView() const
    {
        const std::size_t n = m_e.size();
        std::size_t from = firstAfter(0, n, m_m.firstColumn() - 1.0);
        std::size_t to = firstAfter(from, n, m_m.lastColumn());
        if (from > 0)
            from = firstAfter(0, from, column(from - 1) - 1.0);
        if (to < n)
            to = firstAfter(to, n, column(to));
        return {from, to};
    }

private:
    const GraphEnvelope &m_e;
    const GraphMapping &m_m;
};

QList<QPolygonF> runsFromSummary(const GraphEnvelope &e, const GraphMapping &m)
{
    RunBuilder runs;
    const ColumnIndex index(e, m);
    const auto [from, to] = index.inView();
    std::size_t previousLast = 0;
    for (std::size_t k = from; k < to;) {
        const std::size_t end = index.firstAfter(k, to, index.column(k));
        const QPointF first = index.point(k);
        // A gap breaks the line only where it spans a pixel; within a column it cannot.
        if (k > from && e.position(k) > e.position(previousLast) + 1
            && std::fabs(first.x() - index.point(previousLast).x()) >= 1.0)
            runs.close();
        const GraphEnvelope::Extremes extremes = e.extremes(k, end);
        // Pixel y grows downwards: the highest value is the column's smallest y.
        runs.addColumn(first, index.point(extremes.highest), index.point(extremes.lowest), index.point(end - 1));
        previousLast = end - 1;
        k = end;
    }
    return runs.take();
}

QPainterPath segmentsFromSummary(const GraphEnvelope &e, const GraphMapping &m)
{
    QPainterPath path;
    const ColumnIndex index(e, m);
    const auto [from, to] = index.inView();
    // The summary finds the steps at least about a pixel wide; the exact test is the one the
    // point-by-point reading makes.
    const double aboutAPixel = 0.5 * m.x.length / m.area.width();
    e.forEachStep(from > 0 ? from - 1 : 0, to, aboutAPixel, [&](std::size_t k) {
        const QPointF a = index.point(k);
        const QPointF b = index.point(k + 1);
        if (std::fabs(b.x() - a.x()) >= 1.0) {
            path.moveTo(a);
            path.lineTo(b);
        }
    });
    return path;
}

const GraphEnvelope *summaryOf(const GraphSeries &s)
{
    const GraphEnvelope *e = s.envelope.get();
    if (!e || e->sourceSize() != s.x.size() || s.x.size() != s.y.size())
        return nullptr;
    return e;
}

} // namespace

double GraphMapping::firstColumn() const
{
    return std::floor(area.left()) - kReach;
}

double GraphMapping::lastColumn() const
{
    return std::floor(area.right()) + kReach;
}

namespace GraphPolylines {

QList<QPolygonF> runs(const GraphSeries &series, const GraphMapping &m)
{
    const GraphEnvelope *e = summaryOf(series);
    return e ? runsFromSummary(*e, m) : runsPointByPoint(series, m);
}

QPainterPath segments(const GraphSeries &series, const GraphMapping &m)
{
    const GraphEnvelope *e = summaryOf(series);
    return e ? segmentsFromSummary(*e, m) : segmentsPointByPoint(series, m);
}

qsizetype pointsInView(const QList<QPolygonF> &runs, const GraphMapping &m)
{
    const double first = m.firstColumn();
    const double last = m.lastColumn();
    qsizetype count = 0;
    for (const QPolygonF &run : runs) {
        for (const QPointF &p : run) {
            const double column = std::floor(p.x());
            count += column >= first && column <= last ? 1 : 0;
        }
    }
    return count;
}

QList<ColumnSpan> columnSpans(const QList<QPolygonF> &runs, const GraphMapping &m)
{
    const double first = m.firstColumn();
    const double last = m.lastColumn();
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<double, double>> spans(std::size_t(last - first + 1.0), {kNone, kNone});
    const auto widen = [&](double column, double y) {
        auto &[top, bottom] = spans[std::size_t(column - first)];
        top = std::isnan(top) ? y : std::min(top, y);
        bottom = std::isnan(bottom) ? y : std::max(bottom, y);
    };
    // The rows the line from a to b crosses in each column it passes through in view.
    const auto line = [&](QPointF a, QPointF b) {
        if (b.x() < a.x())
            std::swap(a, b);
        const double from = std::max(std::floor(a.x()), first);
        const double to = std::min(std::floor(b.x()), last);
        const double slope = b.x() > a.x() ? (b.y() - a.y()) / (b.x() - a.x()) : 0.0;
        for (double c = from; c <= to; c += 1.0) {
            const double x0 = std::max(a.x(), c);
            const double x1 = std::min(b.x(), c + 1.0);
            widen(c, a.y() + (x0 - a.x()) * slope);
            widen(c, x1 >= b.x() ? b.y() : a.y() + (x1 - a.x()) * slope);
        }
    };
    for (const QPolygonF &run : runs) {
        line(run.first(), run.first());
        for (qsizetype i = 1; i < run.size(); ++i)
            line(run.at(i - 1), run.at(i));
    }
    QList<ColumnSpan> out;
    for (std::size_t c = 0; c < spans.size(); ++c) {
        if (!std::isnan(spans[c].first))
            out.append({first + double(c), spans[c].first, spans[c].second});
    }
    return out;
}

} // namespace GraphPolylines
