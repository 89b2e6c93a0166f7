/*
 * Turns a stored data set into a cloud record. copySummary fills the fields both entry points
 * share, and unarchivedDevice rebuilds the logger object from the archived bytes. log2VO starts
 * from a fresh record and adds the remaining columns, whereas addlog works on a record that
 * already exists. Optional columns without a value become zero, false or an invalid date, so the
 * record no longer tells an absent number from a stored 0.
 */
#include "cloud/ApiPRalFileVo.h"

#include "devices/Device.h"
#include "foundation/store/StoreEntities.h"

#include <QLocale>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// The logger object of a stored data set, named after the data set when the archive did
// not name it. Nothing when the archive cannot be read: the record still lists the data set.
std::shared_ptr<Device> unarchivedDevice(const DeviceLog &log)
{
    // A data set without an archive passes silently; only bytes that do not unarchive are logged.
    if (log.data.isEmpty())
        return nullptr;
    QString error;
    std::shared_ptr<Device> device = Device::unarchive(log.data, &error);
    if (!device) {
        qCWarning(lcCloud) << "stored data set" << log.logid << "has no readable logger object:" << error;
        return nullptr;
    }
    // A name found in the archive wins; logid only fills the gap.
    if (!device->identifier || device->identifier->isEmpty())
        device->identifier = log.logid;
    return device;
}

void copySummary(ApiPRalFileVo &r, const DeviceLog &d)
{
    r.alarmState = d.alarmState.value_or(0);
    r.logid = d.logid;
    r.logName = d.logName;
    r.logTime = d.logTime.value_or(QDateTime());
    r.maxHumi = d.maxHumi.value_or(0);
    r.maxTemp = d.maxTemp.value_or(0);
    r.minHumi = d.minHumi.value_or(0);
    r.minTemp = d.minTemp.value_or(0);
    r.pid = d.pid.value_or(0);
    r.vid = d.vid.value_or(0);
    r.signDisabled = d.signDisabled.value_or(false);
    r.startTime = d.startTime.value_or(QDateTime());
    r.tempUnit = d.tempUnit.value_or(0);
    r.recordCount = d.recordCount.value_or(0);
}

} // namespace

// Fields outside the summary, such as ID, localId and dataName, keep what the record already held.
// The device is replaced in any case, by null when there is no readable archive.
void ApiPRalFileVo::addlog(const DeviceLog &log)
{
    copySummary(*this, log);
    device = unarchivedDevice(log);
}

ApiPRalFileVo ApiPRalFileVo::log2VO(const DeviceLog &d)
{
    ApiPRalFileVo r;
    copySummary(r, d);
    r.localId = d.logid;
    // Dividing by 1000.0 keeps the fraction: 1500 ms becomes 1.5 s.
    r.logSecondTime = d.logTime ? d.logTime->toMSecsSinceEpoch() / 1000.0 : 0;
    r.deviceType1 = d.deviceType1;
    r.dataName = d.logName;
    r.sn = d.sn;
    r.pdfUrl = d.pdfUrl;
    r.comment = d.comment;
    r.travelDesc = d.travelDesc;
    r.pdfFileName = d.pdfFileName;
    r.sensor2Type = d.sensor2Type;
    r.ID = d.cId;
    r.deviceName = d.deviceType1;
    r.deviceTypeName = d.deviceType1;
    r.updateTime = d.updateTime.value_or(QDateTime());
    // createTimeString stays empty here, so createTime() falls back to this value.
    r.storedCreateTime = d.createTime.value_or(0);
    r.expiredTime = d.expiredTime.value_or(QDateTime());
    r.useFlag = d.useFlag.value_or(0);
    r.travelNumber = d.travelNumber;
    // Shown in local time; the C locale keeps the digits the same whatever the user's language.
    // Without a start time the text stays empty.
    if (d.startTime)
        r.startAtString = QLocale::c().toString(d.startTime->toLocalTime(), QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    r.readCount = d.readCount.value_or(0);
    r.maxValue1 = d.maxValue1.value_or(0);
    r.maxValue2 = d.maxValue2.value_or(0);
    r.minValue1 = d.minValue1.value_or(0);
    r.minValue2 = d.minValue2.value_or(0);
    r.sensor2Available = d.sensor2Available.value_or(0);
    r.tempUnits = d.tempUnits;
    r.warning = d.warning.value_or(0);
    r.signed1 = d.signed1.value_or(0);
    r.stars = d.stars.value_or(0);
    r.sensor1Type = d.sensor1Type;
    r.cloundStatus = CloudTransferWaiting;

    r.device = unarchivedDevice(d);
    // The record shares these objects with its device, so a change made through one is seen
    // through the other.
    if (r.device) {
        r.config = r.device->config;
        r.statistics = r.device->statistics;
    }
    return r;
}
