/*
 * Reads data sets from the narrow summary table, without touching their archives. columns()
 * derives the column list from EntityTraits<DeviceLog>, selectSql builds the query from it, and
 * run walks the same traits again to put each result column into its member. That works only while
 * both walks skip the same fields in the same order, which is why both ask isArchive. The
 * functions taking a LocalStore run their query inside store.read and turn its outcome into a
 * StoreFetch; a failed query is reported through StoreContext::fail.
 */
#include "foundation/store/DeviceLogSummary.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/store/EntityTraits.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/store/StoreContext.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreValue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <type_traits>

namespace {

// Decides by the exact attribute name, case included, which fields a summary leaves out. Renaming
// one of these three members in DeviceLog without changing it here would make the query ask for
// the archive as a summary column.
bool isArchive(const char *name)
{
    return qstrcmp(name, "data") == 0 || qstrcmp(name, "config") == 0 || qstrcmp(name, "statistics") == 0;
}

// The narrow mirror of the summary columns that the store keeps up to date: the wide table
// holds them behind the archives' overflow pages. A data set counts as signed by the
// signatures made here on it (SignatureBinding); one a data file brought is no signature of
// this store, and one copied onto it from another reading signs nothing.
QString selectSql(const QString &where)
{
    // `where` is either empty or a clause that starts with a space and names the table as `d`,
    // since it is joined directly after that alias. The result holds the id first, then the
    // columns, then `hasData` and the signed flag; run relies on these places. Ordering by id as
    // well keeps data sets with an equal `logTime` in a fixed order.
    QStringList quoted;
    for (const QString &column : DeviceLogSummaries::columns())
        quoted.append(QStringLiteral("d.\"%1\"").arg(column));
    return QStringLiteral("SELECT d.id, %1, d.\"hasData\", "
                          "EXISTS (SELECT 1 FROM \"DeviceLabel\" l WHERE l.\"logid\" = d.\"logid\" AND %3) "
                          "FROM \"DeviceLogSummary\" d%2 ORDER BY d.\"logTime\" DESC, d.id DESC")
        .arg(quoted.join(QStringLiteral(", ")), where,
             SignatureBinding::signedHereSql(QStringLiteral("l"), QStringLiteral("d")));
}

// Runs the summary query with `values` bound to the question marks of `where` in order. On failure
// it tells the context and returns an empty list, so a caller must look at the store's outcome to
// tell that from no match.
QList<DeviceLogSummary> run(StoreContext &ctx, const QString &where, const QVariantList &values)
{
    QList<DeviceLogSummary> rows;
    QSqlQuery q(ctx.database());
    // Rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(selectSql(where))) {
        ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
        return rows;
    }
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
        return rows;
    }
    // The place of `hasData`, just after the id and the columns. DeviceLog has 63 attributes,
    // three of them archives, so 60 columns fill places 1 to 60, `hasData` is 61 and the signed
    // flag 62.
    const int extras = int(DeviceLogSummaries::columns().size()) + 1;
    while (q.next()) {
        DeviceLogSummary row;
        row.log.rowId = q.value(0).toLongLong();
        // Advances only for fields that were selected: `startTime` is read from place 4, the
        // archives are skipped without counting, and `maxTemp` comes from place 5. Counting a
        // skipped field would shift every later value into the wrong member.
        int column = 1;
        EntityTraits<DeviceLog>::fields(row.log, [&](const char *name, auto &member) {
            if (isArchive(name))
                return;
            const QVariant value = q.value(column++);
            // Chosen at compile time by the member's type. A date column holds milliseconds since
            // the epoch, so 0 is a real instant, the start of 1970 in UTC, and only an SQL null
            // clears the member.
            if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::optional<QDateTime>>) {
                // The same instants in UTC: a local-time date costs a time-zone lookup to
                // make, thousands of them a noticeable wait; displays convert what they show.
                if (value.isNull())
                    member.reset();
                else
                    member = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), QTimeZone::utc());
            } else {
                StoreValue::fromSql(value, member);
            }
        });
        row.hasData = q.value(extras).toBool();
        row.isSigned = q.value(extras + 1).toBool();
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

