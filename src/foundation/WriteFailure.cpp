/*
 * Finds the most specific reason for a failed write that is still available and words it, with the
 * path, for the user.
 */
#include "foundation/WriteFailure.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace WriteFailure {

QString reason(const QFileDevice &file, int savedErrno, const QString &path)
{
    const QString text = file.errorString();
    // A device that never failed words its error string this way, in the interface language.
    const QString vague = QFile().errorString();
    if (!text.isEmpty() && text != vague)
        return systemErrorText(text);
    if (savedErrno != 0)
        return systemErrorText(savedErrno);
    struct statvfs folder = {};
    // The folder is asked because the file itself may not exist. f_bavail counts the blocks an
    // unprivileged process may use, so a disk with only root's reserve left counts as full.
    if (statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 && folder.f_bavail == 0)
        return systemErrorText(ENOSPC);
    return systemErrorText(text.isEmpty() ? vague : text);
}

QString message(const QString &path, const QString &reason)
{
    // A reason of nothing but blanks counts as none, so the message does not end after its colon.
    const QString why = reason.trimmed().isEmpty() ? localizedString(QStringLiteral("未知错误")) : reason;
    return localizedFormat(QStringLiteral("无法写入文件%@：%@"), {QDir::toNativeSeparators(path), why});
}

} // namespace WriteFailure
