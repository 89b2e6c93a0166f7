#pragma once

#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The signer's proof of identity before a stored data set is signed: user name and
// password typed again, whoever is logged in. The checks run in a fixed order and the first
// that fails decides: the name, the account's state (a locked or disabled signer is told so
// before anything about the password), the password given, one chosen by its owner, the
// password itself, the right. Each refusal is audited as the action refused
// (AuditOperation::RefusedAction), naming the account and why. Wrong passwords count in the store like
// wrong logins (see ComplianceAccounts): the same limit ("trylogincount"), the same lock of
// an ordinary user and the same wait for an administrator.
namespace SignerAuthorisation {

enum class Outcome {
    Authorised,    // Constants::signUser() is now the signer
    Refused,       // the dialog stays open for another try
    WrongPassword, // counted, below the limit: another try
    TriesExceeded, // counted, at or over the limit: signing ends
};

struct Result
{
    Outcome outcome = Outcome::Refused;
    std::optional<SystemUser> user; // the signer as stored, when the name was found
    QString message;                // translated, to be shown; empty when authorised
};

// `limit`: the "trylogincount" setting (3 when not above 0).
Result authorise(const QString &username, const QString &password, int limit,
                 const QDateTime &now = QDateTime::currentDateTime());

// Forgets the signer of an earlier attempt, at the start of a new one.
void clearSigner();

// Whether the authorisation of `signer` still holds at the moment the data set `logid` is
// signed. It was given while `sessionUser` was logged in. A re-login by somebody else since
// then ends it, unless that somebody is the signer: whoever answers the signing dialog now
// did not type the signer's password. And the signer, as stored now, must still exist, be
// unlocked and hold the right to sign. Nothing when it holds; otherwise the refusal
// (translated), already audited.
std::optional<QString> refusalAtSigning(const SystemUser &signer, const QString &sessionUser, const QString &logid);

} // namespace SignerAuthorisation
