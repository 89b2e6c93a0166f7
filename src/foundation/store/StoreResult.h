#pragma once

#include <QString>

// The outcome of a store operation: success, or failure with a reason fit for the log and,
// through the caller, for the user.
struct StoreResult
{
    bool ok = true;
    QString error;

    static StoreResult success() { return {}; }
    static StoreResult failure(const QString &reason) { return {false, reason}; }

    explicit operator bool() const { return ok; }
};
