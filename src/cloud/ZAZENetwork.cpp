/*
 * Sends GET and form-encoded POST requests through sendHttp and turns each outcome into the
 * callback's ok flag, reply and error. The checks run in a fixed order: transport error, status
 * code, content type for GET only, then JSON decoding where JSON is wanted. The first one that
 * fails calls the callback and returns, which keeps it to a single call per outcome.
 */
#include "cloud/ZAZENetwork.h"

#include "cloud/CloudHttp.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Form encoding as browsers send it: everything outside the unreserved set escaped, so a
// "+" or "&" in a password arrives as typed.
QByteArray formBody(const QVariantMap &parameters)
{
    QByteArray body;
    // The map is walked in key order. With a = "1+2" and b = "x&y" the result is a=1%2B2&b=x%26y.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value().toString());
    }
    return body;
}

// The error is tested before the reply is touched, and callers read outcome.reply only after this
// returned nothing. Status 299 passes; 300 is already a problem.
std::optional<CloudError> statusProblem(const HttpOutcome &outcome)
{
    if (outcome.error)
        return outcome.error;
    if (outcome.reply->status < 200 || outcome.reply->status > 299)
        return CloudError::make(CloudError::Kind::HttpStatus, outcome.reply->status,
                                localizedFormat(QStringLiteral("服务器返回了状态码%@"), {outcome.reply->status}));
    return std::nullopt;
}

// Gives nothing when parsing fails, which includes an empty body; otherwise the top-level array or
// object.
std::optional<QJsonValue> decode(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Shared by both POST functions. The declared content type has to match the encoding formBody
// produces.
HttpRequestSpec postSpec(const QString &url, const QVariantMap &parameters)
{
    HttpRequestSpec spec;
    spec.method = "POST";
    spec.url = QUrl(url);
    spec.addHeader("Content-Type", "application/x-www-form-urlencoded");
    spec.body = formBody(parameters);
    spec.timeoutMs = ZAZENetwork::kTimeoutMs;
    return spec;
}

} // namespace

void ZAZENetwork::networkGETRequestWithUrl(const QString &url, const QVariantMap &parameters, JsonResult result)
{
    HttpRequestSpec spec;
    spec.url = QUrl(url);
    if (!parameters.isEmpty()) {
        // Both parts are already percent-encoded and are set as such, so an escaped "&" in a value
        // does not turn into a separator. A URL ending in ?method=list with a = 1 added ends in
        // ?method=list&a=1.
        const QString own = spec.url.query(QUrl::FullyEncoded);
        const QString added = QString::fromLatin1(formBody(parameters));
        spec.url.setQuery(own.isEmpty() ? added : own + u'&' + added, QUrl::StrictMode);
    }
    spec.timeoutMs = kTimeoutMs;
    sendHttp(spec, [result = std::move(result)](const HttpOutcome &outcome) {
        if (const std::optional<CloudError> problem = statusProblem(outcome)) {
            result(false, QJsonValue(), *problem);
            return;
        }
        // Tested before decoding, so a web page sent with status 200 is reported by its type and
        // not as broken JSON.
        if (!isJsonContentType(outcome.reply->contentType)) {
            result(false, QJsonValue(),
                   CloudError::make(CloudError::Kind::ContentType, outcome.reply->status,
                                    localizedFormat(QStringLiteral("服务器返回了“%@”而不是JSON"),
                                                    {QString::fromLatin1(outcome.reply->contentType)})));
            return;
        }
        const std::optional<QJsonValue> json = decode(outcome.reply->body);
        if (!json) {
            result(false, QJsonValue(), CloudError::notJson(localizedString(QStringLiteral("服务器的应答不是有效的JSON"))));
            return;
        }
        result(true, *json, std::nullopt);
    });
}

void ZAZENetwork::networkPostRequestWithUrl(const QString &url, const QVariantMap &parameters, BytesResult result)
{
    sendHttp(postSpec(url, parameters), [result = std::move(result)](const HttpOutcome &outcome) {
        if (const std::optional<CloudError> problem = statusProblem(outcome)) {
            result(false, QByteArray(), *problem);
            return;
        }
        // No look at the content: an empty body is a success too.
        result(true, outcome.reply->body, std::nullopt);
    });
}

void ZAZENetwork::networkPostJsonRequestWithUrl(const QString &url, const QVariantMap &parameters, JsonResult result)
{
    sendHttp(postSpec(url, parameters), [result = std::move(result)](const HttpOutcome &outcome) {
        if (const std::optional<CloudError> problem = statusProblem(outcome)) {
            result(false, QJsonValue(), *problem);
            return;
        }
        // There is no content type check before this, so JSON labelled as plain text is still
        // accepted.
        const std::optional<QJsonValue> json = decode(outcome.reply->body);
        if (!json) {
            result(false, QJsonValue(), CloudError::notJson(localizedString(QStringLiteral("服务器的应答不是有效的JSON"))));
            return;
        }
        result(true, *json, std::nullopt);
    });
}
