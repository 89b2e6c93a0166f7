/*
 * Builds the text of one marked record per call to next(), keeping a cursor between calls. The
 * record list is held by reference, so it must outlive this object.
 */
#include "graph/MarkedRecordLabels.h"

#include "foundation/dates/DateDisplay.h"

MarkedRecordLabels::MarkedRecordLabels(const DeviceDataRecordList &tagRecord, QString tempUnit, bool showTemp,
                                       bool showHumi)
    : m_tagRecord(tagRecord), m_tempUnit(std::move(tempUnit)), m_showTemp(showTemp), m_showHumi(showHumi)
{
}

QString MarkedRecordLabels::next()
{
    if (m_tagRecord.isEmpty())
        return {};
    // Wrapping is checked before the read, so a list that shrank between calls is covered too.
    // With 3 records the fourth call finds 3 > 2 and starts again at 0.
    if (m_currIndex > m_tagRecord.size() - 1)
        m_currIndex = 0;
    const DeviceDataRecord &r = m_tagRecord.at(m_currIndex);
    QString text;
    if (m_showTemp)
        text = QString::number(double(r.Temperature.value_or(0.0f)), 'f', 1) + m_tempUnit;
    if (m_showHumi) {
        const QString humidity = QString::number(double(r.Humidity.value_or(0.0f)), 'f', 1) + QStringLiteral("%");
        text = text.isEmpty() ? humidity : text + QStringLiteral(" & ") + humidity;
    }
    text += QStringLiteral("\n") + (r.date ? format(*r.date) : QStringLiteral("--"));
    ++m_currIndex;
    return text;
}
