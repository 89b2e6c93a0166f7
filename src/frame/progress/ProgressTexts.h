#pragma once

#include <QString>

// What the progress window shows for a report of `done` items out of `total`.
struct ProgressTexts
{
    double barValue = 0; // percent, before the bar clamps it to 0...100
    QString percent;     // "31 %": the unclamped percentage, rounded to a whole number
    QString count;       // "37/120"

    // Computed in single precision from the two counts, as the loggers' totals always were.
    // A total of 0 (a logger that reports nothing to read) shows 0 % and "0/0" rather than a
    // division by zero.
    static ProgressTexts forReport(qint64 total, qint64 done);
    // The bar and percentage of `share` (0 to 1) of a work whose steps are not all counted
    // alike; the count `done` of `total`, or nothing while the total is not known (0).
    static ProgressTexts forShare(double share, qint64 total, qint64 done);
    // The display before the first report and after hiding: "0%" and "0 / 0".
    static ProgressTexts idle();
};
