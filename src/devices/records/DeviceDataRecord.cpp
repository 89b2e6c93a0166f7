#include "devices/records/DeviceDataRecord.h"

DeviceDataRecord DeviceDataRecord::copy() const
{
    DeviceDataRecord result = *this;
    result.missingProbe = false;
    return result;
}

namespace {

// The text the platform gives an absent object, a date and a number.
QString describeDate(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("(null)");
    return date->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString describeNumber(const std::optional<float> &value)
{
    return value ? QString::number(*value) : QStringLiteral("(null)");
}

} // namespace

QString DeviceDataRecord::description() const
{
    return QStringLiteral("%1-%2,%3").arg(describeDate(date), describeNumber(Temperature), describeNumber(Humidity));
}
