#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QString>

#include <optional>

class Device;

// What the data files take from the local store besides the reading itself.
namespace DataSetEntries {

// The signatures of the data set `logid`, newest first; none for a reading without an id.
StoreFetch<QList<DeviceLabel>> signatures(const std::optional<QString> &logid);

// The signatures shown with a data set, oldest first: those a data set from a file carries
// (carriedSignatures()), else those the store holds for its id.
StoreFetch<QList<DeviceLabel>> signaturesShown(const Device &device);

// The signatures a data set from a file carries, as they are shown: its own, each once,
// oldest first (ownSignaturesOnce()), all marked imported. None when it carries none.
QList<DeviceLabel> carriedSignatures(const Device &device);

// The signatures of the data set `logid` among those a file lists: one that names another
// data set is left out (it is not this data set's, and would be stored under that id), a
// twin (same signer, full name, meaning and second) is kept once, and the rest come oldest
// first; one without a time comes last. A signature without an id counts as the data set's.
QList<DeviceLabel> ownSignaturesOnce(QList<DeviceLabel> signatures, const QString &logid);

// The audit entries written during this program run, newest first. Entries taken over from
// imported files are not the run's own and are left out.
StoreFetch<QList<UserLog>> runAuditEntries();

// Stores signatures and audit entries of an imported file in one transaction, each marked
// as imported. An entry is left out when the store already holds it: a signature with the
// same data set, user, meaning and time; an audit entry with the same session, user,
// operation, detail and time (so an entry this installation wrote itself is not doubled
// either). Times compare at the file's precision, the whole second. A signature for a
// reading stored here from a logger is never stored: such a reading is signed here only.
StoreResult storeImported(QList<DeviceLabel> signatures, QList<UserLog> auditEntries);

} // namespace DataSetEntries
