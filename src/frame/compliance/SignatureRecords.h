#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The electronic signatures of stored data sets: the signing itself and its audit trail, and the signatures a data set carries. A signature is never
// changed or removed once made.
namespace SignatureRecords {

// The signatures of the data set `logid`, oldest first.
StoreFetch<QList<DeviceLabel>> ofDataSet(const QString &logid);

// Signs the reading stored under `logid`, shown as `shownDigest` (ReadingFingerprint::
// signedDigest of what the signer sees): the signature (meaning's text, signer's user name
// and full name, `now`, and the digest and id of the reading it is made on) is committed first, and
// only then audited, in entries that name the data set and carry its `logid`. Only a
// reading stored here is signed, and only as the store keeps it: one shown otherwise (other
// limits, other times) is refused. A failure leaves no signature and no audit entry of
// success, and says why.
StoreResult sign(const SystemUser &signer, const QString &logid, const QByteArray &shownDigest, const QString &meaning,
                 const QDateTime &now = QDateTime::currentDateTime());

// Tells the signature lists and the history list that `logid` has a new signature.
void announceSignature(const QString &logid);

// The signer gave up before signing the data set `logid`.
void auditCancelled(const SystemUser &signer, const QString &logid);

// Ends the signer's authorisation once the signing window has closed, unless the signer is
// the user logged in (whose login goes on).
void endSignerAuthorisation();

} // namespace SignatureRecords
