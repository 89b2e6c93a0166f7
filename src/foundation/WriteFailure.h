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

// What a user is told when a file could not be written: the file and the reason, in the one
// form every writer uses ("无法写入文件%@：%@", translated). `reason` is the system's words
// (reason() above) or the writer's own; "未知错误" when there is none.
QString message(const QString &path, const QString &reason);

} // namespace WriteFailure
