#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QString>

class LocalStore;

// Whether a data set is signed in this store. A signature that an imported data file
// brought along was made on another installation: it is shown, marked, but signs nothing
// here, so it never makes a data set count as signed (history mark, cloud upload).
namespace SignedHere {

bool any(const QList<DeviceLabel> &signatures);
StoreFetch<bool> dataSet(LocalStore &store, const QString &logid);

} // namespace SignedHere
