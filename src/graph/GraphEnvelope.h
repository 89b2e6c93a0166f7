#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A summary of one series, built once with it, from which a drawing reads only what it can
// show: the positions of the points that can be drawn (both coordinates present), and for
// every aligned power-of-two bucket of them the lowest and highest point and the widest
// step (two drawable points with no gap between them). The lowest and highest of any run of
// points, and the wide steps in it, are then found in time that grows with the logarithm of
// the run, so a pan or zoom costs the same for a day as for a year of samples.
//
// The drawable points are kept side by side, so that a drawing reads the few it needs
// without touching the rest of the series. A series whose x ever runs backwards gets no
// summary: a run of points is then no run of the axis, and it is drawn point by point.
class GraphEnvelope
{
public:
    // Nothing when x and y differ in length, x is not ascending, or the series is too long
    // to be indexed.
    static std::shared_ptr<const GraphEnvelope> build(const std::vector<double> &x, const std::vector<double> &y);

    // The series length it was built from, and its number of drawable points.
    std::size_t sourceSize() const { return m_sourceSize; }
    std::size_t size() const { return m_points.size(); }
    // Position in the series of drawable point k, and its coordinates.
    std::size_t position(std::size_t k) const { return m_points[k]; }
    double x(std::size_t k) const { return m_x[k]; }
    double y(std::size_t k) const { return m_y[k]; }
    // Drawable point k is followed by k + 1 without a missing point between them.
    bool joined(std::size_t k) const { return k + 1 < m_points.size() && m_points[k + 1] == m_points[k] + 1; }

    // The drawable points of [from, to) with the lowest and the highest y, the first of equal
    // ones. The range must not be empty.
    struct Extremes
    {
        std::size_t lowest = 0;
        std::size_t highest = 0;
    };
    Extremes extremes(std::size_t from, std::size_t to) const;

    // Calls visit(k), k ascending, for every drawable k in [from, to) joined to k + 1 whose
    // step in x is at least `minStep`.
    template<typename Visit>
    void forEachStep(std::size_t from, std::size_t to, double minStep, Visit &&visit) const;

private:
    static constexpr int kFirstLevel = 3; // the smallest bucket kept holds 2^3 points

    double stepAt(std::size_t k) const;
    // The largest kept level whose bucket starts at k and ends at or before `to`; -1 if none.
    int levelAt(std::size_t k, std::size_t to) const;
    template<typename Visit>
    void visitSteps(int level, std::size_t bucket, double minStep, Visit &visit) const;

    std::size_t m_sourceSize = 0;
    std::vector<std::uint32_t> m_points;
    std::vector<double> m_x, m_y;
    // Per level j (buckets of 2^(j + kFirstLevel) points, whole buckets only): drawable
    // indexes of the lowest and highest point and of the widest step.
    std::vector<std::vector<std::uint32_t>> m_lowest, m_highest, m_widest;
};

template<typename Visit>
void GraphEnvelope::forEachStep(std::size_t from, std::size_t to, double minStep, Visit &&visit) const
{
    to = std::min(to, m_points.size());
    std::size_t k = from;
    while (k < to) {
        const int level = levelAt(k, to);
        if (level < 0) {
            if (stepAt(k) >= minStep)
                visit(k);
            ++k;
            continue;
        }
        visitSteps(level, k >> (level + kFirstLevel), minStep, visit);
        k += std::size_t(1) << (level + kFirstLevel);
    }
}

template<typename Visit>
void GraphEnvelope::visitSteps(int level, std::size_t bucket, double minStep, Visit &visit) const
{
    if (!(stepAt(m_widest[std::size_t(level)][bucket]) >= minStep))
        return;
    if (level == 0) {
        const std::size_t begin = bucket << kFirstLevel;
        for (std::size_t k = begin; k < begin + (std::size_t(1) << kFirstLevel); ++k) {
            if (stepAt(k) >= minStep)
                visit(k);
        }
        return;
    }
    visitSteps(level - 1, 2 * bucket, minStep, visit);
    visitSteps(level - 1, 2 * bucket + 1, minStep, visit);
}
