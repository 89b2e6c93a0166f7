/*
 * Answers whether a data set counts as signed with one EXISTS query, whose binding condition comes
 * from SignatureBinding::signedHereSql(). The lambda runs on the store's thread while the caller
 * waits in LocalStore::read(), so it can leave its answer in a local variable. Errors travel
 * separately, through the StoreContext into the read's result.
 */
#include "foundation/store/SignedHere.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreValue.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SignedHere {

StoreFetch<bool> dataSet(LocalStore &store, const QString &logid)
{
    bool isSigned = false;
    const StoreResult read = store.read([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.setForwardOnly(true);
        // The data set's digest is read from the summary mirror, not from behind its archives.
        const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"DeviceLabel\" l "
                                           "JOIN \"DeviceLogSummary\" d ON d.\"logid\" = l.\"logid\" "
                                           "WHERE l.\"logid\" = ? AND %1)")
                                .arg(SignatureBinding::signedHereSql(QStringLiteral("l"), QStringLiteral("d")));
        if (!q.prepare(sql)) {
            ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
            return;
        }
        q.addBindValue(StoreValue::toSql(logid));
        // EXISTS yields a row, 0 or 1, even when nothing matches, so a missing row is an error and
        // not a "no".
        if (!q.exec() || !q.next()) {
            ctx.fail(localizedFormat(QStringLiteral("读取已保存的数据集失败：%@"), {storeErrorText(q.lastError())}));
            return;
        }
        isSigned = q.value(0).toBool();
    });
    // Checked first, because isSigned is still false after a failed read.
    if (!read)
        return StoreFetch<bool>::failed(read);
    return StoreFetch<bool>::found(isSigned);
}

} // namespace SignedHere
