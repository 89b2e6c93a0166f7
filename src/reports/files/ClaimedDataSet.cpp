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
    qint64 dataSets = 0;
    qint64 signaturesMadeHere = 0;
};

StoreFetch<HeldUnder> heldUnder(const QString &logid)
{
    HeldUnder held;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        StoreQuery recorded = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
        recorded.where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
        for (DeviceLog &log : ctx.findAll<DeviceLog>(recorded))
            held.recordings.append(std::move(log.data));
        if (!held.recordings.isEmpty() || ctx.failed())
            return;
        held.dataSets = ctx.count<DeviceLog>(StoreQuery::byAttribute(QStringLiteral("logid"), logid));
        const qint64 signatures = ctx.count<DeviceLabel>(StoreQuery::byAttribute(QStringLiteral("logid"), logid));
        const qint64 imported = ctx.count<DeviceLabel>(
            StoreQuery::byAttribute(QStringLiteral("logid"), logid).where(QStringLiteral("imported"), true));
        held.signaturesMadeHere = signatures - imported;
    });
    if (!read)
        return StoreFetch<HeldUnder>::failed(read);
    return StoreFetch<HeldUnder>::found(std::move(held));
}

} // namespace

namespace ClaimedDataSet {

QString idOfItsOwn(const QString &named, const QByteArray &fingerprint)
{
    return QUuid::createUuidV5(kOwnIds, named.toUtf8() + '\0' + fingerprint).toString(QUuid::Id128);
}

StoreFetch<Settled> settle(const Device &reading, const QString &named)
{
    if (named.isEmpty())
        return StoreFetch<Settled>::found({named, false});
    StoreFetch<HeldUnder> held = heldUnder(named);
    if (!held)
        return StoreFetch<Settled>::failed(held);
    if (held.value.recordings.isEmpty()) {
        const bool orphaned = held.value.dataSets == 0 && held.value.signaturesMadeHere > 0;
        if (!orphaned)
            return StoreFetch<Settled>::found({named, false});
        return StoreFetch<Settled>::found({idOfItsOwn(named, ReadingFingerprint::of(reading)), false});
    }
    const QByteArray fingerprint = ReadingFingerprint::of(reading);
    // One archive at a time, each let go before the next is read.
    while (!held.value.recordings.isEmpty()) {
        QString why;
        const std::shared_ptr<Device> stored = Device::unarchive(held.value.recordings.takeFirst(), &why);
        if (!stored) {
            qCWarning(lcCsf) << "the data set stored under the id a file names does not unarchive:" << why;
            continue;
        }
        if (ReadingFingerprint::of(*stored) == fingerprint)
            return StoreFetch<Settled>::found({named, false});
    }
    return StoreFetch<Settled>::found({idOfItsOwn(named, fingerprint), true});
}

} // namespace ClaimedDataSet
