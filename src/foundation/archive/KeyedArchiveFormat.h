#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// The fixed names and numbers of the platform's keyed-archive layout, shared by the
// archiver and the unarchiver.
namespace ArchiveFormat {

inline constexpr char ArchiverKey[] = "$archiver";
inline constexpr char VersionKey[] = "$version";
inline constexpr char TopKey[] = "$top";
inline constexpr char ObjectsKey[] = "$objects";
inline constexpr char RootKey[] = "root";
inline constexpr char NullEntry[] = "$null";
inline constexpr char ClassKey[] = "$class";
inline constexpr char ClassNameKey[] = "$classname";
inline constexpr char ClassesKey[] = "$classes";
inline constexpr char ObjectsListKey[] = "NS.objects";
inline constexpr char KeysListKey[] = "NS.keys";
inline constexpr char TimeKey[] = "NS.time";
inline constexpr char StringKey[] = "NS.string";
inline constexpr char DataKey[] = "NS.data";
inline constexpr char ArchiverName[] = "NSKeyedArchiver";
inline constexpr qint64 Version = 100000;

// Dates are seconds since 2001-01-01 00:00:00 UTC.
inline constexpr qint64 ReferenceDateMSecs = 978307200000LL;
// About three million years either way: far beyond any real date, well inside QDateTime.
inline constexpr double MaxReferenceSeconds = 1e14;

inline double referenceSecondsFromMSecs(qint64 msecsSinceEpoch)
{
    return double(msecsSinceEpoch - ReferenceDateMSecs) / 1000.0;
}

// Milliseconds since the Unix epoch, nearest to the stored seconds; nullopt for values that
// are not a date (not finite, or absurdly far away).
inline std::optional<qint64> msecsFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > MaxReferenceSeconds)
        return std::nullopt;
    return qint64(std::llround(seconds * 1000.0)) + ReferenceDateMSecs;
}

} // namespace ArchiveFormat
