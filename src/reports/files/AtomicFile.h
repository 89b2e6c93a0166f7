#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that it is either there complete or not changed at all: the bytes
// go to a file beside the destination, which replaces the destination only once everything
// was written and flushed.
namespace AtomicFile {

// False with a translated reason naming the file when anything fails; an earlier file at
// `path` then stays as it was and nothing is left beside it.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace AtomicFile
