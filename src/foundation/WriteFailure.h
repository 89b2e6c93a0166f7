#pragma once

#include <QFileDevice>
#include <QString>

// Why a write to a file failed, in the system's words ("No space left on device") put in the
// interface language (systemErrorText).
//
// Qt words a write that stopped part way (the disk filled after some bytes went out) as
// "Unknown error": the short write sets no error of its own, and the failing call after it
// is not examined. The writers therefore keep errno as the failed call left it and hand it
// here; when it no longer says anything, a file system without free room is the reason.
namespace WriteFailure {

// `file`'s own error text when it names a reason; otherwise the text of `savedErrno`
// (errno read right after the failed write, flush or commit); otherwise "no space left"
// when the folder of `path` has no free blocks; otherwise the file's text as it is.
QString reason(const QFileDevice &file, int savedErrno, const QString &path);

} // namespace WriteFailure
