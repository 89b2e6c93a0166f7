#pragma once

#include <QByteArrayView>
#include <QString>

class QSaveFile;

// Replacing a file only by bytes that reached the disk whole.
//
// QSaveFile keeps what is written in a buffer of its own (16 KiB) and writes it out in
// commit(). When that last write fails (the disk is full) commit() still answers true on
// Qt 6.4 and renames the short temporary file over the destination: a small file is
// "saved" empty or cut off and the earlier one is gone. Every QSaveFile is therefore
// finished here, its buffer flushed and checked before it may replace anything.
namespace SavedFile {

// Writes out what `file` still buffers and, when every byte went out, renames it over its
// destination. Otherwise the temporary file is discarded, an earlier file at the destination
// stays as it was, and `reason` gets the system's words for the failure (WriteFailure).
bool commit(QSaveFile &file, QString *reason = nullptr);

// `bytes` as the whole content of the file at `path`, through a QSaveFile finished by
// commit(). False with the system's reason; an earlier file then stays as it was.
bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason = nullptr);

} // namespace SavedFile
