#include "foundation/WriteFailure.h"

#include "foundation/i18n/SystemErrorText.h"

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
    if (statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 && folder.f_bavail == 0)
        return systemErrorText(ENOSPC);
    return systemErrorText(text.isEmpty() ? vague : text);
}

} // namespace WriteFailure
