/*
 * Ties each factory to its domain: notJson gives localError with code 1000, make gives network.
 */
#include "cloud/CloudError.h"

CloudError CloudError::notJson(const QString &detail)
{
    return {Kind::NotJson, QStringLiteral("localError"), kLocalErrorNotJson, detail};
}

CloudError CloudError::make(Kind kind, int code, const QString &message)
{
    return {kind, QStringLiteral("network"), code, message};
}
