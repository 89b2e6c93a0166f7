/*
 * Walks two archive trees side by side and returns the path and reason of the first difference, or
 * an empty string when there is none. The two overloads call each other: the value one hands
 * objects to the object one, which sends each field's value back with the path extended, as in
 * "root.items[2]: value".
 */
#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QString>

// Where two archive trees first differ, for failure messages.
inline QString firstDifference(const ArchiveValue &a, const ArchiveValue &b, const QString &path);

inline QString firstDifference(const ArchiveObject &a, const ArchiveObject &b, const QString &path)
{
    if (a.className() != b.className() || a.classes() != b.classes())
        return path + QStringLiteral(": class");
    if (a.fields().size() != b.fields().size())
        return path + QStringLiteral(": number of keys");
    for (qsizetype i = 0; i < a.fields().size(); ++i) {
        const auto &[key, value] = a.fields().at(i);
        // Keys are compared by position, so the same keys in another order count as a difference.
        if (b.fields().at(i).first != key)
            return path + QStringLiteral(": key order at ") + key;
        const QString inner = firstDifference(value, b.fields().at(i).second, path + QLatin1Char('.') + key);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

inline QString firstDifference(const ArchiveValue &a, const ArchiveValue &b, const QString &path)
{
    if (a.kind() != b.kind())
        return path + QStringLiteral(": kind %1 vs %2").arg(int(a.kind())).arg(int(b.kind()));
    if (a.object() && b.object())
        return firstDifference(*a.object(), *b.object(), path);
    if (a.array() && b.array()) {
        // Equal sizes are settled first, so the index below is valid in both arrays.
        if (a.array()->size() != b.array()->size())
            return path + QStringLiteral(": array size");
        for (qsizetype i = 0; i < a.array()->size(); ++i) {
            const QString inner = firstDifference(a.array()->at(i), b.array()->at(i), path + QStringLiteral("[%1]").arg(i));
            if (!inner.isEmpty())
                return inner;
        }
        return {};
    }
    return a == b ? QString() : path + QStringLiteral(": value");
}
