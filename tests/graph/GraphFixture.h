#pragma once

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QTimeZone>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// Small recordings for the graph tests: one sample a minute from a fixed start, values as
// given (NaN: missing).
namespace GraphFixture {

// A missing value in the tables of cases.
inline constexpr double N = std::numeric_limits<double>::quiet_NaN();

inline QDateTime start()
{
    return QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
}

inline std::optional<float> value(double v)
{
    return std::isnan(v) ? std::nullopt : std::optional<float>(float(v));
}

inline std::shared_ptr<Device> recording(const QString &id, const QList<double> &temps, const QList<double> &humis = {},
                                         qint64 stepSeconds = 60)
{
    auto d = std::make_shared<Device>();
    d->identifier = id;
    d->config->Serial = QStringLiteral("SN-") + id;
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->config->HumiAlarmHigh = 70.0;
    d->config->HumiAlarmLow = 30.0;
    d->setHasHumidity(!humis.isEmpty());
    for (qsizetype i = 0; i < temps.size(); ++i) {
        DeviceDataRecord r;
        r.date = start().addSecs(i * stepSeconds);
        r.Temperature = value(temps.at(i));
        if (i < humis.size())
            r.Humidity = value(humis.at(i));
        d->RecordList.append(r);
    }
    return d;
}

} // namespace GraphFixture
