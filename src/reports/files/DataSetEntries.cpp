#include "reports/files/DataSetEntries.h"

#include "devices/Device.h"
#include "foundation/Constants.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>

namespace {

// A condition on an attribute that may be absent: an absent value matches only absent ones.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant optionalValue(const std::optional<qint16> &value)
{
    return value ? QVariant(qint64(*value)) : QVariant();
}

// Data files give times in whole seconds, the store keeps milliseconds: a file's time
// stands for the whole second it names.
void sameSecond(StoreQuery &query, const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid()) {
        query.where(QStringLiteral("createTime"), QVariant());
        return;
    }
    const qint64 ms = time->toMSecsSinceEpoch();
    const qint64 second = ms - ((ms % 1000) + 1000) % 1000;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(second, time->timeZone());
    query.where(QStringLiteral("createTime"), StoreQuery::Op::GreaterOrEqual, from)
        .where(QStringLiteral("createTime"), StoreQuery::Op::Less, from.addMSecs(1000));
}

bool alreadyStored(StoreContext &ctx, const DeviceLabel &signature)
{
    StoreQuery query;
    query.where(QStringLiteral("logid"), textValue(signature.logid))
        .where(QStringLiteral("username"), textValue(signature.username))
        .where(QStringLiteral("label"), textValue(signature.label));
    sameSecond(query, signature.createTime);
    return ctx.count<DeviceLabel>(query) > 0;
}

bool alreadyStored(StoreContext &ctx, const UserLog &entry)
{
    StoreQuery query;
    query.where(QStringLiteral("loginid"), textValue(entry.loginid))
        .where(QStringLiteral("username"), textValue(entry.username))
        .where(QStringLiteral("opttype"), optionalValue(entry.opttype))
        .where(QStringLiteral("detail"), textValue(entry.detail));
    sameSecond(query, entry.createTime);
    return ctx.count<UserLog>(query) > 0;
}

// A reading stored here from a logger: its signatures are made here, by the signing
// dialog, and by nothing a file says.
bool isLocalReading(StoreContext &ctx, const QString &logid)
{
    if (logid.isEmpty())
        return false;
    StoreQuery query;
    query.where(QStringLiteral("logid"), logid).where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
    return ctx.count<DeviceLog>(query) > 0;
}

} // namespace

namespace DataSetEntries {

StoreFetch<QList<DeviceLabel>> signatures(const std::optional<QString> &logid)
{
    // Without an id there is no data set to have been signed; a condition on an absent id
    // would match every unattributed signature instead.
    if (!logid || logid->isNull())
        return StoreFetch<QList<DeviceLabel>>::found({});
    return LocalStore::shared().findAll<DeviceLabel>(QStringLiteral("logid"), *logid, QStringLiteral("createTime"),
                                                     false);
}

QList<DeviceLabel> ownSignaturesOnce(QList<DeviceLabel> signatures, const QString &logid)
{
    signatures.removeIf([&logid](const DeviceLabel &s) { return !s.logid.isEmpty() && s.logid != logid; });
    // A file gives whole seconds; a time that is absent sorts after every time.
    const auto second = [](const DeviceLabel &s) {
        return s.createTime && s.createTime->isValid() ? std::optional<qint64>(s.createTime->toSecsSinceEpoch())
                                                       : std::nullopt;
    };
    std::stable_sort(signatures.begin(), signatures.end(), [&second](const DeviceLabel &a, const DeviceLabel &b) {
        const std::optional<qint64> x = second(a);
        const std::optional<qint64> y = second(b);
        return x && (!y || *x < *y);
    });
    QList<DeviceLabel> once;
    for (const DeviceLabel &signature : std::as_const(signatures)) {
        const bool twin = std::any_of(once.cbegin(), once.cend(), [&](const DeviceLabel &kept) {
            return kept.username == signature.username && kept.name == signature.name && kept.label == signature.label
                   && second(kept) == second(signature);
        });
        if (!twin)
            once.append(signature);
    }
    return once;
}

QList<DeviceLabel> carriedSignatures(const Device &device)
{
    QList<DeviceLabel> carried;
    if (!device.deviceLabel)
        return carried;
    for (const std::shared_ptr<DeviceLabelModel> &model : *device.deviceLabel) {
        if (!model)
            continue;
        DeviceLabel signature;
        signature.logid = model->logid;
        signature.label = model->label;
        signature.username = model->username;
        signature.name = model->name;
        signature.createTime = model->createTime;
        signature.imported = true;
        carried.append(signature);
    }
    return ownSignaturesOnce(std::move(carried), device.logid.value_or(QString()));
}

StoreFetch<QList<DeviceLabel>> signaturesShown(const Device &device)
{
    if (device.deviceLabel && !device.deviceLabel->isEmpty())
        return StoreFetch<QList<DeviceLabel>>::found(carriedSignatures(device));
    if (!device.logid || device.logid->isEmpty())
        return StoreFetch<QList<DeviceLabel>>::found({});
    return LocalStore::shared().findAll<DeviceLabel>(QStringLiteral("logid"), *device.logid,
                                                     QStringLiteral("createTime"), true);
}

StoreFetch<QList<UserLog>> runAuditEntries()
{
    StoreFetch<QList<UserLog>> fetch = LocalStore::shared().findAll<UserLog>(
        QStringLiteral("loginid"), Constants::getInstance()->loginid(), QStringLiteral("createTime"), false);
    if (fetch)
        fetch.value.removeIf([](const UserLog &entry) { return entry.imported.value_or(false); });
    return fetch;
}

StoreResult storeImported(QList<DeviceLabel> signatures, QList<UserLog> auditEntries)
{
    if (signatures.isEmpty() && auditEntries.isEmpty())
        return StoreResult::success();
    return LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Checked one by one inside the transaction, so that twins within the file are
        // stored once as well.
        for (DeviceLabel &signature : signatures) {
            signature.imported = true;
            if (!alreadyStored(ctx, signature) && !isLocalReading(ctx, signature.logid) && !ctx.failed())
                ctx.save(signature);
        }
        for (UserLog &entry : auditEntries) {
            entry.imported = true;
            if (!alreadyStored(ctx, entry) && !ctx.failed())
                ctx.save(entry);
        }
        return !ctx.failed();
    });
}

} // namespace DataSetEntries
