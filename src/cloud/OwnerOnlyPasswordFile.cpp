/*
 * Stores the password as UTF-8 text in a single file and uses it only while its permissions keep
 * other users out. Writing goes through a temporary file that replaces the old one on commit.
 */
#include "cloud/OwnerOnlyPasswordFile.h"

#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {
// Read and write for the owner, 0600 on Unix. Qt also reports the current user's rights, so read()
// allows those two flags as well; a file with mode 0640 is refused.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

OwnerOnlyPasswordFile::OwnerOnlyPasswordFile(QString path)
    : m_path(std::move(path))
{
}

QString OwnerOnlyPasswordFile::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("cloud-password"));
}

CloudPasswordStore::Read OwnerOnlyPasswordFile::read()
{
    QFile file(m_path);
    // No file simply means no password, which is not an error.
    if (!file.exists())
        return {};
    // A file others can read is no place for a password: it is not used, and the user
    // logs in by hand until a new one is written.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        return {std::nullopt,
                localizedFormat(QStringLiteral("其他用户可以读取%@，其中的密码不会被使用"),
                                {QDir::toNativeSeparators(m_path)})};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), fileErrorText(file))};
    return {QString::fromUtf8(file.readAll()), QString()};
}

bool OwnerOnlyPasswordFile::write(const QString &password, QString *error)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        *error = localizedFormat(QStringLiteral("无法创建%@所在的文件夹"), {QDir::toNativeSeparators(m_path)});
        return false;
    }
    QSaveFile file(m_path);
    const QByteArray bytes = password.toUtf8();
    QString why;
    // Cleared so that an older error code is not taken for the reason of this failure.
    errno = 0;
    // The permissions are narrowed before the password bytes are written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)
        || file.write(bytes) != bytes.size()) {
        why = WriteFailure::reason(file, errno, m_path);
        // Drops the temporary file; the previous password file stays as it was.
        file.cancelWriting();
    } else if (SavedFile::commit(file, &why)) {
        return true;
    }
    *error = WriteFailure::message(m_path, why);
    return false;
}

bool OwnerOnlyPasswordFile::remove(QString *error)
{
    QFile file(m_path);
    // A file that is already gone counts as removed.
    if (!file.exists() || file.remove())
        return true;
    *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), fileErrorText(file));
    return false;
}
