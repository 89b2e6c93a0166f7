/*
 * Turns passwords into Argon2id strings through libsodium and checks typed passwords against
 * stored digests, of which those without the Argon2 prefix are compared as MD5 hex. One
 * process-wide flag picks the cost of new digests and widens what counts as current, so hashing
 * and the rehash question read the same flag. Each path that needs libsodium asks first whether it
 * could be initialised.
 */
#include "frame/compliance/PasswordDigest.h"

#include "foundation/Digests.h"

#include <QByteArray>

#include <atomic>

#include <sodium.h>

namespace {

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr unsigned long long kLeastOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
constexpr size_t kLeastMemLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;

std::atomic<bool> leastCost{false};

bool sodiumReady()
{
    // sodium_init answers 1 when it has already run and -1 on failure, so 0 or more means ready.
    // The static keeps the first answer for the whole process.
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
    const bool least = leastCost.load();
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), least ? kLeastOpsLimit : kOpsLimit,
                              least ? kLeastMemLimit : kMemLimit, crypto_pwhash_ALG_ARGON2ID13)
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
    // Lower-casing the stored text lets a digest kept in capitals match as well.
    return sameText(stored.toLower().toLatin1(), MD5(password).toLatin1());
}

bool needsRehash(const QString &stored)
{
    if (!isArgon2(stored) || !sodiumReady())
        return true;
    const QByteArray digest = stored.toLatin1();
    // 0 means the string's cost is exactly the one asked about; another cost or an unreadable
    // string gives something else and counts as outdated.
    if (crypto_pwhash_str_needs_rehash(digest.constData(), kOpsLimit, kMemLimit) == 0)
        return false;
    return !leastCost.load() || crypto_pwhash_str_needs_rehash(digest.constData(), kLeastOpsLimit, kLeastMemLimit) != 0;
}

void useLeastCostForTests()
{
    leastCost.store(true);
}

} // namespace PasswordDigest
