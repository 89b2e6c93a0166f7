/*
 * Reads the numeric code out of a JSON reply and judges success by it.
 */
#include "cloud/CloudReplyCode.h"

#include <QJsonObject>

#include <cmath>

std::optional<qint64> cloudReplyCode(const QJsonValue &reply)
{
    const QJsonValue code = reply.toObject().value(QLatin1String("code"));
    if (code.isDouble()) {
        const double value = code.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing; 2003.0
        // gives 2003, while 2003.5 gives nothing.
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e15)
            return static_cast<qint64>(value);
        return std::nullopt;
    }
    if (code.isString()) {
        bool ok = false;
        const qint64 value = code.toString().trimmed().toLongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

bool isCloudSuccess(const QJsonValue &reply)
{
    const std::optional<qint64> code = cloudReplyCode(reply);
    return code && *code == 0;
}
