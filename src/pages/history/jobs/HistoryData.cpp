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

// The start's clock a stored data set keeps: the one its archive names. The keyless rule's
// clock depends on the zone the archive is read in, and is the first record's local offset
// there: such a start shows in local time, in any zone.
std::optional<qint32> startClockOf(const QByteArray &archive)
{
    if (const std::optional<RecordingClock> clock = Device::archivedClock(archive))
        return clock->offsetSeconds();
    return std::nullopt;
}

// One batch of the data sets described before their start's clock was kept: the clock taken
// from each archive, written with the summary version and nothing else, so that no reading
// is written again. The number taken, or -1.
qint64 takeStartClocks(LocalStore &store, QString *error)
{
    const StoreFetch<QList<qint64>> pending = DeviceLogSummaries::startClockPending(store, kDescribeBatch);
    if (!pending) {
        if (error)
            *error = pending.error;
        return -1;
    }
    // By row id: a row without a logid is taken all the same, and not asked for again.
    QList<std::pair<qint64, std::optional<qint32>>> clocks;
    for (const qint64 id : pending.value) {
        QByteArray archive;
        const StoreResult read = store.read([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.prepare(QStringLiteral("SELECT \"data\" FROM \"DeviceLog\" WHERE id = ?"));
            q.addBindValue(id);
            if (!q.exec())
                ctx.fail(localizedFormat(QStringLiteral("读取数据集%1$@失败：%2$@"), {id, storeErrorText(q.lastError())}));
            else if (q.next())
                archive = q.value(0).toByteArray();
        });
        if (!read) {
            if (error)
                *error = read.error;
            return -1;
        }
        clocks.append({id, startClockOf(archive)});
    }
    const StoreResult saved = store.saveAndWait([&clocks](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.prepare(QStringLiteral("UPDATE \"DeviceLog\" SET \"startClock\" = ?, \"summaryVersion\" = ? "
                                 "WHERE id = ? AND \"summaryVersion\" = ?"));
        for (const auto &[id, clock] : std::as_const(clocks)) {
            q.addBindValue(clock ? QVariant(*clock) : QVariant(QMetaType::fromType<qint32>()));
            q.addBindValue(DataSetSummary::kVersion);
            q.addBindValue(id);
            q.addBindValue(DeviceLogSummaries::kStartClockPending);
            if (!q.exec())
                return ctx.fail(localizedFormat(QStringLiteral("保存数据集%1$@失败：%2$@"), {id, storeErrorText(q.lastError())}));
        }
        return true;
    });
    if (!saved) {
        if (error)
            *error = saved.error;
        return -1;
    }
    return clocks.size();
}

} // namespace

namespace HistoryData {

qint64 describeOlderDataSets(LocalStore &store, QString *error)
{
    qint64 described = 0;
    for (;;) {
        const qint64 taken = takeStartClocks(store, error);
        if (taken < 0)
            return -1;
        described += taken;
        if (taken == 0)
            break;
    }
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
                row.startClock = startClockOf(row.data);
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
