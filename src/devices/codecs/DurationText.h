#pragma once

#include <QString>

#include <optional>

// Texts of durations in seconds as the reports print them.
namespace DurationText {

// "%dH %dM %dS" (3725 gives "1H 2M 5S"); empty when absent.
QString formatInterval(const std::optional<qint64> &seconds);
// "%dH%dM", seconds dropped (3725 gives "1H2M"); empty when absent.
QString formatDelay(const std::optional<qint64> &seconds);

} // namespace DurationText
