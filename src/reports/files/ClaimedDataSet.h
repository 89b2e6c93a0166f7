#pragma once

#include "foundation/store/StoreResult.h"

#include <QByteArray>
#include <QString>

class Device;

#include "reports/files/ReadingFingerprint.h"

// Which data set a reading from a data file is, when the file names one (a CSF file's
// "logid", the one id an ACVN archive's signatures name). Signatures belong to the readings
// they were made on, and every view and export shows the store's signatures of an id for a
// reading of that id: a file is the reading it names only when a reading is stored here
// under that id and holds the same readings (ReadingFingerprint::sameReading). Otherwise it
// takes an id of its own, made from its data, so that no two files' signatures are pooled
// under one id (a reading that was only imported keeps no data to tell it by), the same
// file takes the same id at every import, and a file written from it names that id again.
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
// - a reading stored here under `named` holding the same readings: `named`, with the
//   store's signatures;
// - such a reading with other data, or one that cannot be read to tell: an id of its own
//   (notTheStoredReading);
// - no reading stored under `named` (nothing, a listed cloud record, signatures of an
//   earlier import or left behind by a deletion): an id of its own, unless `named` is that
//   id already.
// `times` says how the file keeps its times (ReadingFingerprint::identity). A blank `named`
// stays as it is. Fails only when the store cannot be read.
StoreFetch<Settled> settle(const Device &reading, const QString &named, ReadingFingerprint::Times times);

// The id a file's reading takes of its own: the same for the same data
// (ReadingFingerprint::identity), so that importing the file again stores its signatures
// once; 32 lower-case hexadecimal digits, as every data set id.
QString idOfItsOwn(const QByteArray &identity);

} // namespace ClaimedDataSet
