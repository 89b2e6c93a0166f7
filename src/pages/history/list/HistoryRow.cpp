/*
 * Copies a stored summary into a list row, settling what a missing column means. Counts, flags and
 * the alarm state fall back to zero or false, while start time, extremes and sensor facts stay
 * optional so that the cells can tell "absent" from a real 0.
 */
#include "pages/history/list/HistoryRow.h"

HistoryRow HistoryRow::fromSummary(const DeviceLogSummary &summary)
{
    const DeviceLog &d = summary.log;
    HistoryRow row;
    row.logid = d.logid;
    row.logName = d.logName;
    row.logTime = d.logTime.value_or(QDateTime());
    row.startTime = d.startTime;
    row.startClock = d.startClock;
    row.alarmState = d.alarmState.value_or(0);
    row.pdfUrl = d.pdfUrl;
    row.ID = d.cId;
    row.signed1 = d.signed1.value_or(0);
    row.deviceName = d.deviceType1;
    row.readCount = d.readCount.value_or(0);
    row.recordCount = d.recordCount.value_or(0);
    row.maxTemp = d.maxTemp;
    row.minTemp = d.minTemp;
    row.maxHumi = d.maxHumi;
    row.minHumi = d.minHumi;
    row.tempUnits = d.tempUnits;
    row.sensor2Type = d.sensor2Type;
    row.sensor2Available = d.sensor2Available;
    row.travelDesc = d.travelDesc;
    row.comment = d.comment;
    row.sn = d.sn;
    row.hasLocalData = summary.hasData;
    row.tempUnit = d.tempUnit;
    // Clamped before the cast: -1 would otherwise become 4294967295. Zero lies outside generations
    // 1 to 3.
    row.protolVer = quint32(qMax(0, d.protolVer.value_or(0)));
    row.sensorType = d.sensorType;
    row.hasHumidity = d.hasHumidity.value_or(false);
    row.isSigned = summary.isSigned;
    row.partial = d.partial.value_or(false);
    return row;
}
