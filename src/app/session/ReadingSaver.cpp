#include "app/session/ReadingSaver.h"

#include "devices/Device.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"

#include <QDebug>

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
    if (log.data.isEmpty() || log.config.isEmpty() || log.statistics.isEmpty()) {
        device.logName = previousName;
        return StoreResult::failure(localizedString(QStringLiteral("数据无法归档")));
    }
    const StoreResult result = store.save(log);
    if (!result) {
        device.logName = previousName;
        return result;
    }
    device.logid = log.logid;

    const QString name = device.deviceName().value_or(QString());
    const QString firstDate = device.RecordList.isEmpty() || !device.RecordList.constFirst().date
                                  ? QStringLiteral("N/A")
                                  : format(*device.RecordList.constFirst().date);
    const bool audited =
        Constants::addLog(18, 1, fillPlaceholders(localizedString(QStringLiteral("%@成功保存数据")), {name})) &&
        Constants::addLog(26, 1,
                          fillPlaceholders(localizedString(QStringLiteral("%@开始记录时间为:%@")), {name, firstDate}));
    if (!audited)
        qWarning() << "the audit entries of saved data set" << log.logid << "could not be written";
    if (stored)
        *stored = std::move(log);
    return result;
}
