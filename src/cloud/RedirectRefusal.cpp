/*
 * Builds the errors for redirects that are not followed, and decides for one reply of a download
 * whether there is a next address. nextHop answers with nothing, a target or a refusal, and takes
 * its refusals from tooMany and insecure. Addresses pass through shown before they enter a
 * message.
 */
#include "cloud/RedirectRefusal.h"

#include "foundation/i18n/FormatText.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

namespace RedirectRefusal {

CloudError tooMany(const QUrl &from)
{
    return CloudError::make(CloudError::Kind::Redirected, QNetworkReply::TooManyRedirectsError,
                            localizedFormat(QStringLiteral("%@：重定向过多"), {shown(from)}));
}

CloudError insecure(const QUrl &from, const QUrl &target)
{
    if (target.isEmpty())
        return CloudError::make(CloudError::Kind::Redirected, QNetworkReply::InsecureRedirectError,
                                localizedFormat(QStringLiteral("%@：不安全的重定向"), {shown(from)}));
    return CloudError::make(
        CloudError::Kind::Redirected, QNetworkReply::InsecureRedirectError,
        localizedFormat(QStringLiteral("%1$@：不安全的重定向：平台把请求重定向到了不使用HTTPS的地址%2$@；请求没有发往该地址"),
                        {shown(from), shown(target)}));
}

CloudError withBody(const QUrl &from, const QUrl &target)
{
    return CloudError::make(CloudError::Kind::Redirected, QNetworkReply::ProtocolInvalidOperationError,
                            localizedFormat(QStringLiteral("%1$@：平台把请求重定向到了%2$@；请求没有发往该地址"),
                                            {shown(from), shown(target)}));
}

std::optional<Hop> nextHop(const QNetworkReply &reply, const QUrl &from, int redirectsLeft)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || !reply.hasRawHeader("Location"))
        return std::nullopt;
    const QUrl target = reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location")));
    // Tested before the target is judged, so with 0 hops left even an insecure target is reported
    // as too many redirects.
    if (redirectsLeft <= 0)
        return Hop{QUrl(), tooMany(from)};
    const QString scheme = target.scheme().toLower();
    const bool web = (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !target.host().isEmpty();
    // The comparison is with the current hop: http to http goes on, https to http does not, and a
    // target without a host is refused either way.
    if (!web || (reply.url().scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")))
        return Hop{QUrl(), insecure(from, target)};
    return Hop{target, std::nullopt};
}

} // namespace RedirectRefusal
