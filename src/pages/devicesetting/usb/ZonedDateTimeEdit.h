#pragma once

#include <QDateTimeEdit>

// A date picker that shows an instant as the wall clock of a fixed offset from UTC (the
// logger's time zone), whatever the computer's zone.
class ZonedDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit ZonedDateTimeEdit(QWidget *parent = nullptr);

    qint64 zoneOffset() const { return m_offset; }
    // Keeps the instant shown and shows it in the new zone.
    void setZoneOffset(qint64 secondsEastOfUtc);

    QDateTime instant() const;
    void setInstant(const QDateTime &instant);

private:
    qint64 m_offset = 0;
};
