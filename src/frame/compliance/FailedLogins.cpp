#include "frame/compliance/FailedLogins.h"

#include "foundation/AccountStatus.h"

#include <limits>

namespace FailedLogins {

namespace {

// Far beyond any limit, and far from overflowing when one more is counted.
constexpr qint64 kMostFailures = std::numeric_limits<qint32>::max();

} // namespace

Reading read(const SystemUser &user)
{
    Reading reading;
    if (!user.failedLogins.isNull()) {
        // An integer in any width SQLite keeps; a text, a real or a blob is none.
        const std::optional<qint64> count = AccountStatus::integerState(user.failedLogins);
        reading.countReadable = count && *count >= 0;
        if (reading.countReadable)
            reading.failures = qMin(*count, kMostFailures);
    }
    if (!user.lastFailedLogin.isNull()) {
        const std::optional<qint64> ms = AccountStatus::integerState(user.lastFailedLogin);
        const QDateTime time = ms ? QDateTime::fromMSecsSinceEpoch(*ms) : QDateTime();
        reading.timeReadable = time.isValid();
        if (reading.timeReadable)
            reading.last = time;
    }
    return reading;
}

qint64 afterWrongPassword(const Reading &reading, int limit)
{
    const qint64 counted = qMin(reading.failures + 1, kMostFailures);
    return reading.readable() ? counted : qMax<qint64>(counted, limit);
}

QVariant countValue(qint64 failures)
{
    return QVariant(qlonglong(failures));
}

QVariant timeValue(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? QVariant(qlonglong(time->toMSecsSinceEpoch())) : QVariant();
}

} // namespace FailedLogins
