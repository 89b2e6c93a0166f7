#pragma once

#include "foundation/store/StoreResult.h"

#include <QByteArray>
#include <QString>

class Device;

// Which data set a reading from a data file is, when the file names one (a CSF file's
// "logid", the one id an ACVN archive's signatures name). The store's signatures of an id
// attest the reading stored under it, and every view and export shows them for a reading
// of that id: a file is that reading only when it holds the same data (ReadingFingerprint).
// Otherwise it is a file from elsewhere under an id of its own, so that the store's
// signatures are not shown for it and nothing of it is stored under the stored reading's id.
//
// Reads the store and never writes it. A stored reading is unarchived to be compared, which
// takes a while for a long one: call it off the UI thread.
namespace ClaimedDataSet {

struct Settled
{
    // The id the reading is shown, exported and stored under.
    QString logid;
    // The file named a reading stored here but holds other data: the reading took an id of
    // its own, and its signatures count as the file's. The user is to be told.
    bool notTheStoredReading = false;
};

// The id `reading` takes for the id `named` its file gives:
// - a reading stored here under `named` (a recording of a logger) holding the same data:
//   `named`, with the store's signatures;
// - such a reading with other data, or one that cannot be read to tell: an id of its own
//   (notTheStoredReading);
// - no data set stored under `named` while the store holds signatures made here for it
//   (a reading deleted by a build that left its signatures behind): an id of its own, since
//   nothing is left to show that those signatures were given to this data;
// - otherwise (nothing stored under `named`, or only what files brought): `named`.
// A blank `named` stays as it is. Fails only when the store cannot be read.
StoreFetch<Settled> settle(const Device &reading, const QString &named);

// The id a file's reading takes in place of `named`: the same for the same data, so that
// importing the file again stores its signatures once; 32 lower-case hexadecimal digits, as
// every data set id.
QString idOfItsOwn(const QString &named, const QByteArray &fingerprint);

} // namespace ClaimedDataSet
