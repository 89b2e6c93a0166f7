#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Parsers of the date texts found in data files and cloud replies. Each gives nothing when
// the text does not match its form exactly. Machine forms are read with the C locale.

// "yyyy-MM-dd'T'HH:mm:ss", local time (records, statistics, parameters, signatures of CSF files).
std::optional<QDateTime> formatToGeneralDate(const QString &text);
// "yyyy-MM-dd HH:mm:ss", local time (cloud record downloads).
std::optional<QDateTime> formatType1ToGeneralDate(const QString &text);
// "yyyy-MM-dd'T'HH:mm:ss" followed by the text's own offset (+0800, -0330, +05:30 or Z).
std::optional<QDateTime> formatCSFDate(const QString &text);
// The same two forms written by the cloud server in UTC.
std::optional<QDateTime> formatToGeneralDateUSA(const QString &text);
std::optional<QDateTime> formatType1ToGeneralDateUSA(const QString &text);
