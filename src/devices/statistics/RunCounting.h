#pragma once

#include <QString>

#include <vector>

// Counts of samples and runs beyond a limit over a plain list of values. They stand beside
// the zone evaluation for callers that only need the figures, not the alarm decision.
// "Above" and "below" are strict; NaN is neither.
namespace RunCounting {

// Runs of values above n; a run starts at a value above n that is first or follows one that
// is not. Compared in double precision.
quint64 getContuntCount(const std::vector<double> &values, double n);
// Values above n, compared at the logger's single precision.
quint64 getContuntNum(const std::vector<double> &values, float n);
// Runs of values below n, single precision.
quint64 getMinContuntCount(const std::vector<double> &values, float n);
// Values below n, single precision, as decimal text.
QString getMinContuntNum(const std::vector<double> &values, float n);
// 1 when some run above n of length k has time < (k - 1) × 3600 seconds, else 0.
int getHeightStatuse(const std::vector<double> &values, float n, qint64 time);
// 1 when some run below n of length k has time < k × 3600 seconds, else 0.
int getLowStatuse(const std::vector<double> &values, float n, qint64 time);

} // namespace RunCounting
