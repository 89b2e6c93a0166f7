#include "reports/files/ClaimedDataSet.h"

#include "devices/Device.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/ReadingFingerprint.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcCsf)

namespace {

// The name space of the ids files' readings take of their own (a name-based UUID).
const QUuid kOwnIds{QStringLiteral("3de50e79-a086-4c89-8bd5-18b7878ea237")};

// What the store holds under an id a file names.
struct HeldUnder
{
    QList<DeviceLog> recordings; // the readings stored under it, with their archives
};

StoreFetch<HeldUnder> heldUnder(const QString &logid)
{
    HeldUnder held;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        StoreQuery recorded = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
        recorded.where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
        held.recordings = ctx.findAll<DeviceLog>(recorded);
    });
    if (!read)
        return StoreFetch<HeldUnder>::failed(read);
    return StoreFetch<HeldUnder>::found(std::move(held));
}

// A text of a signature, present or not, with its length: no two lists hash alike.
void addText(QCryptographicHash &hash, const QString &text)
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
        const auto key = [](const ListedSignature &s) {
            return std::make_tuple(s.second.has_value(), s.second.value_or(0), s.username.isNull(), s.username,
                                   s.name.isNull(), s.name, s.label.isNull(), s.label);
        };
        return key(*this) < key(other);
    }
};

} // namespace

namespace ClaimedDataSet {

QByteArray fileBinding(const Device &reading, ReadingFingerprint::Times times, const QList<DeviceLabel> &signatures)
{
    QList<ListedSignature> listed;
    listed.reserve(signatures.size());
    for (const DeviceLabel &signature : signatures) {
        std::optional<qint64> second;
        if (signature.createTime && signature.createTime->isValid())
            second = signature.createTime->toSecsSinceEpoch();
        listed.append({second, signature.username, signature.name, signature.label});
    }
    std::sort(listed.begin(), listed.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("file reading 1");
    hash.addData(ReadingFingerprint::identity(reading, times));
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

QString idOfItsOwn(const QByteArray &binding)
{
    return QUuid::createUuidV5(kOwnIds, binding).toString(QUuid::Id128);
}

StoreFetch<Settled> settle(const Device &reading, const QString &named, ReadingFingerprint::Times times,
                           const QList<DeviceLabel> &signatures)
{
    const QByteArray binding = fileBinding(reading, times, signatures);
    const QString own = idOfItsOwn(binding);
    Settled ofItsOwn;
    ofItsOwn.logid = own;
    ofItsOwn.binding = binding;
    if (named.isEmpty())
        return StoreFetch<Settled>::found(ofItsOwn);
    StoreFetch<HeldUnder> held = heldUnder(named);
    if (!held)
        return StoreFetch<Settled>::failed(held);
    if (held.value.recordings.isEmpty()) {
        // A file written from a reading that took an id of its own names that id: written
        // as a CSF file or as an archive, the reading keeps it, and its signatures their
        // binding.
        if (named == own)
            return StoreFetch<Settled>::found(ofItsOwn);
        const auto other = times == ReadingFingerprint::Times::AsWritten ? ReadingFingerprint::Times::AsInstants
                                                                        : ReadingFingerprint::Times::AsWritten;
        const QByteArray otherBinding = fileBinding(reading, other, signatures);
        if (named == idOfItsOwn(otherBinding)) {
            Settled kept;
            kept.logid = named;
            kept.binding = otherBinding;
            return StoreFetch<Settled>::found(kept);
        }
        // Nothing stored to compare with: an earlier import of another file under the same id
        // would otherwise lend it its signatures.
        return StoreFetch<Settled>::found(ofItsOwn);
    }
    // One archive at a time, each let go before the next is read.
    while (!held.value.recordings.isEmpty()) {
        const DeviceLog log = held.value.recordings.takeFirst();
        const QByteArray &archive = log.data;
        QString why;
        std::shared_ptr<Device> stored = Device::unarchive(archive, &why);
        if (!stored) {
            qCWarning(lcCsf) << "the data set stored under the id a file names does not unarchive:" << why;
            continue;
        }
        const ReadingFingerprint::Match match =
            ReadingFingerprint::compare(*stored, Device::archivedClock(archive), reading, times);
        if (match != ReadingFingerprint::Match::Other) {
            // As the history opens it: the archive does not hold the name it is stored under.
            stored->logid = named;
            if (!log.logName.isEmpty())
                stored->logName = log.logName;
            Settled same;
            same.logid = named;
            same.storedReading = std::move(stored);
            same.onAnotherClock = match == ReadingFingerprint::Match::SameOnAnotherClock;
            return StoreFetch<Settled>::found(same);
        }
    }
    ofItsOwn.notTheStoredReading = true;
    return StoreFetch<Settled>::found(ofItsOwn);
}

} // namespace ClaimedDataSet
