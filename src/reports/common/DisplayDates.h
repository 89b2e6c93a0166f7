#pragma once

#include "foundation/dates/QVDateFormatManager.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The user's display form of dates ("<date pattern> HH:mm:ss"), read once per report: a
// report formats one date per record.
class DisplayDates
{
public:
    DisplayDates();
    // The empty text for an absent date.
    QString text(const std::optional<QDateTime> &date) const;

private:
    QVDateFormatterPtr m_formatter;
};
