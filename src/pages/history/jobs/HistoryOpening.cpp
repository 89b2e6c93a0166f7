/*
 * Decides what the history may open for a choice of rows, in two stages. plan() works on the rows
 * alone and gives recording ids, one CSF path or a refusal, so a choice that is too large is
 * turned down before any recording is unarchived. checkDevices() runs on the unarchived devices
 * and compares units and sensors. message() gives the text for either stage's refusal.
 */
#include "pages/history/jobs/HistoryOpening.h"

#include "cloud/RecordFolder.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString unitOf(const Device &device)
{
    const qint32 code = qint32(device.config->TempUnits.value_or(0));
    // The code is looked up in the USB unit table first; an empty name there sends it to the
    // serial loggers' table. A missing unit counts as code 0.
    const QString usb = DeviceDict::sharedInstance()->getTempUnits(code);
    return usb.isEmpty() ? DeviceDict::sharedInstance()->getComTempUnits(code) : usb;
}

struct Sensors
{
    bool temperature, doubleTemp, humidity;
    bool operator==(const Sensors &) const = default;
};

Sensors sensorsOf(const Device &device)
{
    return {device.hasTemperature(), device.isDoubleTemp(), MyTool::supportHumidity(device)};
}

} // namespace

namespace HistoryOpening {

QString message(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::NothingChosen: return QStringLiteral("请选择需要查看的数据");
    case Refusal::NoLocalData: return QStringLiteral("本地没有可查看的数据");
    case Refusal::TooMany: return QStringLiteral("最多能查看30条历史记录");
    case Refusal::MixedUnits: return QStringLiteral("要查看的数据温度单位不一致");
    case Refusal::MixedSensors: return QStringLiteral("无法同时查询传感器类型不一致的数据");
    }
    return QString();
}

QString csfFilePath(const HistoryRow &row)
{
    const QDir folder(RecordFolder::pathFor(row.logName));
    const QString plain = folder.filePath(RecordFolder::safeComponent(row.logName + QStringLiteral(".csf")));
    if (QFileInfo(plain).isFile())
        return plain;
    return folder.filePath(RecordFolder::safeComponent(QStringLiteral("%1_%2.csf").arg(row.logName, row.logid)));
}

Plan plan(const QList<HistoryRow> &chosen)
{
    Plan result;
    if (chosen.isEmpty()) {
        result.refusal = Refusal::NothingChosen;
        return result;
    }
    for (const HistoryRow &row : chosen) {
        // Rows without a recording are passed over as long as one chosen row has one: of five rows
        // with two recordings, those two open.
        if (row.hasLocalData)
            result.logids.append(row.logid);
    }
    if (result.logids.isEmpty()) {
        const QString csf = csfFilePath(chosen.first());
        if (QFileInfo(csf).isFile())
            result.csfFile = csf;
        else
            result.refusal = Refusal::NoLocalData;
        return result;
    }
    if (result.logids.size() > kMaxOpened) {
        result.refusal = Refusal::TooMany;
        // A refused plan carries no ids: 30 recordings pass, 31 leave the list empty.
        result.logids.clear();
    }
    return result;
}

Refusal checkDevices(const QList<DevicePtr> &devices)
{
    if (devices.isEmpty())
        return Refusal::None;
    const QString unit = unitOf(*devices.first());
    const Sensors sensors = sensorsOf(*devices.first());
    for (const DevicePtr &device : devices) {
        if (unitOf(*device) != unit)
            return Refusal::MixedUnits;
        if (!(sensorsOf(*device) == sensors))
            return Refusal::MixedSensors;
    }
    return Refusal::None;
}

} // namespace HistoryOpening
