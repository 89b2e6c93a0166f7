#include "frame/compliance/PasswordDigest.h"

#include "foundation/Digests.h"

#include <QByteArray>

#include <sodium.h>

namespace {

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isArgon2(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

// Compared in constant time so that the stored digest cannot be guessed byte by byte.
bool sameText(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

namespace PasswordDigest {

QString hash(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return false;
    if (isArgon2(stored)) {
        if (!sodiumReady())
            return false;
        const QByteArray digest = stored.toLatin1();
        const QByteArray utf8 = password.toUtf8();
        return crypto_pwhash_str_verify(digest.constData(), utf8.constData(), size_t(utf8.size())) == 0;
    }
    return sameText(stored.toLower().toLatin1(), MD5(password).toLatin1());
}

bool needsRehash(const QString &stored)
{
    if (!isArgon2(stored) || !sodiumReady())
        return true;
    const QByteArray digest = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(digest.constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace PasswordDigest
