#pragma once

#include <QString>

// How compliance passwords are kept: an Argon2id password string (salt and cost inside it)
// for every password set by this program. Digests of earlier installations, the lower-case
// hexadecimal MD5 of the UTF-8 text, still verify, so that their owners can log in once
// and have the digest replaced.
namespace PasswordDigest {

// A new Argon2id string for the password; empty when the hash could not be computed (out
// of memory), which callers treat as a failure to store the password.
QString hash(const QString &password);

// True when `password` is the one the stored digest was made from.
bool verify(const QString &stored, const QString &password);

// True when the stored digest is not a current Argon2id string and should be replaced at
// the next successful login.
bool needsRehash(const QString &stored);

// For test programs only: new digests at the least cost Argon2id allows (one pass over
// 8 KiB) instead of the interactive cost (two passes over 64 MiB, a fifth of a second and
// more on a loaded machine, at every user made and every login). Digests of either cost are
// then current; verifying reads the cost from the digest, so nothing else changes. The
// program itself never calls it.
void useLeastCostForTests();

} // namespace PasswordDigest
