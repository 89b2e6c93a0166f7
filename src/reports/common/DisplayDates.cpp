/*
 * Fixes the user's date pattern at construction, so a report keeps one form throughout; an absent
 * date becomes a null QString.
 */
#include "reports/common/DisplayDates.h"

#include "foundation/dates/DateDisplay.h"

using namespace Qt::StringLiterals;

DisplayDates::DisplayDates()
    : m_formatter(QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(userDatePattern() + u" HH:mm:ss"_s))
{
}

QString DisplayDates::text(const std::optional<QDateTime> &date) const
{
    return date ? m_formatter->stringFromDate(*date) : QString();
}
