#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class LocalOffsets;
class RecordingClock;

// Parsers of the date texts found in data files and cloud replies. Each gives nothing when
// the text does not match its form exactly. Machine forms are read with the C locale.

// "yyyy-MM-dd'T'HH:mm:ss", a wall-clock reading (records, statistics, parameters, signatures
// of CSF files). Taken on the clock this computer's zone had at that reading (in the hour
// skipped in spring, the offset before it), and carrying that clock, so that the date shows
// and writes the text it was read from.
std::optional<QDateTime> formatToGeneralDate(const QString &text);
// The same, the zone's offsets taken from `offsets` (for many texts in a row).
std::optional<QDateTime> formatToGeneralDate(const QString &text, LocalOffsets &offsets);
// The same text read on a recording's clock.
std::optional<QDateTime> formatToGeneralDate(const QString &text, const RecordingClock &clock);
// The date and time such a text shows, no zone applied yet (held as a UTC date).
std::optional<QDateTime> generalDateFields(const QString &text);
// "yyyy-MM-dd HH:mm:ss", local time (cloud record downloads).
std::optional<QDateTime> formatType1ToGeneralDate(const QString &text);
// "yyyy-MM-dd'T'HH:mm:ss" followed by the text's own offset (+0800, -0330, +05:30 or Z): the
// instant, in UTC (a data file carries a hundred thousand of them, and a local date costs the
// C library's zone look-up, a file system call, each time one is made).
std::optional<QDateTime> formatCSFDate(const QString &text);
// The same two forms written by the cloud server in UTC.
std::optional<QDateTime> formatToGeneralDateUSA(const QString &text);
std::optional<QDateTime> formatType1ToGeneralDateUSA(const QString &text);
