#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The fixed 128-byte header in front of every CSF file. Numbers are big-endian.
namespace CsfHeader {

inline constexpr qsizetype Size = 128;

// What the reader takes from a header; everything else in it is informative only.
struct Fields
{
    quint8 zipped = 0;       // 0: the payload is the JSON text itself; else a zip archive
    quint8 complemented = 0; // exactly 1: every payload byte is stored complemented
    quint32 payloadLength = 0;
};

// The header of a file whose payload (as stored) is `payloadLength` bytes with the CRC-32
// `payloadCrc`, created at `creationMs` milliseconds since 1970 (only the low 32 bits are
// kept). The payload is always a complemented zip archive.
QByteArray build(quint32 payloadLength, quint32 payloadCrc, qint64 creationMs);

// The reader's fields; nothing when `file` is shorter than a header.
std::optional<Fields> read(QByteArrayView file);

} // namespace CsfHeader
