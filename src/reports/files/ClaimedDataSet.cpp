#include "reports/files/ClaimedDataSet.h"

#include "devices/Device.h"
#include "foundation/Digests.h"
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreValue.h"
#include "reports/files/ReadingFingerprint.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcCsf)

namespace {

// The name space of the ids files' readings take of their own (a name-based UUID).
const QUuid kOwnIds{QStringLiteral("3de50e79-a086-4c89-8bd5-18b7878ea237")};

// A reading stored under an id a file names: the name it is stored under, the digest kept for
// it and the clock its archive names (when the store keeps it beside the archive); its
// archive is read only where it is needed.
struct StoredUnder
{
    qint64 row = 0;
    QString logName;
    QByteArray digest;
    std::optional<RecordingClock> clock;
};

StoreFetch<QList<StoredUnder>> heldUnder(const QString &logid)
{
    QList<StoredUnder> held;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        // The summary mirror: the columns behind the archives are not read. A start clock is
        // the one the archive names, once the history has taken it from there.
        if (!q.prepare(QStringLiteral("SELECT id, \"logName\", \"digest\", \"startClock\", \"summaryVersion\" "
                                      "FROM \"DeviceLogSummary\" WHERE \"logid\" = ? AND \"hasData\""))) {
            ctx.fail(storeErrorText(q.lastError()));
            return;
        }
        q.addBindValue(StoreValue::toSql(logid));
        if (!q.exec()) {
            ctx.fail(storeErrorText(q.lastError()));
            return;
        }
        while (q.next()) {
            StoredUnder stored;
            stored.row = q.value(0).toLongLong();
            StoreValue::fromSql(q.value(1), stored.logName);
            StoreValue::fromSql(q.value(2), stored.digest);
            const bool clockTaken = !q.value(4).isNull() && q.value(4).toLongLong() != DeviceLogSummaries::kStartClockPending;
            if (clockTaken && !q.value(3).isNull())
                stored.clock = RecordingClock::ofKeptOffset(q.value(3).toLongLong());
            held.append(std::move(stored));
        }
    });
    if (!read)
        return StoreFetch<QList<StoredUnder>>::failed(read);
    return StoreFetch<QList<StoredUnder>>::found(std::move(held));
}

StoreFetch<QByteArray> archiveOf(qint64 row)
{
    QByteArray archive;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT \"data\" FROM \"DeviceLog\" WHERE id = ?"))) {
            ctx.fail(storeErrorText(q.lastError()));
            return;
        }
        q.addBindValue(row);
        if (!q.exec()) {
            ctx.fail(storeErrorText(q.lastError()));
            return;
        }
        if (q.next())
            archive = q.value(0).toByteArray();
    });
    if (!read)
        return StoreFetch<QByteArray>::failed(read);
    return StoreFetch<QByteArray>::found(std::move(archive));
}

// A text of a signature, present or not, with its length: no two lists hash alike.
void addText(Sha256 &hash, const QString &text)
{
    const qint64 units = text.isNull() ? -1 : text.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&units), sizeof units));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))));
}

struct ListedSignature
{
    std::optional<qint64> second;
    QString username;
    QString name;
    QString label;

    bool operator<(const ListedSignature &other) const
    {
        // The texts by reference: a comparison copies no text (a hundred thousand signatures
        // take some two million comparisons to sort).
        using Key = std::tuple<bool, qint64, bool, const QString &, bool, const QString &, bool, const QString &>;
        const auto key = [](const ListedSignature &s) {
            return Key(s.second.has_value(), s.second.value_or(0), s.username.isNull(), s.username, s.name.isNull(),
                       s.name, s.label.isNull(), s.label);
        };
        return key(*this) < key(other);
    }
};

// How a CSF file's signature times enter its binding: as the file writes them (this build),
// or as the instants they were read as in the computer's zone (earlier builds, whose ids of
// a CSF file's own differed from zone to zone).
enum class SignatureTimes { AsTheFileKeepsThem, AsInstants };

