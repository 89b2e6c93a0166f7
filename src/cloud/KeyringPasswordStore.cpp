/*
 * Keeps one password in the desktop keyring and turns to an owner-only file when no keyring can
 * answer. Reading, writing and removing follow the same path: check the session bus, run one
 * QtKeychain job to its end, then sort its error into success, "use the file" or a message for the
 * caller. A password saved in the keyring drops the file copy, so a later read cannot fall back to
 * an outdated one.
 */
#include "cloud/KeyringPasswordStore.h"

#include "foundation/i18n/FormatText.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// Service and account together identify the entry; changing either leaves passwords already saved
// out of reach.
const QString kService = QStringLiteral("CorvaneLog cloud");
const QString kAccount = QStringLiteral("psd");

// QtKeychain answers through signals; the callers here want the answer now. The keyring
// answers within moments, and the loop only waits for this one job.
void runJob(QKeychain::Job &job)
{
    // The jobs live on their callers' stacks, so QtKeychain must not delete them itself; the
    // callers also read the error and text afterwards.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Timers and other events still run in this loop; only user input waits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool noKeyring(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

// Without a session bus no keyring service can answer; asking would only fail.
bool keyringReachable()
{
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

KeyringPasswordStore::KeyringPasswordStore()
    : m_fallback(OwnerOnlyPasswordFile::defaultPath())
{
}

CloudPasswordStore::Read KeyringPasswordStore::read()
{
    if (!keyringReachable())
        return m_fallback.read();
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(kAccount);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return {job.textData(), QString()};
    // A missing entry also leads to the file, which may hold a password from a time without a
    // keyring.
    if (noKeyring(job.error()) || job.error() == QKeychain::EntryNotFound)
        return m_fallback.read();
    return {std::nullopt, localizedFormat(QStringLiteral("桌面密钥环：%@"), {job.errorString()})};
}

bool KeyringPasswordStore::write(const QString &password, QString *error)
{
    if (!keyringReachable())
        return m_fallback.write(password, error);
    QKeychain::WritePasswordJob job(kService);
    job.setKey(kAccount);
    job.setTextData(password);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        QString ignored;
        m_fallback.remove(&ignored);
        return true;
    }
    if (noKeyring(job.error())) {
        qCInfo(lcCloud) << "no desktop keyring; the remembered password goes to a file only its owner can read";
        return m_fallback.write(password, error);
    }
    *error = localizedFormat(QStringLiteral("桌面密钥环：%@"), {job.errorString()});
    return false;
}

bool KeyringPasswordStore::remove(QString *error)
{
    if (!keyringReachable())
        return m_fallback.remove(error);
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(kAccount);
    runJob(job);
    const bool keyringClear = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound
                              || noKeyring(job.error());
    if (!keyringClear)
        *error = localizedFormat(QStringLiteral("桌面密钥环：%@"), {job.errorString()});
    // The file removal stands first so that it runs even when the keyring failed.
    return m_fallback.remove(error) && keyringClear;
}
