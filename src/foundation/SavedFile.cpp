#include "foundation/SavedFile.h"

#include "foundation/ErrorReport.h"
#include "foundation/WriteFailure.h"

#include <QSaveFile>

#include <cerrno>

namespace SavedFile {

bool commit(QSaveFile &file, QString *reason)
{
    if (!file.isOpen())
        return reportFailure(reason, WriteFailure::reason(file, 0, file.fileName()));
    // A write that already failed is not forgotten by a flush that has nothing left to do.
    if (file.error() != QFileDevice::NoError) {
        const QString why = WriteFailure::reason(file, 0, file.fileName());
        file.cancelWriting();
        return reportFailure(reason, why);
    }
    errno = 0;
    if (!file.flush()) {
        // Taken at once: cancelling puts its own text ("canceled") in its place.
        const QString why = WriteFailure::reason(file, errno, file.fileName());
        file.cancelWriting();
        return reportFailure(reason, why);
    }
    errno = 0;
    if (!file.commit())
        return reportFailure(reason, WriteFailure::reason(file, errno, file.fileName()));
    return true;
}

bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reportFailure(reason, WriteFailure::reason(file, errno, path));
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString why = WriteFailure::reason(file, errno, path);
        file.cancelWriting();
        return reportFailure(reason, why);
    }
    return commit(file, reason);
}

} // namespace SavedFile
