#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"

#include <QTimeZone>

ZonedDateTimeEdit::ZonedDateTimeEdit(QWidget *parent)
    : QDateTimeEdit(parent)
{
    // The wall clock is kept as a UTC reading moved by the offset: no daylight-saving rule
    // of this computer can shift or skip a time of the logger's zone.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    setCalendarPopup(true);
}

void ZonedDateTimeEdit::setZoneOffset(qint64 secondsEastOfUtc)
{
    const QDateTime shown = instant();
    m_offset = secondsEastOfUtc;
    setInstant(shown);
}

QDateTime ZonedDateTimeEdit::instant() const
{
    return QDateTime(date(), time(), Qt::UTC).addSecs(-m_offset).toLocalTime();
}

void ZonedDateTimeEdit::setInstant(const QDateTime &instant)
{
    const QDateTime wall = instant.toUTC().addSecs(m_offset);
    setDateTime(QDateTime(wall.date(), wall.time(), Qt::UTC));
}
