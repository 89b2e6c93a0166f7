#include "reports/files/RecordTimeOrder.h"

std::optional<QDateTime> RecordTimeOrder::repeatedInstant(const QDateTime &first)
{
    // A repeated hour ends within a few hours of any instant in it.
    constexpr qint64 window = 6 * 3600;
    const QDateTime local = first.toLocalTime();
    const qint64 shift = qint64(local.offsetFromUtc()) - local.addSecs(window).offsetFromUtc();
    if (shift <= 0)
        return std::nullopt;
    const QDateTime candidate = local.addSecs(shift);
    if (candidate.date() != local.date() || candidate.time() != local.time())
        return std::nullopt;
    return candidate;
}

void RecordTimeOrder::place(std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return;
    if (m_previous && *time < *m_previous) {
        if (const std::optional<QDateTime> later = repeatedInstant(*time); later && *later >= *m_previous)
            time = later;
    }
    m_previous = time;
}
