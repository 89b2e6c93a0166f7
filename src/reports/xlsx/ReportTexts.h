#pragma once

#include "reports/xlsx/DisplayDates.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Texts both workbooks write alike.
namespace ReportTexts {

// "文件创建于:%@" of the present time.
QString creationLine(const DisplayDates &dates);
// "%0.1f" of a value, as the cells show readings and figures.
QByteArray oneDecimal(double value);
// Seconds from the first to the last date, truncated toward zero; nothing without both.
std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last);

} // namespace ReportTexts