namespace DeviceLogSummaries {

const QStringList &columns()
{
    // Built once, on the first call. Only the names matter, so a default DeviceLog is enough to
    // walk the fields.
    static const QStringList names = [] {
        QStringList list;
        DeviceLog log;
        EntityTraits<DeviceLog>::fields(std::as_const(log), [&](const char *name, const auto &) {
            if (!isArchive(name))
                list.append(QString::fromLatin1(name));
        });
        return list;
    }();
    return names;
}

QList<DeviceLogSummary> fetchAll(StoreContext &ctx)
{
    return run(ctx, QString(), {});
}

StoreFetch<QList<DeviceLogSummary>> fetchAll(LocalStore &store)
{
    QList<DeviceLogSummary> rows;
    // The rows leave the callback by reference and are handed on only when the read succeeded.
    const StoreResult outcome = store.read([&](StoreContext &ctx) { rows = fetchAll(ctx); });
    return outcome ? StoreFetch<QList<DeviceLogSummary>>::found(std::move(rows))
                   : StoreFetch<QList<DeviceLogSummary>>::failed(outcome);
}

StoreFetch<QStringList> undescribed(LocalStore &store, int limit)
{
    QStringList logids;
    const StoreResult outcome = store.read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        // A null `summaryVersion` means never described, which differs from 0
        // (kStartClockPending). Without an ORDER BY, the database decides which rows make up the
        // limited batch.
        q.prepare(QStringLiteral("SELECT \"logid\" FROM \"DeviceLogSummary\" WHERE \"summaryVersion\" IS NULL "
                                 "AND \"hasData\" LIMIT ?"));
        q.addBindValue(limit);
        if (!q.exec()) {
            ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
            return;
        }
        while (q.next()) {
            QString logid;
            StoreValue::fromSql(q.value(0), logid);
            logids.append(logid);
        }
    });
    return outcome ? StoreFetch<QStringList>::found(std::move(logids)) : StoreFetch<QStringList>::failed(outcome);
}

StoreFetch<QList<qint64>> startClockPending(LocalStore &store, int limit)
{
    QList<qint64> ids;
    const StoreResult outcome = store.read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        // An SQL comparison with `=` does not match null, so data sets that were never described
        // are left to undescribed. The version is bound before the limit, in the order of the
        // question marks.
        q.prepare(QStringLiteral("SELECT id FROM \"DeviceLogSummary\" WHERE \"summaryVersion\" = ? LIMIT ?"));
        q.addBindValue(kStartClockPending);
        q.addBindValue(limit);
        if (!q.exec()) {
            ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
            return;
        }
        while (q.next())
            ids.append(q.value(0).toLongLong());
    });
    return outcome ? StoreFetch<QList<qint64>>::found(std::move(ids)) : StoreFetch<QList<qint64>>::failed(outcome);
}

StoreFetch<std::optional<DeviceLogSummary>> fetchOne(LocalStore &store, const QString &logid)
{
    QList<DeviceLogSummary> rows;
    const StoreResult outcome = store.read([&](StoreContext &ctx) {
        rows = run(ctx, QStringLiteral(" WHERE d.\"logid\" = ?"), {StoreValue::toSql(logid)});
    });
    if (!outcome)
        return StoreFetch<std::optional<DeviceLogSummary>>::failed(outcome);
    // A successful read without a row gives an empty optional, not a failure. Should several rows
    // share the logid, the one with the newest `logTime` is taken.
    return StoreFetch<std::optional<DeviceLogSummary>>::found(
        rows.isEmpty() ? std::nullopt : std::optional<DeviceLogSummary>(rows.first()));
}

} // namespace DeviceLogSummaries
