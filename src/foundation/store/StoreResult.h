#pragma once

#include <QString>

#include <utility>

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

// The outcome of a fetch: the value only means something when the fetch succeeded, so a
// store that could not be read never looks like "no rows" or "not found".
template<class T>
struct StoreFetch : StoreResult
{
    T value{};

    static StoreFetch found(T v)
    {
        StoreFetch f;
        f.value = std::move(v);
        return f;
    }
    static StoreFetch failed(const StoreResult &why)
    {
        StoreFetch f;
        static_cast<StoreResult &>(f) = why;
        return f;
    }
};
