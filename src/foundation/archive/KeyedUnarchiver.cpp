/*
 * Decodes a whole archive into one value by reading from the root of a KeyedArchiveReader.
 */
#include "foundation/archive/KeyedArchiver.h"

#include "foundation/archive/KeyedArchiveReader.h"

std::optional<ArchiveValue> KeyedUnarchiver::unarchive(const QByteArray &data, QString *error, const UnarchiveLimits &limits)
{
    KeyedArchiveReader reader;
    std::optional<ArchiveValue> root;
    if (reader.open(data, limits))
        root = reader.value(reader.root());
    // Covers a refused open() and a failed value() alike, as both leave `root` empty.
    if (!root && error)
        *error = reader.error();
    return root;
}
