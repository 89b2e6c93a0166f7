#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QString>

#include <optional>

// What the data files take from the local store besides the reading itself.
namespace DataSetEntries {

// The signatures of the data set `logid`, newest first; none for a reading without an id.
StoreFetch<QList<DeviceLabel>> signatures(const std::optional<QString> &logid);

// The audit entries written during this program run, newest first. Entries taken over from
// imported files are not the run's own and are left out.
StoreFetch<QList<UserLog>> runAuditEntries();

// Stores signatures and audit entries of an imported file in one transaction, each marked
// as imported. An entry is left out when the store already holds it: a signature with the
// same data set, user, time and meaning; an audit entry with the same session, time,
// operation and detail (so an entry this installation wrote itself is not doubled either).
StoreResult storeImported(QList<DeviceLabel> signatures, QList<UserLog> auditEntries);

} // namespace DataSetEntries
