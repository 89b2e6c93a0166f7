#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>

// Minimum, maximum and average of one channel. Sums are kept in double precision: a
// single-precision sum of a long recording drifts by whole degrees.
struct ChannelFigures
{
    float max = -std::numeric_limits<float>::infinity();
    float min = std::numeric_limits<float>::infinity();
    double sum = 0.0;
    qint64 count = 0;

    void add(float value)
    {
        if (value > max)
            max = value;
        if (value < min)
            min = value;
        sum += value;
        ++count;
    }

    // Writes the three figures, or `none` into each when nothing was added.
    void store(std::optional<float> &maxOut, std::optional<float> &minOut, std::optional<float> &avgOut,
               std::optional<float> none) const
    {
        if (count == 0) {
            maxOut = minOut = avgOut = none;
            return;
        }
        maxOut = max;
        minOut = min;
        avgOut = static_cast<float>(sum / double(count));
    }
};
