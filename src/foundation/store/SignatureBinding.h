#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class StoreContext;

// What a stored signature (`DeviceLabel::digest`) is bound to, in the forms the store keeps:
// - the reading a signature made here was made on (ofReading): the digest of that reading
//   (ReadingFingerprint::signedDigest, also kept as `DeviceLog::digest`) followed by the id
//   it is stored under, so that a row copied onto another reading signs nothing there, even
//   where the two readings' data are identical;
// - a digest (32 bytes) of the file an imported one came in, its reading and signature list
//   (ClaimedDataSet), whose id is made from that digest;
// - pending: a row an earlier build wrote, bound by store step 8 to the reading stored under
//   its id, and given that reading's digest when the reading is first shown. The id is part
//   of the form, so a pending row copied under another id is no signature of that reading;
// - kept apart: a row an earlier build took over from a file that is not the stored
//   reading's (or whose file's reading cannot be known), shown with no reading.
// A row without any (written by a program that does not know the column) is bound to nothing.
namespace SignatureBinding {

// The form of a signature made here on the reading stored under `logid` whose digest is
// `readingDigest`. Store step 9 gives it to the rows bound to their reading's bare digest
// before it.
QByteArray ofReading(const QByteArray &readingDigest, const QString &logid);

// The pending form of a row stored under `logid`, as step 8 writes it in SQL
// (CAST('~' || "logid" AS BLOB)).
QByteArray pendingFor(const QString &logid);
bool isPendingFor(const QByteArray &digest, const QString &logid);
bool isPending(const QByteArray &digest);

QByteArray keptApart();
bool isKeptApart(const QByteArray &digest);

// The SQL condition under which the signature row `label` (an alias of "DeviceLabel")
// signs the data set `reading` (an alias of "DeviceLog" or its summary mirror) in this
// store: made here, and bound to it (ofReading() of its digest and its id, or pending under
// its id). The one binding every view, count and export reads.
QString signedHereSql(const QString &label, const QString &reading);

// What the store holds of the data set `logid`: whether a recording is stored under it, and
// the digest kept for it (empty when none is). Read from the summary mirror, not from behind
// the archives; `ctx` is failed when the store cannot be read.
struct StoredReading
{
    bool recorded = false;
    QByteArray digest;
};
StoredReading storedReading(StoreContext &ctx, const QString &logid);
// Keeps `digest` for the data set `logid` where none is kept yet.
bool keepDigest(StoreContext &ctx, const QString &logid, const QByteArray &digest);
// Binds the signature rows `rowIds` to `digest`.
bool bindRows(StoreContext &ctx, const QList<qint64> &rowIds, const QByteArray &digest);

} // namespace SignatureBinding
