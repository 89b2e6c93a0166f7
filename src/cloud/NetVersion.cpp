/*
 * Fetches version records over HTTP and hands the decoded JSON to a callback. The reply passes
 * three checks in order, transport, status and JSON, and the first that fails ends the work with
 * its own error. The callback therefore gets either a result or an error, never both.
 */
#include "cloud/NetVersion.h"

#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString NetVersion::queryPath()
{
    return QStringLiteral("version?limit=20&&order=-updatedAt&&");
}

void NetVersion::getNewVersion(
    std::function<void(const std::optional<QJsonValue> &, const std::optional<CloudError> &)> callback)
{
    HttpRequestSpec spec;
    // Strict mode keeps Qt from repairing a malformed address.
    spec.url = QUrl(CloudHosts::shared().versionCheckBase() + queryPath(), QUrl::StrictMode);
    spec.headers = {{"X-LC-Id", kApplicationId}, {"X-LC-Key", kApplicationKey}};
    spec.timeoutMs = kTimeoutMs;
    sendHttp(spec, [callback = std::move(callback)](const HttpOutcome &outcome) {
        // Calling an empty std::function would throw.
        if (!callback)
            return;
        if (outcome.error) {
            callback(std::nullopt, outcome.error);
            return;
        }
        // Reading the reply relies on its being present whenever there is no error.
        const HttpReply &reply = *outcome.reply;
        if (reply.status < 200 || reply.status > 299) {
            callback(std::nullopt, CloudError::make(CloudError::Kind::HttpStatus, reply.status,
                                                    localizedFormat(QStringLiteral("版本检查返回了状态码%@"), {reply.status})));
            return;
        }
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        // An empty body, as with status 204, passes the status check but fails here, with a
        // message of its own.
        if (parseError.error != QJsonParseError::NoError) {
            callback(std::nullopt, CloudError::notJson(reply.body.isEmpty()
                                                           ? localizedString(QStringLiteral("版本检查的应答为空"))
                                                           : localizedString(QStringLiteral("版本检查的应答不是JSON"))));
            return;
        }
        // A parsed document has a list or a dictionary at its top, so these two cases are enough.
        callback(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), std::nullopt);
    });
}
