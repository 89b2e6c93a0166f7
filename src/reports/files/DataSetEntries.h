#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Device;
class DeviceLabelModel;

// What the data files take from the local store besides the reading itself.
namespace DataSetEntries {

// The signature rows of a data set, as every view and export takes them.
struct SignatureRows
{
    // The data set's signatures, oldest first, each once: the one answer for every view,
    // export and count of a reading (the signature list, the PDF, the workbook, the CSF and
    // the ACVN file). A reading stored here: the rows stored under its id that are bound to
    // it, made here on it (SignatureBinding; an earlier build's row pending under its id is
    // bound to it here, once). A reading from a data file (under an id of its own, or
    // without an id): the signatures the file carries (carriedSignatures()), bound to it.
    QList<DeviceLabel> shown;
    // Rows stored under its id that are bound to something else: made on another reading and
    // copied under this id, written without what they are bound to, or for a reading from a
    // file rows that came with another file. Never its signatures; the signature list shows
    // them apart, with a notice. Rows an earlier build took over from a file that is not the
    // reading's are kept apart and in neither list.
    QList<DeviceLabel> notItsOwn;
    // The copy shown is a view of the stored reading whose alarm limits are not those the
    // reading was signed with (the threshold editor changed them on screen); only while it
    // lists signatures.
    bool limitsNotSigned = false;
};
// A stored reading's signatures are listed with every view of it, as the same rows: the
// reading as stored, or a copy of it whose limits were changed on screen or whose statistics
// were recomputed for a range (ReadingFingerprint::recordingDigest); the view is told apart
// (limitsNotSigned, signedOnNotes()). A copy under its id with other records, marks, times,
// logger or settings is no view of it, and lists none.
StoreFetch<SignatureRows> signatureRows(const Device &device);
// signatureRows().shown.
StoreFetch<QList<DeviceLabel>> signaturesShown(const Device &device);

// What the signature rows of a file's reading (one bound to its file, under an id) are made
// from, taken from the reading: its id, the digest binding it to its file and the
// signatures the file carries (the list shared, not copied). Their rows can then be listed
// on any thread while the reading stays with its page.
struct FileSignatures
{
    QString logid;
    QByteArray binding;
    QList<std::shared_ptr<DeviceLabelModel>> carried;
};
// Of a file's reading; none for any other (a stored reading, or one without an id).
std::optional<FileSignatures> fileSignatures(const Device &device);
// The file carries so many signatures (2,000 or more) that listing them is worth a thread.
bool listsManySignatures(const FileSignatures &file);
// signatureRows() of the file's reading `file` was taken from.
StoreFetch<SignatureRows> signatureRows(const FileSignatures &file);

// What a view or an export of `device` shows otherwise than the reading its signatures
// were made on, translated, for the user to read beside them: the limits shown are not
// those signed; the records exported (`exported`, none: all of them) are a range of the
// reading, told by its first and last record and their count. None without signatures.
QStringList signedOnNotes(const SignatureRows &rows, const Device &device, const DeviceDataRecordList *exported);
// The signatures a data file written from `device` lists (signaturesShown()), each meaning
// followed by signedOnNotes(), the one place a file keeps beside a signature.
StoreFetch<QList<DeviceLabel>> signaturesExported(const Device &device, const DeviceDataRecordList *exported);

// The reading stored under `logid`, unarchived; none when none is stored there or it does
// not unarchive.
StoreFetch<std::shared_ptr<Device>> storedReading(const QString &logid);

// The digest of the reading stored under `logid` (ReadingFingerprint::signedDigest), which
// the signatures made on it keep: as the store keeps it, else worked out from its archive
// once and kept. Empty when no reading is stored there or it does not unarchive.
StoreFetch<QByteArray> storedReadingDigest(const QString &logid);

// The audit entries listed with a reading in its reports, oldest first: those of the run it
// was read in (a reading of this run, or one without a run: this run's), but entries taken
// over from a data file of another data set.
StoreFetch<QList<UserLog>> auditEntriesOf(const Device &device);

// The signatures a data set from a file carries, as they are shown: its own, each once,
// oldest first (ownSignaturesOnce()), all marked imported and naming its id. None when it
// carries none. A
// data set without an id (an ACVN archive whose signatures name no one data set) owns every
// signature it carries.
QList<DeviceLabel> carriedSignatures(const Device &device);

// The signatures of the data set `logid` among those a file lists: one that names another
// data set is left out (it is not this data set's, and would be stored under that id), a
// twin (same signer, full name, meaning and second) is kept once, and the rest come oldest
// first; one without a time comes last. A signature without an id counts as the data set's.
QList<DeviceLabel> ownSignaturesOnce(QList<DeviceLabel> signatures, const QString &logid);

// What the search for an earlier import found (value), or that it was cancelled (failed,
// `cancelled`, no reason), or why the store could not be read.
struct EarlierImport : StoreFetch<std::optional<QString>>
{
    bool cancelled = false;
};

// What an earlier import of a file that names no data set (or no session) stored its
// entries under, so that importing it again stores nothing twice: a data set that holds
// every one of `signatures`, or a session that holds every one of `entries` (each told
// apart as storeImported() does), found among those holding the first timed entry as taken
// over from a file; of several, the one stored earliest. None when no such group holds them
// all, or none has a time to tell them by. Each candidate is asked once, and the search ends
// at the first that holds them all; the store is read a few candidates at a time, so other
// work on it goes on meanwhile, and `cancel` (optional, may be set from any thread) is
// looked at before each page.
EarlierImport earlierImportOf(const QList<DeviceLabel> &signatures, const std::atomic<bool> *cancel = nullptr);
EarlierImport earlierSessionOf(const QList<UserLog> &entries, const std::atomic<bool> *cancel = nullptr);

// The audit entries written during this program run, newest first. Entries taken over from
// imported files are not the run's own and are left out.
StoreFetch<QList<UserLog>> runAuditEntries();

// How storing a file's entries reports and stops.
struct ImportControl
{
    // Entries looked at of all (signatures first, then audit entries): on the store's thread
    // before each batch, and (total, total) on the calling thread once they are committed.
    std::function<void(qint64 done, qint64 total)> progress;
    // May be set from any thread: checked before each batch and before the commit; once
    // seen, nothing of the file is stored.
    const std::atomic<bool> *cancel = nullptr;
};

// What storeImported() did: everything stored (true); or nothing, because the import was
// cancelled (`cancelled`, no reason) or the store failed (the reason).
struct ImportStored : StoreResult
{
    bool cancelled = false;
};

// Stores signatures and audit entries of an imported file in one transaction, each marked
// as imported. An entry is left out when the store already holds it: a signature with the
// same data set, user, meaning and time; an audit entry with the same session, user,
// operation, detail and time that this installation wrote itself (so such an entry is not
// doubled), or that a file of the same data set brought. Signatures keep what they are
// bound to (`digest`, as given), audit entries the data set they name. Texts compare unit for unit, as the store keeps them (a surrogate standing alone,
// a noncharacter or a leading byte-order mark included; an absent text matches only an absent
// one); times compare at the file's precision, the whole second. A signature for a reading
// stored here from a logger is never stored: such a reading is signed here only. What the
// store holds is fetched once per data set (signatures) and per session (audit entries), so
// the work grows with the number of entries, not with its square, whatever their texts.
ImportStored storeImported(QList<DeviceLabel> signatures, QList<UserLog> auditEntries,
                           const ImportControl &control = {});

} // namespace DataSetEntries
