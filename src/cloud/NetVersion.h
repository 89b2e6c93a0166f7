#pragma once

#include "cloud/CloudError.h"

#include <QJsonValue>

#include <functional>
#include <optional>

// Asks the version-check backend for the newest records of its "version" collection (at
// most 20, newest first). The caller decides what they mean.
class NetVersion
{
public:
    // Application credentials of the backend.
    static constexpr const char *kApplicationId = "Hw3pZrTq8vNcY5bLmK2dXeJo-GsAuQiFw";
    static constexpr const char *kApplicationKey = "Vt6kQmWz9rLpYc3NsHd8GxAe";
    static constexpr int kTimeoutMs = 60000;

    // The query relative to the backend's base, sent as written.
    static QString queryPath();

    // The callback, when given, runs once on the main thread: with the decoded reply, or
    // with the error (transport, a status outside 2xx, an empty or undecodable body).
    static void getNewVersion(std::function<void(const std::optional<QJsonValue> &result,
                                                 const std::optional<CloudError> &error)> callback);
};
