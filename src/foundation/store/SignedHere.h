#pragma once

#include "foundation/store/StoreResult.h"

#include <QString>

class LocalStore;

// Whether a data set is signed in this store: by a signature made here on it. A signature
// that an imported data file brought along was made on another installation: it is shown,
// marked, but signs nothing here; nor does one made on another reading and copied onto this
// one (SignatureBinding). So neither makes a data set count as signed (history mark, cloud
// upload).
namespace SignedHere {

StoreFetch<bool> dataSet(LocalStore &store, const QString &logid);

} // namespace SignedHere
