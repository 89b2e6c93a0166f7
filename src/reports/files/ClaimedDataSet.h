#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"
#include "reports/files/ReadingFingerprint.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class Device;

// Which data set a reading from a data file is. Signatures belong to what they were made on
// or came with, and every view and export shows a reading's signatures by its id: a file is
// the reading it names only when a reading is stored here under that id and the file holds
// it, its times where this program writes them (ReadingFingerprint::compare). Otherwise it
// takes an id of its own, made from its data and its signature list, so that no two files'
// signatures are pooled under one id (a reading that was only imported keeps no data to
// tell it by; two files of the same data may carry different signatures), the same file
// takes the same id at every import, and a file written from it names that id again.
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
    // The file is the reading stored under its id: that reading as the store keeps it, shown
    // in the file's place with the store's signatures (the file's own are not its).
    std::shared_ptr<Device> storedReading;
    // ... whose times the file showed on another clock or in another zone. The user is told.
    bool onAnotherClock = false;
    // A reading under an id of its own (none for the stored reading): what its signatures
    // are bound to, the digest its id is made from (fileBinding).
    QByteArray binding;
    // ... whose signatures an earlier import of the file stored already, bound to it: in
    // another zone a CSF file's signature times, which carry no offset, read as other
    // instants, and would be stored again.
    bool signaturesStored = false;
};

// The id `reading` takes for the id `named` its file gives, `signatures` the file's own
// (DataSetEntries::ownSignaturesOnce):
// - a reading stored here under `named` whose data and times the file holds: `named`, with
//   that reading (storedReading);
// - such a reading with other data or other times, or one that cannot be read to tell: an
//   id of its own (notTheStoredReading);
// - no reading stored under `named` (nothing, a listed cloud record, signatures of an
//   earlier import or left behind by a deletion), or none named: an id of its own, unless
//   `named` is that id already.
// `times` says how the file keeps its times (ReadingFingerprint::identity). Fails only when
// the store cannot be read.
StoreFetch<Settled> settle(const Device &reading, const QString &named, ReadingFingerprint::Times times,
                           const QList<DeviceLabel> &signatures);

// What a file's reading and its signatures are bound to: a digest of its data and times
// (ReadingFingerprint::identity) and of every signature it lists (signer, full name,
// meaning, second; in any order, each text unit for unit). A CSF file's signature times
// (`times` AsWritten) count as the wall clock the file writes, with no zone applied, so the
// same file is bound alike in every zone.
// `fingerprint`: ReadingFingerprint::of(reading), when already worked out.
QByteArray fileBinding(const Device &reading, ReadingFingerprint::Times times, const QList<DeviceLabel> &signatures,
                       const QByteArray &fingerprint = {});

// fileBinding() as builds before took it: a CSF file's signature times as the instants the
// computer's zone reads them as. What an earlier import of the file in this zone stored its
// signatures under (settle() keeps that id where they are).
QByteArray earlierFileBinding(const Device &reading, const QList<DeviceLabel> &signatures,
                              const QByteArray &fingerprint = {});

// The id a file's reading takes of its own, from its binding: the same for the same file, so
// that importing it again stores its signatures once; 32 lower-case hexadecimal digits, as
// every data set id.
QString idOfItsOwn(const QByteArray &binding);

} // namespace ClaimedDataSet
