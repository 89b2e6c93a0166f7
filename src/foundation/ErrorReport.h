#pragma once

#include <QString>

// Readers and writers report a failure through an optional message out-parameter and a false
// result: `return reportFailure(error, reason);`.
inline bool reportFailure(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
