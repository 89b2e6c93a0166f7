#pragma once

#include "cloud/CloudError.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The platform's older interface: "Action.do" paths with a "method" in the query,
// form-encoded parameters, no bearer token, 60 seconds per request. The callback runs once
// on the main thread; on failure it gets the CloudError (nothing on success), whose kind
// callers need: a POST the platform redirected is told apart from one that failed.
class ZAZENetwork
{
public:
    using JsonResult = std::function<void(bool ok, const QJsonValue &reply, const std::optional<CloudError> &error)>;
    using BytesResult = std::function<void(bool ok, const QByteArray &reply, const std::optional<CloudError> &error)>;

    static constexpr int kTimeoutMs = 60000;

    // The parameters join the URL's own query. Accepts a 2xx JSON reply.
    static void networkGETRequestWithUrl(const QString &url, const QVariantMap &parameters, JsonResult result);
    // The parameters travel as a form-encoded body. Accepts any 2xx reply and hands over its
    // bytes as they are.
    static void networkPostRequestWithUrl(const QString &url, const QVariantMap &parameters, BytesResult result);
    // The same request, its 2xx reply decoded as JSON (whatever content type it declares):
    // for the requests that carry a password, which never goes into a URL.
    static void networkPostJsonRequestWithUrl(const QString &url, const QVariantMap &parameters, JsonResult result);
};
