/*
 * Translates between the codes a logger stores and the choices the forms offer. The logger's
 * class, and for a bridged one its model, decides the family; that value then picks the unit
 * codes, the off code and the encoding of the start delay. No logger state is kept here, so the
 * functions can be called in any order.
 */
#include "pages/devicesetting/serial/SerialFamily.h"

#include "devices/MyTool.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace SerialFamilyRules {

namespace {

constexpr int kHalfHours = 12;
constexpr qint64 kHalfHourSeconds = 1800;

} // namespace

SerialFamily familyOf(const Device &device)
{
    if (dynamic_cast<const ComDevice *>(&device))
        return SerialFamily::Serial;
    // Only a bridged logger is asked whether it is the Pro model; a ComDevice is Serial whatever
    // its model.
    if (dynamic_cast<const ComToUsbDevice *>(&device))
        return MyTool::isHDQ6GPro(device) ? SerialFamily::Pro : SerialFamily::Bridged;
    return SerialFamily::Other;
}

qint64 celsiusCode(SerialFamily family)
{
    return family == SerialFamily::Serial ? 49 : 0;
}

qint64 fahrenheitCode(SerialFamily family)
{
    return family == SerialFamily::Serial ? 19 : 1;
}

bool isCelsius(SerialFamily family, qint64 unitCode)
{
    return unitCode == celsiusCode(family);
}

QList<DeviceDictEntry> startDelayChoices(SerialFamily family)
{
    QList<DeviceDictEntry> choices;
    for (int i = 0; i <= kHalfHours; ++i) {
        // For i = 5, that is 2.5 hours, the serial value is 0x21 and the other one 9000 seconds.
        const qint64 value = family == SerialFamily::Serial ? (qint64(i / 2) << 4) | (i % 2) : i * kHalfHourSeconds;
        choices.append({QString::asprintf("%0.1f", i * 0.5), qint32(value)});
    }
    return choices;
}

qint64 startDelayChoiceFor(SerialFamily family, qint64 stored)
{
    if (family != SerialFamily::Serial)
        return stored;
    return (stored & 0xF0) | ((stored & 0x0F) ? 1 : 0);
}

QString startDelayTitle(SerialFamily family, qint64 stored)
{
    if (family == SerialFamily::Serial) {
        const qint64 code = startDelayChoiceFor(family, stored);
        return QString::asprintf("%0.1f", double(code >> 4) + ((code & 1) ? 0.5 : 0.0));
    }
    return QString::number(double(stored) / 3600.0, 'g', 4);
}

qint64 startDelayForPresetMinutes(SerialFamily family, qint64 minutes)
{
    // Adding 15 before dividing rounds to the nearest half hour, ties upwards: 44 minutes give 1,
    // 45 give 2. Negative input counts as 0, and 400 minutes would give 13 but stop at 12.
    const qint64 halves = std::clamp<qint64>((std::max<qint64>(minutes, 0) + 15) / 30, 0, kHalfHours);
    if (family == SerialFamily::Serial)
        return ((halves / 2) << 4) | (halves % 2);
    return halves * kHalfHourSeconds;
}

double floatValue(const QString &text)
{
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    // A number too large for a double, such as 1e999, reads as 0, so callers never get an
    // infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString formatTime(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    return QStringLiteral("%1D %2H %3M %4S").arg(days).arg(rest / 3600).arg((rest % 3600) / 60).arg(rest % 60);
}

} // namespace SerialFamilyRules

qint32 SerialFamilyRules::switchOff(SerialFamily family)
{
    return family == SerialFamily::Serial ? 49 : 0;
}
