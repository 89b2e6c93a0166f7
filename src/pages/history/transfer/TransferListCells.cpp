/*
 * Answers what a column shows for one transfer item, without keeping any state about items or
 * tabs. The list of identifiers fixes the column order; titles and texts are looked up by
 * identifier, but widths go by position. A new or moved column therefore needs its width moved
 * along with it.
 */
#include "pages/history/transfer/TransferListCells.h"

#include "devices/Device.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QHash>

namespace TransferListCells {

const QStringList &columnIdentifiers()
{
    // The widest column goes to the data name, which is the longest text.
    static const QStringList ids = {QStringLiteral("status"), QStringLiteral("name"), QStringLiteral("xh"),
                                    QStringLiteral("icon"), QStringLiteral("time")};
    return ids;
}

QString columnTitle(const QString &identifier)
{
    // The values are source texts that the caller translates. An identifier not listed here gives
    // an empty title.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("status"), QStringLiteral("状态")},
        {QStringLiteral("icon"), QStringLiteral("报告")},
        {QStringLiteral("xh"), QStringLiteral("设备型号")},
        {QStringLiteral("name"), QStringLiteral("数据名称")},
        {QStringLiteral("time"), QStringLiteral("时间")},
    };
    return titles.value(identifier);
}

int columnWidth(int position)
{
    static const int widths[] = {100, 260, 180, 120, 120};
    // Position 1, the data name, gives 260; -1 or 5 falls back to 100 instead of reading outside
    // the array.
    return position >= 0 && position < int(std::size(widths)) ? widths[position] : 100;
}

QString statusIconName(qint64 tab, qint64 cloundStatus)
{
    // Tested before the tab, so that a failed item is not shown as waiting or complete.
    if (cloundStatus == CloudTransferDownloadFailed || cloundStatus == CloudTransferUploadFailed)
        return QStringLiteral("clound_error");
    switch (tab) {
    case 0:
        // On this tab every state other than uploading or failed counts as waiting; the
        // downloading tab works the same way.
        return cloundStatus == CloudTransferUploading ? QStringLiteral("clound_uploading") : QStringLiteral("clound_waiting");
    case 1:
        return cloundStatus == CloudTransferDownloading ? QStringLiteral("clound_downloading")
                                                        : QStringLiteral("clound_waiting");
    case 2:
        return QStringLiteral("complete");
    default:
        return QString();
    }
}

QString text(const ApiPRalFileVo &item, const QString &identifier)
{
    if (identifier == QLatin1String("xh")) {
        // The first name that is not empty wins: the type name, then the device name stored in the
        // item, then that of the attached device. An item with none of them gives an empty text.
        if (!item.deviceTypeName.isEmpty())
            return item.deviceTypeName;
        if (!item.deviceName.isEmpty())
            return item.deviceName;
        return item.device ? item.device->deviceName().value_or(QString()) : QString();
    }
    if (identifier == QLatin1String("name"))
        return item.dataName;
    if (identifier == QLatin1String("time"))
        return item.taskTime;
    return QString();
}

QStringList tabTitles(qsizetype uploads, qsizetype downloads, qsizetype completed)
{
    // The counts are widened to qint64 for the argument list. The order of the titles matches the
    // tab numbers in statusIconName().
    return {localizedFormat(QStringLiteral("上传中(%d)"), {qint64(uploads)}),
            localizedFormat(QStringLiteral("下载中(%d)"), {qint64(downloads)}),
            localizedFormat(QStringLiteral("已完成(%d)"), {qint64(completed)})};
}

} // namespace TransferListCells
