/*
 * Copies a cloud record's fields into a local DeviceLog, changed in place; saving it is left to
 * the caller. Both entry points share applyCloudRecordFields and differ in the local id and in the
 * field the device type comes from. Several fields are copied only when the record has a value, so
 * that a gap there does not wipe what the log holds.
 */
#include "cloud/CloudRecordStore.h"

#include "cloud/CloudServerTime.h"

#include <QTimeZone>

#include <algorithm>

namespace {

std::optional<QDateTime> cloudRecordTime(const QString &text)
{
    return parseCloudServerTime(text);
}

qint16 clampedCloudShort(qint64 value)
{
    // Holds the value at the ends of the range: 40000 becomes 32767, where a bare cast would wrap
    // to -25536.
    return qint16(std::clamp<qint64>(value, -32768, 32767));
}

// The fields both stores write the same way.
void applyCloudRecordFields(DeviceLog &log, const ApiPRalFileVo &r)
{
    log.travelDesc = r.travelDesc;
    log.alarmState = clampedCloudShort(r.warning);
    log.cId = r.ID;
    log.readCount = qint32(r.readCount);
    log.sn = r.sn;
    if (!r.dataName.isEmpty())
        log.logName = r.dataName;
    if (const std::optional<QDateTime> start = cloudRecordTime(r.startAtString))
        log.startTime = *start;
    // Read once: the platform's time of a text costs more than the rest of the row.
    const std::optional<QDateTime> created = cloudRecordTime(r.createTimeString);
    // The parsed text wins over the stored seconds. With no readable text and 86400 stored,
    // logTime becomes 1970-01-02 00:00 UTC; with 0 stored, logTime keeps its value while
    // createTime still becomes 0.
    const qint64 createSeconds = created ? created->toSecsSinceEpoch() : r.storedCreateTime;
    if (created)
        log.logTime = *created;
    else if (createSeconds != 0)
        log.logTime = QDateTime::fromSecsSinceEpoch(createSeconds, QTimeZone::utc());
    log.maxTemp = float(r.maxValue1);
    log.minTemp = float(r.minValue1);
    if (r.updateTime.isValid())
        log.updateTime = r.updateTime;
    log.createTime = createSeconds;
    if (r.expiredTime.isValid())
        log.expiredTime = r.expiredTime;
    log.uploadTime = r.uploadTime.time;
    log.useFlag = clampedCloudShort(r.useFlag);
    log.travelNumber = r.travelNumber;
    log.recordCount = qint32(r.recordCount);
    log.maxValue1 = r.maxValue1;
    log.maxValue2 = r.maxValue2;
    log.minValue1 = r.minValue1;
    log.minValue2 = r.minValue2;
    log.sensor2Available = clampedCloudShort(r.sensor2Available);
    log.tempUnits = r.tempUnits;
    log.startAt = r.startAt.time;
    log.stopAt = r.stopAt.time;
    log.warning = clampedCloudShort(r.warning);
    log.signed1 = clampedCloudShort(r.signed1);
    log.stars = clampedCloudShort(r.stars);
    log.sensor1Type = r.sensor1Type;
    log.sensor2Type = r.sensor2Type;
    // A comment of spaces alone does not replace the log's own; any other is copied untrimmed.
    if (!r.comment.trimmed().isEmpty())
        log.comment = r.comment;
    log.maxHumi = float(r.maxValue2);
    log.minHumi = float(r.minValue2);
}

} // namespace

namespace CloudRecordStore {

void applyDownloaded(DeviceLog &log, const ApiPRalFileVo &record, const QString &folder, bool isNew)
{
    // A log that already exists keeps its id, whatever localId the record carries.
    if (isNew)
        log.logid = record.localId;
    applyCloudRecordFields(log, record);
    log.pdfUrl = folder;
    log.pdfFileName = folder;
    if (!record.deviceTypeName.isEmpty())
        log.deviceType1 = record.deviceTypeName;
}

void applyUploaded(DeviceLog &log, const ApiPRalFileVo &record, const QString &folder)
{
    applyCloudRecordFields(log, record);
    log.pdfUrl = folder;
    log.pdfFileName = folder;
    // Taken from the record's deviceType1, where a download uses deviceTypeName.
    if (!record.deviceType1.isEmpty())
        log.deviceType1 = record.deviceType1;
}

} // namespace CloudRecordStore
