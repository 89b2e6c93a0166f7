/*
 * Decides whether the published firmware list offers a model another version. offersUpgrade finds
 * the model's entry, reads the current, offered and minimum versions as numbers, and compares them
 * with a small tolerance. An empty optional means unreadable and ends in no offer, while 0 stands
 * for a value the list leaves out.
 */
#include "cloud/FirmwareUpdateDecision.h"

#include <cmath>

namespace FirmwareUpdateDecision {

namespace {

// Versions are published with one or two decimals; the logger's own arrives through a
// single-precision value, so 1.3 may read 1.2999999. Closer than this counts as the same.
constexpr double kSameVersion = 1e-4;

bool namesModel(const QJsonValue &device, const QString &model)
{
    if (!device.isObject())
        return false;
    const QJsonValue name = device.toObject().value(QStringLiteral("model"));
    return name.isString() && name.toString() == model;
}

} // namespace

std::optional<double> versionNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> versionNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString())
        return versionNumber(value.toString());
    return std::nullopt;
}

std::optional<QJsonObject> entryForModel(const QJsonArray &list, const QString &model)
{
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            continue;
        const QJsonValue devices = entry.toObject().value(QStringLiteral("devices"));
        if (!devices.isArray())
            continue;
        for (const QJsonValue &device : devices.toArray()) {
            // The whole entry is returned, so minimumVersion has to look up the model in its
            // devices again.
            if (namesModel(device, model))
                return entry.toObject();
        }
    }
    return std::nullopt;
}

std::optional<double> minimumVersion(const QJsonObject &entry, const QString &model)
{
    // Starts out as null, so an entry that does not name the model gives 0, meaning no minimum.
    // There is no break in the loop, which lets the last match win.
    QJsonValue minimum;
    for (const QJsonValue &device : entry.value(QStringLiteral("devices")).toArray()) {
        if (namesModel(device, model))
            minimum = device.toObject().value(QStringLiteral("initialVersion"));
    }
    if (minimum.isUndefined() || minimum.isNull())
        return 0.0;
    return versionNumber(minimum);
}

std::optional<double> offeredVersion(const QJsonObject &entry)
{
    const QJsonValue version = entry.value(QStringLiteral("version"));
    if (version.isUndefined() || version.isNull())
        return 0.0;
    return versionNumber(version);
}

bool offersUpgrade(const QJsonArray &list, const QString &model, const QString &currentVersion)
{
    const std::optional<QJsonObject> entry = entryForModel(list, model);
    if (!entry)
        return false;
    const std::optional<double> current = versionNumber(currentVersion);
    const std::optional<double> offered = offeredVersion(*entry);
    const std::optional<double> minimum = minimumVersion(*entry, model);
    if (!current || !offered || !minimum)
        return false;
    // A listed version that merely differs is offered, lower ones included: the vendor rolls
    // a faulty release back by listing the older one again.
    return std::abs(*offered - *current) > kSameVersion && *current + kSameVersion >= *minimum;
}

} // namespace FirmwareUpdateDecision
