#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Zip archives of one document, built and read in memory through minizip: no file is
// written, so concurrent exports and uploads cannot see each other's data and no copy of a
// reading is left behind.
namespace MemoryZip {

enum class Failure {
    None,
    Compress,     // the archive could not be built or closed
    NotAnArchive, // no zip archive (or a truncated one)
    NoDocument,   // neither the named member nor a single member to take
    TooLarge,     // the member inflates beyond the limit
    Damaged,      // the member cannot be inflated, is encrypted or fails its CRC
    Refused,      // the inspector refused what the member inflated to
};

// Sees the content as it inflates, piece by piece in order, and the size the whole is
// expected to have (what the member declares, within what can inflate); false stops the
// reading.
using Inspector = std::function<bool(QByteArrayView piece, qint64 expected)>;

// A zip archive holding `content` as its only member `memberName`, deflated at the default
// level and stamped with `modified` (local wall-clock time).
std::optional<QByteArray> zipOne(const QByteArray &memberName, QByteArrayView content, const QDateTime &modified,
                                 Failure *failure = nullptr);

// The content of the member named exactly `memberName`, or of the only file in the archive
// when none has that name. Member names are compared, never used as paths. The member may
// not inflate to more than `maxBytes`, whatever its header declares. `inspect` (optional)
// sees every piece as it inflates, at most a mebibyte at a time, and may stop the reading
// long before a document too large in what it holds is whole.
std::optional<QByteArray> readDocument(QByteArrayView archive, const QByteArray &memberName, qint64 maxBytes,
                                       Failure *failure = nullptr, const Inspector &inspect = {});

} // namespace MemoryZip
