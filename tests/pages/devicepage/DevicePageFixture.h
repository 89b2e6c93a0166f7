#pragma once

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <memory>

// Small recordings for the device page's tests: one sample a minute from a fixed start,
// values as given (NaN: missing), limits 8/2 ℃ and 70/30 %RH.
namespace DevicePageFixture {

inline constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

inline QDateTime start()
{
    return QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
}

inline QDateTime at(int minute)
{
    return start().addSecs(qint64(minute) * 60);
}

inline std::shared_ptr<Device> recording(const QString &id, const QList<double> &temps, const QList<double> &humis = {},
                                         const QString &className = QString())
{
    std::shared_ptr<Device> d = className.isEmpty() ? std::make_shared<Device>() : DeviceClasses::create(className);
    d->identifier = id;
    d->config->Serial = QStringLiteral("SN-") + id;
    d->config->TempUnits = 0;
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->config->HumiAlarmHigh = humis.isEmpty() ? 300.0 : 70.0;
    d->config->HumiAlarmLow = humis.isEmpty() ? 300.0 : 30.0;
    d->setHasHumidity(!humis.isEmpty());
    for (qsizetype i = 0; i < temps.size(); ++i) {
        DeviceDataRecord r;
        r.date = at(int(i));
        if (!std::isnan(temps.at(i)))
            r.Temperature = float(temps.at(i));
        if (i < humis.size() && !std::isnan(humis.at(i)))
            r.Humidity = float(humis.at(i));
        d->RecordList.append(r);
    }
    return d;
}

// A recording of `count` samples with a slow wave, for pictures and the larger tests.
inline std::shared_ptr<Device> wave(const QString &id, int count, double offset = 0.0, bool humidity = true)
{
    QList<double> temps, humis;
    for (int i = 0; i < count; ++i) {
        temps << std::round((5.0 + offset + 3.5 * std::sin(i / 90.0)) * 10.0) / 10.0;
        if (humidity)
            humis << std::round((50.0 + 15.0 * std::cos(i / 150.0)) * 10.0) / 10.0;
    }
    return recording(id, temps, humis);
}

} // namespace DevicePageFixture
