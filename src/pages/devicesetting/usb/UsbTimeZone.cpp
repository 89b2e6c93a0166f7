/*
 * Turns a logger's zone, held as hour index and minutes, into codes, labels, offsets and clock
 * times, and reads the zone names from the resources. It also holds the one picker that the whole
 * process shares.
 */
#include "pages/devicesetting/usb/UsbTimeZone.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace UsbTimeZone {

QString zoneCode(qint64 hourIndex, qint64 minutes)
{
    // Integer division: index 8 with 30 minutes gives "8T2".
    return QStringLiteral("%1T%2").arg(hourIndex).arg(minutes / 15);
}

const QHash<QString, QString> &timeZoneKV()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> labels;
        for (int hour = 0; hour < 24; ++hour) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                // Index 19 with quarter 2 is west, 24 - 19 = 5 hours, so "19T2" maps to
                // "(UTC-05:30)".
                const bool east = hour <= 12;
                labels.insert(QStringLiteral("%1T%2").arg(hour).arg(quarter),
                              QStringLiteral("(UTC%1%2:%3)")
                                  .arg(east ? QLatin1Char('+') : QLatin1Char('-'))
                                  .arg(east ? hour : 24 - hour, 2, 10, QLatin1Char('0'))
                                  .arg(quarter * 15, 2, 10, QLatin1Char('0')));
            }
        }
        return labels;
    }();
    return map;
}

qint64 offsetSeconds(qint64 hourIndex, qint64 minutes)
{
    if (hourIndex <= 12)
        return hourIndex * 3600 + minutes * 60;
    // West of UTC the minutes add to the distance: index 19 with 30 gives -18000 - 1800 = -19800.
    return (hourIndex - 24) * 3600 - minutes * 60;
}

QDateTime loggerClock(const QDateTime &now, qint64 hourIndex, qint64 minutes)
{
    const QDateTime local = now.toLocalTime();
    // On a computer at UTC+1, a zone at UTC+8 adds 28800 - 3600 = 25200 seconds, so 12:00 becomes
    // 19:00.
    return local.addSecs(offsetSeconds(hourIndex, minutes) - local.offsetFromUtc());
}

QStringList zoneListNames()
{
    const bool chinese = LocalizedStringManager::sharedInstance()->languageZh();
    QFile file(chinese ? QStringLiteral(":/zh-cn.txt") : QStringLiteral(":/zh-En.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QStringList names;
    // Text that is not a JSON array yields an empty array here, and so an empty list.
    for (const QJsonValue &entry : document.array())
        names.append(entry.toObject().value(QStringLiteral("DisplayName")).toString());
    return names;
}

namespace {
Picker &installedPicker()
{
    static Picker picker;
    return picker;
}
} // namespace

void setPicker(Picker picker)
{
    installedPicker() = std::move(picker);
}

const Picker &picker()
{
    return installedPicker();
}

} // namespace UsbTimeZone
