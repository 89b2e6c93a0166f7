/*
 * Builds and recognizes the byte forms that tie a signature row to a data set, and reads and
 * writes the digests behind them. The forms exist twice, as C++ functions and as the SQL condition
 * from signedHereSql(), so a change to one has to be made in the other. The database functions run
 * in the caller's unit of work and report errors through its StoreContext.
 */
#include "foundation/store/SignatureBinding.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/StoreContext.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreValue.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// signedHereSql() repeats this character as a literal in its SQL.
constexpr char kPendingMark = '~';
constexpr QByteArrayView kApart = "apart";

bool failed(StoreContext &ctx, const QSqlQuery &q)
{
    return ctx.fail(localizedString(QStringLiteral("读取签名和审计记录失败")) + QStringLiteral(": ")
                    + storeErrorText(q.lastError()));
}

} // namespace

namespace SignatureBinding {

QByteArray ofReading(const QByteArray &readingDigest, const QString &logid)
{
    // Without both parts there is no binding; the empty result keeps a digest or an id alone from
    // passing as one.
    if (readingDigest.isEmpty() || logid.isEmpty())
        return QByteArray();
    return readingDigest + logid.toUtf8();
}

QByteArray pendingFor(const QString &logid)
{
    return kPendingMark + logid.toUtf8();
}

bool isPendingFor(const QByteArray &digest, const QString &logid)
{
    // An empty id would otherwise let the bare mark "~" count as pending.
    return !logid.isEmpty() && digest == pendingFor(logid);
}

bool isPending(const QByteArray &digest)
{
    return digest.startsWith(kPendingMark);
}

QByteArray keptApart()
{
    return kApart.toByteArray();
}

bool isKeptApart(const QByteArray &digest)
{
    return digest == kApart;
}

// With a reading digest of 4 bytes and the id A1, a match needs bytes 1 to 4 equal to the digest
// and the bytes from 5 on equal to A1. The length test on the reading's digest keeps an empty one
// from matching on the id alone.
QString signedHereSql(const QString &label, const QString &reading)
{
    // ofReading() in SQL: the reading's digest, then the row's own id, byte for byte.
    return QStringLiteral("(NOT COALESCE(%1.\"imported\", 0) AND length(%1.\"logid\") > 0 AND "
                          "(%1.\"digest\" = CAST('~' || %2.\"logid\" AS BLOB) "
                          "OR (length(%2.\"digest\") > 0 "
                          "AND substr(%1.\"digest\", 1, length(%2.\"digest\")) = %2.\"digest\" "
                          "AND substr(%1.\"digest\", length(%2.\"digest\") + 1) = CAST(%2.\"logid\" AS BLOB))))")
        .arg(label, reading);
}

// After a read error the result can look like nothing stored, so callers have to check `ctx` too.
StoredReading storedReading(StoreContext &ctx, const QString &logid)
{
    StoredReading stored;
    QSqlQuery q(ctx.database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT \"hasData\", \"digest\" FROM \"DeviceLogSummary\" WHERE \"logid\" = ?"))) {
        failed(ctx, q);
        return stored;
    }
    q.addBindValue(StoreValue::toSql(logid));
    if (!q.exec()) {
        failed(ctx, q);
        return stored;
    }
    while (q.next()) {
        if (!q.value(0).toBool())
            continue;
        stored.recorded = true;
        if (!q.value(1).isNull())
            stored.digest = q.value(1).toByteArray();
    }
    return stored;
}

bool keepDigest(StoreContext &ctx, const QString &logid, const QByteArray &digest)
{
    QSqlQuery q(ctx.database());
    if (!q.prepare(QStringLiteral("UPDATE \"DeviceLog\" SET \"digest\" = ? WHERE \"logid\" = ? "
                                  "AND length(\"data\") > 0 AND \"digest\" IS NULL")))
        return failed(ctx, q);
    q.addBindValue(StoreValue::toSql(digest));
    q.addBindValue(StoreValue::toSql(logid));
    // Also true when no row matched: a digest already kept stays, without an error.
    return q.exec() || failed(ctx, q);
}

bool bindRows(StoreContext &ctx, const QList<qint64> &rowIds, const QByteArray &digest)
{
    QSqlQuery q(ctx.database());
    if (!q.prepare(QStringLiteral("UPDATE \"DeviceLabel\" SET \"digest\" = ? WHERE id = ?")))
        return failed(ctx, q);
    for (const qint64 id : rowIds) {
        q.addBindValue(StoreValue::toSql(digest));
        q.addBindValue(id);
        if (!q.exec())
            return failed(ctx, q);
    }
    return true;
}

} // namespace SignatureBinding
