#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QString>

// Granting and revoking the five rights of ordinary users (bits 0 to 4 of
// SystemUser::authority). Each change is read and written in one transaction on the stored
// value, then one audit entry is written per right whose state changed, in bit order;
// a change the store refused is neither audited nor reported as done.
namespace UserRightsChanges {

struct RightDescriptor
{
    int id = 0;      // the bit index
    QString name;    // the caption, translated
};

// The five rights in bit order, with their captions in the interface language.
QList<RightDescriptor> authList();

// The rights `authority` holds (second) and lacks (first), each in bit order.
struct SplitRights
{
    QList<RightDescriptor> missing;
    QList<RightDescriptor> held;
};
SplitRights split(qint16 authority);

// Sets (grant) or clears the bits of `rights` on the stored user and answers the user as
// stored afterwards. Bits outside the five rights are left as they are. An administrator,
// who holds every right whatever the field says, is left unchanged (and nothing audited).
// Fails when the user no longer exists.
StoreFetch<SystemUser> change(const QString &username, qint16 rights, bool grant);

inline StoreFetch<SystemUser> grantRight(const QString &username, int id) { return change(username, qint16(1 << id), true); }
inline StoreFetch<SystemUser> revokeRight(const QString &username, int id) { return change(username, qint16(1 << id), false); }
StoreFetch<SystemUser> grantAll(const QString &username);
StoreFetch<SystemUser> revokeAll(const QString &username);

} // namespace UserRightsChanges
