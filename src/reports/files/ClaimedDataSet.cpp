#include "reports/files/ClaimedDataSet.h"

#include "devices/Device.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/ReadingFingerprint.h"

#include <QLoggingCategory>
#include <QUuid>

Q_DECLARE_LOGGING_CATEGORY(lcCsf)

namespace {

// The name space of the ids files' readings take of their own (a name-based UUID).
const QUuid kOwnIds{QStringLiteral("3de50e79-a086-4c89-8bd5-18b7878ea237")};

// What the store holds under an id a file names.
struct HeldUnder
{
    QList<QByteArray> recordings; // archives of the readings stored under it
};

StoreFetch<HeldUnder> heldUnder(const QString &logid)
{
    HeldUnder held;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        StoreQuery recorded = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
        recorded.where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
        for (DeviceLog &log : ctx.findAll<DeviceLog>(recorded))
            held.recordings.append(std::move(log.data));
    });
    if (!read)
        return StoreFetch<HeldUnder>::failed(read);
    return StoreFetch<HeldUnder>::found(std::move(held));
}

} // namespace

namespace ClaimedDataSet {

QString idOfItsOwn(const QByteArray &identity)
{
    return QUuid::createUuidV5(kOwnIds, identity).toString(QUuid::Id128);
}

StoreFetch<Settled> settle(const Device &reading, const QString &named, ReadingFingerprint::Times times)
{
    if (named.isEmpty())
        return StoreFetch<Settled>::found({named, false});
    StoreFetch<HeldUnder> held = heldUnder(named);
    if (!held)
        return StoreFetch<Settled>::failed(held);
    const QString own = idOfItsOwn(ReadingFingerprint::identity(reading, times));
    if (held.value.recordings.isEmpty()) {
        // A file written from a reading that took an id of its own names that id: written
        // as a CSF file or as an archive, the reading keeps it.
        const auto other = times == ReadingFingerprint::Times::AsWritten ? ReadingFingerprint::Times::AsInstants
                                                                        : ReadingFingerprint::Times::AsWritten;
        if (named == own || named == idOfItsOwn(ReadingFingerprint::identity(reading, other)))
            return StoreFetch<Settled>::found({named, false});
        // Nothing stored to compare with: an earlier import of another file under the same id
        // would otherwise lend it its signatures.
        return StoreFetch<Settled>::found({own, false});
    }
    // One archive at a time, each let go before the next is read.
    while (!held.value.recordings.isEmpty()) {
        QString why;
        const std::shared_ptr<Device> stored = Device::unarchive(held.value.recordings.takeFirst(), &why);
        if (!stored) {
            qCWarning(lcCsf) << "the data set stored under the id a file names does not unarchive:" << why;
            continue;
        }
        if (ReadingFingerprint::sameReading(*stored, reading))
            return StoreFetch<Settled>::found({named, false});
    }
    return StoreFetch<Settled>::found({own, true});
}

} // namespace ClaimedDataSet
