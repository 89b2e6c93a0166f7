#include "app/session/ReadingSaver.h"

#include "devices/Device.h"
#include "devices/DeviceSnapshot.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>

namespace {

// The texts' "%@" places, filled in order (a name may itself hold "%@").
QString fillPlaceholders(const QString &text, const QStringList &values)
{
    QString out;
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1StringView("%@"), from);
        if (at < 0)
            break;
        out += text.mid(from, at - from) + value;
        from = at + 2;
    }
    return out + text.mid(from);
}

// Failed reading archives are refused before they reach the store.
StoreResult archivingFailure(const DeviceLog &log)
{
    if (log.data.isEmpty() || log.config.isEmpty() || log.statistics.isEmpty())
        return StoreResult::failure(localizedString(QStringLiteral("数据无法归档")));
    return StoreResult::success();
}

// What a stored reading gives its device: the data set's identity.
void recordStored(Device &device, const DeviceLog &log)
{
    device.logid = log.logid;
    device.logName = log.logName;
}

// The audit entries saying the reading of `device` was stored as `log`.
void auditStored(const Device &device, const DeviceLog &log)
{
    const QString name = device.deviceName().value_or(QString());
    const QString firstDate = device.RecordList.isEmpty() || !device.RecordList.constFirst().date
                                  ? QStringLiteral("N/A")
                                  : format(*device.RecordList.constFirst().date);
    const bool audited =
        Constants::addLog(AuditOperation::SaveData, AuditCategory::Data, fillPlaceholders(localizedString(QStringLiteral("%@成功保存数据")), {name})) &&
        Constants::addLog(AuditOperation::RecordStartTime, AuditCategory::Data,
                          fillPlaceholders(localizedString(QStringLiteral("%@开始记录时间为:%@")), {name, firstDate}));
    if (!audited)
        qWarning() << "the audit entries of saved data set" << log.logid << "could not be written";
}

} // namespace

UploadChoice uploadChoice(bool cloudLogin, bool forbidden, bool partial, bool isAuto, bool showUploadAlert)
{
    if (!cloudLogin || forbidden || partial)
        return UploadChoice::No;
    if (isAuto)
        return UploadChoice::Yes;
    return showUploadAlert ? UploadChoice::Ask : UploadChoice::No;
}

StoreResult storeReading(Device &device, const ReadingFacts &facts, LocalStore &store, DeviceLog *stored)
{
    const std::optional<QString> previousName = device.logName;
    DeviceLog log = readingDataSet(device, facts);
    StoreResult result = archivingFailure(log);
    if (result)
        result = store.save(log);
    if (!result) {
        device.logName = previousName;
        return result;
    }
    recordStored(device, log);
    auditStored(device, log);
    if (stored)
        *stored = std::move(log);
    return result;
}

void storeReadingInBackground(const std::shared_ptr<Device> &device, const ReadingFacts &facts, LocalStore &store,
                              QObject *context, ReadingStored finished)
{
    QPointer<QObject> receiver(context);
    auto save = [device, snapshot = readerSnapshot(*device), facts, &store, receiver, finished = std::move(finished)]() mutable {
        auto log = std::make_shared<DeviceLog>(readingDataSet(*snapshot, facts));
        StoreResult result = archivingFailure(*log);
        if (result)
            result = store.save(*log);
        // With the compliance mode on, each entry waits until it is on disk, behind whatever
        // else the store is saving: that wait is this thread's, not the window's.
        if (result)
            auditStored(*snapshot, *log);
        snapshot.reset();
        // The device belongs to the main thread, and so does the last hold on it: nothing of
        // it stays with this thread once the outcome is sent.
        QMetaObject::invokeMethod(
            qApp,
            [device = std::move(device), log = std::move(log), result, receiver = std::move(receiver),
             finished = std::move(finished)] {
                if (result)
                    recordStored(*device, *log);
                if (receiver && finished)
                    finished(result, *log);
            },
            Qt::QueuedConnection);
    };
    QThread *worker = QThread::create(std::move(save));
    worker->setObjectName(QStringLiteral("reading save"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
