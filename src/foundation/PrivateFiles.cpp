/*
 * Narrows the program's folders and files to their owner by direct system calls. Folder and file
 * requests alike end in changeMode(), which alters the mode of something that already exists,
 * while new folders and files are created with the narrow mode at once. Failed system calls pass
 * through fail(), and the start-up routine logs a failure and carries on with the next path.
 */
#include "foundation/PrivateFiles.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPrivateFiles, "corvane.files")

namespace PrivateFiles {

namespace {

// `what` is a source text naming the file with "%@"; the system's reason follows.
bool fail(QString *error, const QString &what, const QString &path, int code)
{
    if (error)
        *error = localizedFormat(what, {path}) + QStringLiteral(": ") + systemErrorText(code);
    return false;
}

// A path that does not exist counts as done, so optional files such as the -wal can be passed
// without a check. The mask 07777 drops the file type and keeps the permission and special bits:
// st_mode 0100644 gives 0644, which differs from 0600, so chmod runs.
bool changeMode(const QString &path, int mode, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? true : fail(error, QStringLiteral("无法读取%@的权限"), path, errno);
    if ((info.st_mode & 07777) == mode_t(mode))
        return true;
    if (::chmod(native.constData(), mode_t(mode)) != 0)
        return fail(error, QStringLiteral("无法更改%@的权限"), path, errno);
    return true;
}

} // namespace

bool makePrivateFolder(const QString &path, QString *error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Made one level at a time, so that every folder this creates is private from the start.
    QStringList missing;
    QString at = absolute;
    // Walking up from /a/b/c when only /a exists, prepending leaves /a/b before /a/b/c, the order
    // mkdir needs.
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    if (missing.isEmpty() && !QFileInfo(absolute).isDir()) {
        if (error)
            *error = localizedFormat(QStringLiteral("无法创建文件夹%@：已有同名文件"), {absolute});
        return false;
    }
    for (const QString &folder : std::as_const(missing)) {
        // EEXIST is accepted because another process may have made the folder since the check
        // above.
        if (::mkdir(QFile::encodeName(folder).constData(), mode_t(kFolderMode)) != 0 && errno != EEXIST)
            return fail(error, QStringLiteral("无法创建文件夹%@"), folder, errno);
    }
    return changeMode(absolute, kFolderMode, error);
}

bool tightenFile(const QString &path, QString *error)
{
    return changeMode(path, kFileMode, error);
}

bool createPrivateFile(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL lets the open succeed only for a new file, so an existing one is neither opened nor
    // emptied here; it comes back as EEXIST and only has its mode changed.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(kFileMode));
    if (fd >= 0) {
        ::close(fd);
        // The mode asked for is masked by the umask; a umask cannot widen it, but say so
        // explicitly all the same.
        return changeMode(path, kFileMode, error);
    }
    if (errno != EEXIST)
        return fail(error, QStringLiteral("无法创建%@"), path, errno);
    return tightenFile(path, error);
}

QStringList storeFiles(const QString &storePath)
{
    return {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm"),
            storePath + QStringLiteral("-journal")};
}

void protectProgramFiles(const QString &dataFolder, const QString &settingsFile, const QString &storePath)
{
    QString why;
    // The calls below share `why`; it is read only after a failure, which has just overwritten it.
    const auto report = [&why](bool ok) {
        if (!ok)
            qCWarning(lcPrivateFiles).noquote() << why;
    };
    if (!dataFolder.isEmpty())
        report(makePrivateFolder(dataFolder, &why));
    if (!settingsFile.isEmpty()) {
        report(makePrivateFolder(QFileInfo(settingsFile).absolutePath(), &why));
        report(createPrivateFile(settingsFile, &why));
    }
    if (!storePath.isEmpty()) {
        for (const QString &file : storeFiles(storePath))
            report(tightenFile(file, &why));
    }
}

} // namespace PrivateFiles
