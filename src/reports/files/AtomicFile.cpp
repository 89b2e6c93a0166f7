#include "reports/files/AtomicFile.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QSaveFile>

namespace AtomicFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(bytes) == bytes.size();
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && error)
        *error = localizedString(QStringLiteral("文件写入失败")) + QStringLiteral(": %1 (%2)").arg(path, file.errorString());
    return ok;
}

} // namespace AtomicFile
