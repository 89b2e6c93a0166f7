/*
 * Holds the steps around a record read: resetting its outcome, ending it early with a reason, and
 * completing it. A read starts from beginRead, may pass through endReadEarly, and finishes in
 * completeRead, which recomputes statistics, writes the audit entry and posts the notification.
 * The extent and error text set on the way remain on the device for whoever looks at the result.
 */
#include "devices/Device.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

#include <QDebug>

bool Device::readData()
{
    // This implementation transfers nothing: it runs the completion over the records already held
    // and returns false.
    completeRead();
    return false;
}

void Device::beginRead()
{
    // The extent starts as Whole and stays so unless endReadEarly lowers it.
    readExtent = ReadExtent::Whole;
    m_readError.clear();
}

void Device::endReadEarly(ReadExtent extent, const QString &why)
{
    readExtent = extent;
    m_readError = why;
    qWarning().noquote() << "the record read ended early:" << why;
}

QString Device::recordsReadText(qint64 promised) const
{
    return recordsReadText(RecordList.size(), promised);
}

QString Device::recordsReadText(qint64 read, qint64 promised)
{
    // The placeholders are numbered because the text names the total first: for 120 read of 500
    // promised, %2 takes 500 and %1 takes 120.
    return localizedFormat(QStringLiteral("%2$@条记录中的%1$@条"), {read, promised});
}

QString Device::nodeText() const
{
    const QString path = transport() ? transport()->path() : QString();
    return path.isEmpty() ? localizedString(QStringLiteral("该记录仪")) : path;
}

std::optional<qint64> Device::promisedRecordCount()
{
    if (statistics->RecordCount)
        return statistics->RecordCount;
    const QString reason =
        m_statisticsError.isEmpty() ? localizedString(QStringLiteral("从未读取其统计数据")) : m_statisticsError;
    // fail comes before endReadEarly, which takes its reason from lastError.
    fail(localizedFormat(QStringLiteral("读取%@的记录"), {nodeText()}),
         localizedFormat(QStringLiteral("记录数未知（%@）"), {reason}));
    endReadEarly(ReadExtent::Failed, lastError());
    return std::nullopt;
}

void Device::noteStatisticsRead(bool ok)
{
    // The reason is kept apart from lastError, so promisedRecordCount can still quote it later; a
    // successful read clears it.
    if (ok)
        m_statisticsError.clear();
    else
        m_statisticsError = lastError();
}

void Device::completeRead()
{
    // Statistics first, so that whoever receives the completion sees records and statistics
    // that agree.
    const bool bridgedKq = ModelGroups::isBridgedKqModel(*this);
    // A bridged KQ model goes through both passes, this one with the interval and the one below
    // without it, whatever its shadow data flag says.
    if (ModelGroups::isProModel(*this) || bridgedKq) {
        parseShadowDataAgain(true);
        updateNormalTimes();
    }
    if (bridgedKq || (isReadShadowData && !RecordList.isEmpty()))
        parseShadowDataAgain(false);

    cancelReadData = false;
    const QString detail =
        localizedString(QStringLiteral("%@读取数据")).replace(QLatin1StringView("%@"), deviceName().value_or(QString()));
    // A failed audit entry is only logged; the completion is still posted.
    if (!Constants::addLog(AuditOperation::DownloadData, AuditCategory::Data, detail))
        qWarning() << "the audit entry of a finished read could not be written";
    // For a device that no shared pointer owns, lock gives a null pointer, where shared_from_this
    // would throw.
    NotificationCenter::sharedInstance().post(NotificationName::ReadDataFinish,
                                              QVariant::fromValue(weak_from_this().lock()));
}

void Device::updateNormalTimes()
{
    qint64 span = 0;
    // Without records, a start time or a date on the last record, the span stays 0 and both normal
    // times become 0.
    if (!RecordList.isEmpty() && statistics->StartRecordTime && RecordList.constLast().date)
        span = statistics->StartRecordTime->secsTo(*RecordList.constLast().date);
    const auto times = [](const std::optional<qint64> &value) { return value.value_or(0); };
    // Never negative: zone times that overrun the recorded span would otherwise show a
    // negative time within limits.
    statistics->TempNormal = qMax<qint64>(0, span - times(statistics->TH1Times) - times(statistics->TL1Times));
    statistics->HumiNormal = qMax<qint64>(0, span - times(statistics->HHTimes) - times(statistics->HLTimes));
    qDebug().noquote() << QStringLiteral("self.TempNormal:%1, self.HumiNormal:%2")
                              .arg(*statistics->TempNormal)
                              .arg(*statistics->HumiNormal);
}
