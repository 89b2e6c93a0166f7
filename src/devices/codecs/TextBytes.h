#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Fixed-width text fields of the loggers' buffers.
//
// Texts are stored as UTF-8, so that a trip description in Chinese survives a round trip
// through a logger. Fields written by older software hold ASCII ending at the first byte
// that is not printable; both forms read back as written.
namespace TextBytes {

// The text of the field: its bytes up to the first zero, decoded as UTF-8 and ended at the
// first control character. Bytes that are not valid UTF-8 fall back to the printable-ASCII
// run from the start. Nothing only when the field does not lie wholly inside the buffer.
std::optional<QString> initWithBytes(QByteArrayView buf, qsizetype at, qsizetype len);

// The UTF-8 bytes of `text`, cut at a character boundary so that they fit in `maxBytes`.
QByteArray utf8Within(const QString &text, qsizetype maxBytes);

// Writes the field: clears its `width` bytes, then copies the text's UTF-8 bytes (cut as
// above). A text of exactly the field's width has no terminating zero. Absent writes nothing.
void writeText(const std::optional<QString> &text, QByteArray &buf, qsizetype at, qsizetype width);

} // namespace TextBytes
