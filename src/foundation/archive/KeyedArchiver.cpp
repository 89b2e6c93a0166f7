/*
 * Archives a finished tree by passing it through a fresh KeyedArchiveWriter.
 */
#include "foundation/archive/KeyedArchiver.h"

#include "foundation/archive/KeyedArchiveWriter.h"

QByteArray KeyedArchiver::archivedData(const ArchiveValue &root, QString *error)
{
    KeyedArchiveWriter writer;
    const KeyedArchiveWriter::Entry entry = writer.value(root);
    // Needs no check before it: finish() also reports a failure from value().
    return writer.finish(entry, error);
}