// Seconds since 1970-01-01 00:00 of the wall clock a time is shown on, no zone applied.
qint64 wallSecond(const QDateTime &time)
{
    constexpr qint64 kEpochJulianDay = 2440588;
    return (time.date().toJulianDay() - kEpochJulianDay) * 86400 + time.time().msecsSinceStartOfDay() / 1000;
}

QByteArray bindingOf(const Device &reading, ReadingFingerprint::Times times, const QList<DeviceLabel> &signatures,
                     const QByteArray &fingerprint, SignatureTimes signatureTimes);

// How many signatures are stored under `logid` bound to `binding`.
StoreFetch<qint64> rowsBoundUnder(const QString &logid, const QByteArray &binding)
{
    StoreQuery query = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
    query.where(QStringLiteral("digest"), binding);
    return LocalStore::shared().count<DeviceLabel>(query);
}

} // namespace

namespace ClaimedDataSet {

QByteArray fileBinding(const Device &reading, ReadingFingerprint::Times times, const QList<DeviceLabel> &signatures,
                       const QByteArray &fingerprint)
{
    return bindingOf(reading, times, signatures, fingerprint, SignatureTimes::AsTheFileKeepsThem);
}

QByteArray earlierFileBinding(const Device &reading, const QList<DeviceLabel> &signatures, const QByteArray &fingerprint)
{
    return bindingOf(reading, ReadingFingerprint::Times::AsWritten, signatures, fingerprint, SignatureTimes::AsInstants);
}

} // namespace ClaimedDataSet

namespace {

QByteArray bindingOf(const Device &reading, ReadingFingerprint::Times times, const QList<DeviceLabel> &signatures,
                     const QByteArray &fingerprint, SignatureTimes signatureTimes)
{
    // A CSF file's signature times are wall clocks without an offset: they count as written,
    // so that the file's id is the same in every zone. An archive keeps instants.
    const bool asWritten = times == ReadingFingerprint::Times::AsWritten
                           && signatureTimes == SignatureTimes::AsTheFileKeepsThem;
    QList<ListedSignature> listed;
    listed.reserve(signatures.size());
    for (const DeviceLabel &signature : signatures) {
        std::optional<qint64> second;
        if (signature.createTime && signature.createTime->isValid())
            second = asWritten ? wallSecond(*signature.createTime) : signature.createTime->toSecsSinceEpoch();
        listed.append({second, signature.username, signature.name, signature.label});
    }
    // A file's signatures come oldest first (DataSetEntries::ownSignaturesOnce()): checked,
    // not sorted again.
    if (!std::is_sorted(listed.cbegin(), listed.cend()))
        std::sort(listed.begin(), listed.end());
    Sha256 hash;
    hash.addData("file reading 1");
    hash.addData(ReadingFingerprint::identity(reading, times, fingerprint));
    const qint64 count = listed.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&count), sizeof count));
    for (const ListedSignature &signature : std::as_const(listed)) {
        const qint64 second = signature.second.value_or(0);
        hash.addData(QByteArrayView(signature.second ? "t" : "-"));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&second), sizeof second));
        addText(hash, signature.username);
        addText(hash, signature.name);
        addText(hash, signature.label);
    }
    return hash.result();
}

} // namespace

