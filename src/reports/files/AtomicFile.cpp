#include "reports/files/AtomicFile.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QSaveFile>

#include <cerrno>

namespace AtomicFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    errno = 0;
    if (ok)
        ok = file.write(bytes) == bytes.size();
    // The reason is taken at once: cancelling puts its own ("canceled") in its place.
    QString reason = ok ? QString() : WriteFailure::reason(file, errno, path);
    if (ok) {
        errno = 0;
        ok = file.commit();
        if (!ok)
            reason = WriteFailure::reason(file, errno, path);
    } else {
        file.cancelWriting();
    }
    if (!ok && error)
        *error = localizedString(QStringLiteral("文件写入失败")) + QStringLiteral(": %1 (%2)").arg(path, reason);
    return ok;
}

} // namespace AtomicFile
