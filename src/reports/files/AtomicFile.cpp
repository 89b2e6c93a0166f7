/*
 * Passes the bytes to SavedFile::writeWhole() and, on failure, has WriteFailure::message() combine
 * path and reason into the text that reportFailure() receives.
 */
#include "reports/files/AtomicFile.h"

#include "foundation/ErrorReport.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"

namespace AtomicFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (!SavedFile::writeWhole(path, bytes, &reason))
        return reportFailure(error, WriteFailure::message(path, reason));
    return true;
}

} // namespace AtomicFile
