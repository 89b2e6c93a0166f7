/*
 * Turns JSON objects into HTTP requests and hands the decoded replies to callbacks. The public
 * methods fill in method, URL, headers and body, then join one of two paths. Get, POST and PUT go
 * through sendClientRequest, which stops at the first failed check and reports through separate
 * success and failure callbacks. POSTJSON and POSTJSONFORMDATA go through sendPlainSession, which
 * asks only for a JSON body and reports through one combined callback. No state is kept here; the
 * token is read from the shared user while a request is being built.
 */
#include "cloud/QVNet.h"

#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// Replies are never traced: they carry session tokens, session ids and personal data.
std::optional<QJsonValue> decodeJson(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error too, so a reply without content gives nullopt and not an
    // empty object.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

// Picks the text of one query value by its JSON type. The simple types are handled first, so what
// reaches the last statement is an array or an object and goes out as compact JSON, for example
// [1,2].
QString queryText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits preserve a double exactly and keep long whole numbers out of
    // exponent form: 1700000000000 stays as it is, where the default six digits would give
    // 1.7e+12. In return, 0.1 goes out as 0.10000000000000001.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    // The key is still added to the query, just without a value.
    if (value.isNull() || value.isUndefined())
        return QString();
    return QString::fromUtf8(QJsonDocument(value.isArray() ? QJsonDocument(value.toArray())
                                                            : QJsonDocument(value.toObject()))
                                 .toJson(QJsonDocument::Compact));
}

void addBearer(HttpRequestSpec &spec)
{
    const QString token = QVCloundUser::sharedClient()->token();
    if (!token.isEmpty())
        spec.addHeader("Authorization", "bearer " + token.toUtf8());
}

// Get, POST and PUT: the reply must be a 2xx JSON reply.
void sendClientRequest(HttpRequestSpec spec, QVNet::Succeed succeed, QVNet::Failure failure)
{
    spec.timeoutMs = QVNet::kClientTimeoutMs;
    spec.addHeader("Accept", "application/json");
    // Both callbacks must be set, because they are called unchecked. The error is ruled out before
    // the reply is dereferenced.
    sendHttp(spec, [succeed = std::move(succeed), failure = std::move(failure)](const HttpOutcome &outcome) {
        if (outcome.error) {
            failure(*outcome.error);
            return;
        }
        const HttpReply &reply = *outcome.reply;
        // Both ends are inclusive: 200 and 299 pass, 304 fails. The body of a refused reply is not
        // decoded, so a JSON message that comes with a 404 does not reach the caller.
        if (reply.status < 200 || reply.status > 299) {
            failure(CloudError::make(CloudError::Kind::HttpStatus, reply.status,
                                     localizedFormat(QStringLiteral("服务器返回了状态码%@"), {reply.status})));
            return;
        }
        if (!isJsonContentType(reply.contentType)) {
            failure(CloudError::make(CloudError::Kind::ContentType, reply.status,
                                     localizedFormat(QStringLiteral("服务器返回了“%@”而不是JSON"),
                                                     {QString::fromLatin1(reply.contentType)})));
            return;
        }
        const std::optional<QJsonValue> json = decodeJson(reply.body);
        if (!json) {
            failure(CloudError::notJson(localizedString(QStringLiteral("服务器的应答不是有效的JSON"))));
            return;
        }
        succeed(*json);
    });
}

void sendJsonBody(const QByteArray &method, const QString &url, const QJsonObject &dict, bool needAuth,
                  QVNet::Succeed succeed, QVNet::Failure failure, std::shared_ptr<HttpCancel> cancel = {})
{
    HttpRequestSpec spec;
    spec.cancel = std::move(cancel);
    spec.method = method;
    spec.url = QUrl(url);
    spec.addHeader("Content-Type", "application/json");
    // An empty dict still sends a body, namely {}.
    spec.body = QJsonDocument(dict).toJson(QJsonDocument::Compact);
    if (needAuth)
        addBearer(spec);
    sendClientRequest(std::move(spec), std::move(succeed), std::move(failure));
}

