#include "pages/history/jobs/HistoryData.h"

#include "devices/DataSetSummary.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreErrorText.h"
#include "foundation/store/StoreValue.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <vector>

Q_LOGGING_CATEGORY(lcHistory, "corvane.history")

namespace {

// Older data sets are described a few at a time, so that no transaction holds many
// recordings in memory at once.
constexpr int kDescribeBatch = 16;

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

namespace HistoryData {

qint64 describeOlderDataSets(LocalStore &store, QString *error)
{
    qint64 described = 0;
    for (;;) {
        const StoreFetch<QStringList> pending = DeviceLogSummaries::undescribed(store, kDescribeBatch);
        if (!pending) {
            if (error)
                *error = pending.error;
            return -1;
        }
        if (pending.value.isEmpty())
            return described;
        QList<DeviceLog> rows;
        for (const QString &logid : pending.value) {
            const StoreFetch<std::optional<DeviceLog>> row = store.findFirst<DeviceLog>(QStringLiteral("logid"), logid);
            if (!row) {
                if (error)
                    *error = row.error;
                return -1;
            }
            if (row.value)
                rows.append(*row.value);
        }
        for (DeviceLog &row : rows) {
            QString why;
            const DevicePtr device = row.data.isEmpty() ? nullptr : Device::unarchive(row.data, &why);
            if (device) {
                DataSetSummary::describe(row, *device);
            } else {
                // Still marked, so it is not tried again at every load; it lists without
                // local facts and says why when opened.
                qCWarning(lcHistory) << "stored data set" << row.logid << "does not unarchive:" << why;
                row.summaryVersion = DataSetSummary::kVersion;
            }
        }
        const StoreResult saved = store.saveAndWait([&rows](StoreContext &ctx) {
            for (DeviceLog &row : rows) {
                // Only the summary columns change; the archives are written back unchanged.
                if (!ctx.save(row))
                    return false;
            }
            return true;
        });
        if (!saved) {
            if (error)
                *error = saved.error;
            return -1;
        }
        described += rows.size();
    }
}

StoreFetch<QList<HistoryRow>> loadRows(LocalStore &store)
{
    QString why;
    if (describeOlderDataSets(store, &why) < 0)
        return StoreFetch<QList<HistoryRow>>::failed(StoreResult::failure(why));
    const StoreFetch<QList<DeviceLogSummary>> fetched = DeviceLogSummaries::fetchAll(store);
    if (!fetched)
        return StoreFetch<QList<HistoryRow>>::failed(fetched);
    QList<HistoryRow> rows;
    rows.reserve(fetched.value.size());
    for (const DeviceLogSummary &summary : fetched.value)
        rows.append(HistoryRow::fromSummary(summary));
    return StoreFetch<QList<HistoryRow>>::found(std::move(rows));
}

StoreFetch<std::optional<HistoryRow>> loadRow(LocalStore &store, const QString &logid)
{
    const StoreFetch<std::optional<DeviceLogSummary>> fetched = DeviceLogSummaries::fetchOne(store, logid);
    if (!fetched)
        return StoreFetch<std::optional<HistoryRow>>::failed(fetched);
    if (!fetched.value)
        return StoreFetch<std::optional<HistoryRow>>::found(std::nullopt);
    return StoreFetch<std::optional<HistoryRow>>::found(HistoryRow::fromSummary(*fetched.value));
}

StoreFetch<Opened> openRecordings(LocalStore &store, const QStringList &logids, const std::atomic<bool> *cancel,
                                  const std::function<void(qint64, qint64)> &progress)
{
    // The archives are read one after the other, and unarchived on the pool as they come:
    // thirty recordings open in the time of the slowest few, not of all of them in a row.
    const qint64 total = logids.size();
    std::vector<DevicePtr> decoded(size_t(logids.size()));
    std::atomic<qint64> done{0};
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
    Opened opened;
    for (qsizetype i = 0; i < logids.size(); ++i) {
        if (cancel && cancel->load()) {
            opened.cancelled = true;
            break;
        }
        const QString logid = logids.at(i);
        QByteArray archive;
        QString logName;
        const StoreResult read = store.read([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.prepare(QStringLiteral("SELECT \"data\", \"logName\" FROM \"DeviceLog\" WHERE \"logid\" = ?"));
            q.addBindValue(StoreValue::toSql(logid));
            if (!q.exec()) {
                ctx.fail(localizedFormat(QStringLiteral("读取数据集%1$@失败：%2$@"), {logid, storeErrorText(q.lastError())}));
            } else if (q.next()) {
                archive = q.value(0).toByteArray();
                StoreValue::fromSql(q.value(1), logName);
            }
        });
        if (!read) {
            pool.waitForDone();
            return StoreFetch<Opened>::failed(read);
        }
        pool.start([&decoded, &done, &progress, cancel, i, total, logid, logName, archive] {
            if (!(cancel && cancel->load()) && !archive.isEmpty()) {
                QString why;
                DevicePtr device = Device::unarchive(archive, &why);
                if (device) {
                    device->logid = logid;
                    // The archive does not hold the name the data set was stored under;
                    // exports name it (file and audit entry).
                    if (!logName.isEmpty())
                        device->logName = logName;
                    device->identifier = newIdentifier();
                    device->isConnecting = false;
                    decoded[size_t(i)] = std::move(device);
                } else {
                    qCWarning(lcHistory) << "stored data set" << logid << "does not unarchive:" << why;
                }
            }
            const qint64 now = ++done;
            if (progress)
                progress(now, total);
        });
    }
    pool.waitForDone();
    if (cancel && cancel->load())
        opened.cancelled = true;
    for (const DevicePtr &device : decoded) {
        if (device)
            opened.devices.append(device);
    }
    return StoreFetch<Opened>::found(std::move(opened));
}

StoreFetch<Deletion> deleteDataSets(LocalStore &store, const QStringList &logids)
{
    Deletion deletion;
    const StoreResult outcome = store.saveAndWait([&](StoreContext &ctx) {
        deletion = Deletion{};
        for (const QString &logid : logids) {
            const StoreQuery ofSet = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
            const qint64 sets = ctx.removeAll<DeviceLog>(ofSet);
            if (sets < 0)
                return false;
            if (sets == 0)
                continue;
            const qint64 signatures = ctx.removeAll<DeviceLabel>(ofSet);
            if (signatures < 0)
                return false;
            deletion.dataSets += sets;
            deletion.signatures += signatures;
            deletion.logids.append(logid);
            deletion.signaturesOf.insert(logid, signatures);
        }
        return true;
    });
    if (!outcome)
        return StoreFetch<Deletion>::failed(outcome);
    return StoreFetch<Deletion>::found(std::move(deletion));
}

StoreFetch<bool> saveRemark(LocalStore &store, const QString &logid, const QString &comment)
{
    bool found = false;
    const StoreResult outcome = store.saveAndWait([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.prepare(QStringLiteral("UPDATE \"DeviceLog\" SET \"comment\" = ? WHERE \"logid\" = ?"));
        q.addBindValue(StoreValue::toSql(comment));
        q.addBindValue(StoreValue::toSql(logid));
        if (!q.exec())
            return ctx.fail(localizedFormat(QStringLiteral("保存%@的备注失败"), {logid}));
        found = q.numRowsAffected() > 0;
        return true;
    });
    if (!outcome)
        return StoreFetch<bool>::failed(outcome);
    return StoreFetch<bool>::found(found);
}

} // namespace HistoryData
