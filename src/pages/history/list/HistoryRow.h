#pragma once

#include "foundation/store/DeviceLogSummary.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One line of the history list: a stored data set as its summary columns describe it. The
// recording itself stays in the store until the line is opened.
struct HistoryRow
{
    QString logid;   // the data set's key; also the local id of its cloud record
    QString logName; // also the name of its report folder and CSF file
    QDateTime logTime;
    std::optional<QDateTime> startTime;
    std::optional<qint32> startClock; // the recording's one clock, seconds east of UTC
    qint16 alarmState = 0;
    QString pdfUrl;     // set once the report files were uploaded or downloaded
    QString ID;         // the cloud record's identifier
    qint64 signed1 = 0; // the cloud record's signed flag
    QString deviceName; // the model name stored with the data set
    qint64 readCount = 0;
    qint64 recordCount = 0;
    std::optional<float> maxTemp, minTemp, maxHumi, minHumi;
    QString tempUnits;   // unit text of a cloud record
    QString sensor2Type; // "Tem" when the second channel is a temperature
    std::optional<qint16> sensor2Available;
    QString travelDesc;
    QString comment;
    QString sn;

    // A recording is stored with the data set ("local data"); cloud records that were only
    // listed have none. The logger facts below are only known for local data.
    bool hasLocalData = false;
    std::optional<qint16> tempUnit;
    quint32 protolVer = 0;
    std::optional<qint32> sensorType;
    bool hasHumidity = false;
    bool isSigned = false;
    bool partial = false;

    double logSecondTime() const { return double(logTime.toMSecsSinceEpoch()) / 1000.0; }

    static HistoryRow fromSummary(const DeviceLogSummary &summary);
};
