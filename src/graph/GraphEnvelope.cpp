/*
 * Summarises a series in levels of buckets and answers range queries from them. build() packs the
 * drawable points, then fills the first level from the points themselves and each later level from
 * pairs of buckets in the level below. A query walks its range from left to right, taking from
 * levelAt() the largest bucket that starts at the current point and still fits, and reads single
 * points where none does.
 */
#include "graph/GraphEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below every finite step, so a point followed by a gap never wins as widest and fails any finite
// minStep.
constexpr double kNoStep = -std::numeric_limits<double>::infinity();

} // namespace

std::shared_ptr<const GraphEnvelope> GraphEnvelope::build(const std::vector<double> &x, const std::vector<double> &y)
{
    // Positions are stored in 32 bits, so a series too long for that is refused before the casts
    // below could cut one off.
    if (x.size() != y.size() || x.size() >= std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    auto envelope = std::make_shared<GraphEnvelope>();
    envelope->m_sourceSize = x.size();
    std::vector<std::uint32_t> &points = envelope->m_points;
    // Sized once: growing three vectors point by point copied them over and over, on the
    // main thread, for every curve of a long recording.
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        drawn += !std::isnan(x[i]) && !std::isnan(y[i]) ? 1 : 0;
    points.reserve(drawn);
    envelope->m_x.reserve(drawn);
    envelope->m_y.reserve(drawn);
    double lastX = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i]))
            continue;
        if (x[i] < lastX)
            return nullptr;
        lastX = x[i];
        points.push_back(std::uint32_t(i));
        envelope->m_x.push_back(x[i]);
        envelope->m_y.push_back(y[i]);
    }

    const auto yAt = [&](std::uint32_t k) { return envelope->m_y[k]; };
    const auto lower = [&](std::uint32_t a, std::uint32_t b) { return yAt(b) < yAt(a) ? b : a; };
    const auto higher = [&](std::uint32_t a, std::uint32_t b) { return yAt(b) > yAt(a) ? b : a; };
    // The step of a bucket's last point reaches into the next bucket, so m_x must be complete
    // before the levels are filled.
    const auto wider = [&](std::uint32_t a, std::uint32_t b) {
        return envelope->stepAt(b) > envelope->stepAt(a) ? b : a;
    };
    const std::size_t n = points.size();
    // Points after the last whole bucket belong to none: 20 points give two buckets of 8 and one
    // of 16, and points 16 to 19 are read singly.
    for (int level = 0; (n >> (level + kFirstLevel)) > 0; ++level) {
        const std::size_t buckets = n >> (level + kFirstLevel);
        std::vector<std::uint32_t> lowest(buckets), highest(buckets), widest(buckets);
        for (std::size_t b = 0; b < buckets; ++b) {
            if (level == 0) {
                const auto begin = std::uint32_t(b << kFirstLevel);
                std::uint32_t lo = begin, hi = begin, wide = begin;
                for (std::uint32_t k = begin + 1; k < begin + (1u << kFirstLevel); ++k) {
                    lo = lower(lo, k);
                    hi = higher(hi, k);
                    wide = wider(wide, k);
                }
                lowest[b] = lo;
                highest[b] = hi;
                widest[b] = wide;
            } else {
                // The level below was pushed last and holds at least twice as many buckets, so 2 *
                // b + 1 lies inside it. The left half is passed first, which keeps the earlier of
                // two equal points.
                const std::vector<std::uint32_t> &lo = envelope->m_lowest.back();
                const std::vector<std::uint32_t> &hi = envelope->m_highest.back();
                const std::vector<std::uint32_t> &wide = envelope->m_widest.back();
                lowest[b] = lower(lo[2 * b], lo[2 * b + 1]);
                highest[b] = higher(hi[2 * b], hi[2 * b + 1]);
                widest[b] = wider(wide[2 * b], wide[2 * b + 1]);
            }
        }
        envelope->m_lowest.push_back(std::move(lowest));
        envelope->m_highest.push_back(std::move(highest));
        envelope->m_widest.push_back(std::move(widest));
    }
    return envelope;
}

double GraphEnvelope::stepAt(std::size_t k) const
{
    return joined(k) ? m_x[k + 1] - m_x[k] : kNoStep;
}

int GraphEnvelope::levelAt(std::size_t k, std::size_t to) const
{
    // A bucket of 2^b points starts at k only if k is a multiple of it, and must end by `to`.
    const int aligned = k == 0 ? 63 : std::countr_zero(k);
    const int fits = std::bit_width(to - k) - 1;
    // With 40 points, k = 16 and to = 40, the alignment allows 2^4, the 24 points left allow 2^4
    // and the top level holds 2^5, so the result is level 1.
    const int level = std::min({aligned, fits, int(m_lowest.size()) - 1 + kFirstLevel}) - kFirstLevel;
    return level < 0 ? -1 : level;
}

GraphEnvelope::Extremes GraphEnvelope::extremes(std::size_t from, std::size_t to) const
{
    to = std::min(to, m_points.size());
    // `from` must be a valid index here, as its y is the first value compared against.
    Extremes found{from, from};
    const auto consider = [&](std::size_t lo, std::size_t hi) {
        if (m_y[lo] < m_y[found.lowest])
            found.lowest = lo;
        if (m_y[hi] > m_y[found.highest])
            found.highest = hi;
    };
    std::size_t k = from;
    while (k < to) {
        const int level = levelAt(k, to);
        if (level < 0) {
            consider(k, k);
            ++k;
            continue;
        }
        const std::size_t bucket = k >> (level + kFirstLevel);
        consider(m_lowest[std::size_t(level)][bucket], m_highest[std::size_t(level)][bucket]);
        k += std::size_t(1) << (level + kFirstLevel);
    }
    return found;
}
