#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QString>

// The labels of the marked-record bars, one per bar in order: the value(s) and the date.
class MarkedRecordLabels
{
public:
    MarkedRecordLabels(const DeviceDataRecordList &tagRecord, QString tempUnit, bool showTemp, bool showHumi);

    // The label of the next marked record, wrapping after the last.
    QString next();

private:
    const DeviceDataRecordList &m_tagRecord;
    QString m_tempUnit;
    bool m_showTemp;
    bool m_showHumi;
    qsizetype m_currIndex = 0;
};
