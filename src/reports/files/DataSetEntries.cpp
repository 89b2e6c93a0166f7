#include "reports/files/DataSetEntries.h"

#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"

namespace {

// A condition on an attribute that may be absent: an absent value matches only absent ones.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant optionalValue(const std::optional<QDateTime> &value)
{
    return value && value->isValid() ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<qint16> &value)
{
    return value ? QVariant(qint64(*value)) : QVariant();
}

bool alreadyStored(StoreContext &ctx, const DeviceLabel &signature)
{
    StoreQuery query;
    query.where(QStringLiteral("logid"), textValue(signature.logid))
        .where(QStringLiteral("username"), textValue(signature.username))
        .where(QStringLiteral("createTime"), optionalValue(signature.createTime))
        .where(QStringLiteral("label"), textValue(signature.label));
    return ctx.count<DeviceLabel>(query) > 0;
}

bool alreadyStored(StoreContext &ctx, const UserLog &entry)
{
    StoreQuery query;
    query.where(QStringLiteral("loginid"), textValue(entry.loginid))
        .where(QStringLiteral("createTime"), optionalValue(entry.createTime))
        .where(QStringLiteral("opttype"), optionalValue(entry.opttype))
        .where(QStringLiteral("detail"), textValue(entry.detail));
    return ctx.count<UserLog>(query) > 0;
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
            if (!alreadyStored(ctx, signature) && !ctx.failed())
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