namespace ClaimedDataSet {

QString idOfItsOwn(const QByteArray &binding)
{
    return QUuid::createUuidV5(kOwnIds, binding).toString(QUuid::Id128);
}

StoreFetch<Settled> settle(const Device &reading, const QString &named, ReadingFingerprint::Times times,
                           const QList<DeviceLabel> &signatures)
{
    const QByteArray fingerprint = ReadingFingerprint::of(reading);
    const auto ofItsOwn = [&](ReadingFingerprint::Times as, bool told = false) {
        Settled settled;
        settled.binding = fileBinding(reading, as, signatures, fingerprint);
        settled.logid = idOfItsOwn(settled.binding);
        settled.notTheStoredReading = told;
        return settled;
    };
    // A CSF file an earlier build imported in this zone took the id its signature times gave
    // as instants here: imported again, it keeps that id where its rows are stored under it
    // and none under the id it takes now, so nothing of it is stored twice.
    const auto asImportedBefore = [&](Settled own) -> StoreFetch<Settled> {
        if (signatures.isEmpty())
            return StoreFetch<Settled>::found(std::move(own));
        const StoreFetch<qint64> now = rowsBoundUnder(own.logid, own.binding);
        if (!now)
            return StoreFetch<Settled>::failed(now);
        own.signaturesStored = now.value > 0;
        if (times != ReadingFingerprint::Times::AsWritten || own.signaturesStored)
            return StoreFetch<Settled>::found(std::move(own));
        const QByteArray earlier = earlierFileBinding(reading, signatures, fingerprint);
        if (earlier == own.binding)
            return StoreFetch<Settled>::found(std::move(own));
        const QString earlierId = idOfItsOwn(earlier);
        const StoreFetch<qint64> before = rowsBoundUnder(earlierId, earlier);
        if (!before)
            return StoreFetch<Settled>::failed(before);
        if (before.value > 0) {
            own.binding = earlier;
            own.logid = earlierId;
            own.signaturesStored = true;
        }
        return StoreFetch<Settled>::found(std::move(own));
    };
    if (named.isEmpty())
        return asImportedBefore(ofItsOwn(times));
    StoreFetch<QList<StoredUnder>> held = heldUnder(named);
    if (!held)
        return StoreFetch<Settled>::failed(held);
    if (held.value.isEmpty()) {
        // A file written from a reading that took an id of its own names that id: written
        // as a CSF file or as an archive, the reading keeps it, and its signatures their
        // binding.
        const Settled own = ofItsOwn(times);
        if (named == own.logid)
            return StoreFetch<Settled>::found(own);
        const Settled other = ofItsOwn(times == ReadingFingerprint::Times::AsWritten ? ReadingFingerprint::Times::AsInstants
                                                                                    : ReadingFingerprint::Times::AsWritten);
        if (named == other.logid)
            return StoreFetch<Settled>::found(other);
        // Nothing stored to compare with: an earlier import of another file under the same id
        // would otherwise lend it its signatures.
        return asImportedBefore(own);
    }
    // One archive at a time, each let go before the next is read.
    while (!held.value.isEmpty()) {
        const StoredUnder candidate = held.value.takeFirst();
        // A reading on the clock its archive names is written on that clock alone: its digest
        // tells a file of other data or other times without reading the archive.
        if (candidate.clock && !candidate.digest.isEmpty()
            && ReadingFingerprint::signedDigestOn(reading, *candidate.clock, fingerprint) != candidate.digest)
            continue;
        const StoreFetch<QByteArray> archive = archiveOf(candidate.row);
        if (!archive)
            return StoreFetch<Settled>::failed(archive);
        const std::optional<RecordingClock> namedClock = Device::archivedClock(archive.value);
        if (namedClock && !candidate.digest.isEmpty()
            && ReadingFingerprint::signedDigestOn(reading, *namedClock, fingerprint) != candidate.digest)
            continue;
        QString why;
        std::shared_ptr<Device> stored = Device::unarchive(archive.value, &why);
        if (!stored) {
            qCWarning(lcCsf) << "the data set stored under the id a file names does not unarchive:" << why;
            continue;
        }
        const ReadingFingerprint::Match match = ReadingFingerprint::compare(*stored, namedClock, reading, times, fingerprint);
        if (match != ReadingFingerprint::Match::Other) {
            // As the history opens it: the archive does not hold the name it is stored under.
            stored->logid = named;
            if (!candidate.logName.isEmpty())
                stored->logName = candidate.logName;
            Settled same;
            same.logid = named;
            same.storedReading = std::move(stored);
            same.onAnotherClock = match == ReadingFingerprint::Match::SameOnAnotherClock;
            return StoreFetch<Settled>::found(same);
        }
    }
    return asImportedBefore(ofItsOwn(times, true));
}

} // namespace ClaimedDataSet