void sendPlainSession(const QString &url, const QJsonObject &parameters, int timeoutMs,
                      QList<QPair<QByteArray, QByteArray>> headers, QVNet::Result result,
                      std::shared_ptr<HttpCancel> cancel = {})
{
    HttpRequestSpec spec;
    spec.cancel = std::move(cancel);
    spec.method = "POST";
    spec.url = QUrl(url);
    spec.headers = std::move(headers);
    spec.body = QJsonDocument(parameters).toJson(QJsonDocument::Indented);
    spec.timeoutMs = timeoutMs;
    sendHttp(spec, [result = std::move(result)](const HttpOutcome &outcome) {
        // The callback is optional here; without one the request is still sent and its outcome is
        // dropped.
        if (!result)
            return;
        if (outcome.error) {
            result(false, QJsonValue(), outcome.error);
            return;
        }
        // The status is not examined: the platform answers refusals with a JSON body
        // whose "code" the caller reads.
        const std::optional<QJsonValue> json = decodeJson(outcome.reply->body);
        if (!json) {
            result(false, QJsonValue(),
                   CloudError::notJson(
                       localizedFormat(QStringLiteral("服务器的应答（状态码%@）不是JSON"), {outcome.reply->status})));
            return;
        }
        // Success means that JSON arrived, not that the platform agreed: a 500 with a decodable
        // body ends here as well.
        result(true, *json, std::nullopt);
    });
}

} // namespace

void QVNet::Get(const QString &url, const QJsonObject &dict, bool needAuth, Succeed succeed, Failure failure,
                std::shared_ptr<HttpCancel> cancel)
{
    HttpRequestSpec spec;
    spec.url = QUrl(url);
    spec.cancel = std::move(cancel);
    if (!dict.isEmpty()) {
        // Starting from the URL's own query keeps what it already holds: ?a=1 with {"b":2} becomes
        // ?a=1&b=2. A key present in both appears twice, because addQueryItem appends and does not
        // replace.
        QUrlQuery query(spec.url);
        for (auto it = dict.begin(); it != dict.end(); ++it)
            query.addQueryItem(it.key(), queryText(it.value()));
        spec.url.setQuery(query);
    }
    if (needAuth)
        addBearer(spec);
    sendClientRequest(std::move(spec), std::move(succeed), std::move(failure));
}

void QVNet::Get(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure)
{
    Get(url, dict, false, std::move(succeed), std::move(failure));
}

void QVNet::POST(const QString &url, const QJsonObject &dict, bool needAuth, Succeed succeed, Failure failure,
                 std::shared_ptr<HttpCancel> cancel)
{
    sendJsonBody("POST", url, dict, needAuth, std::move(succeed), std::move(failure), std::move(cancel));
}

void QVNet::POST(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure)
{
    sendJsonBody("POST", url, dict, false, std::move(succeed), std::move(failure));
}

void QVNet::PUT(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure)
{
    sendJsonBody("PUT", url, dict, true, std::move(succeed), std::move(failure));
}

void QVNet::POSTJSON(const QString &url, const QJsonObject &parameters, Result result, std::shared_ptr<HttpCancel> cancel)
{
    sendPlainSession(url, parameters, kPostJsonTimeoutMs,
                     {{"content-Type", "application/json"}, {"Accept", "application/json;charset=utf-8"}},
                     std::move(result), std::move(cancel));
}

void QVNet::POSTJSONFORMDATA(const QString &url, const QJsonObject &parameters, Result result)
{
    // Replies are handled as for POSTJSON, but the limit is shorter and there is no cancel handle.
    sendPlainSession(url, parameters, kPostJsonFormDataTimeoutMs,
                     {{"Content-Type", "application/x-www-form-urlencoded"}}, std::move(result));
}
