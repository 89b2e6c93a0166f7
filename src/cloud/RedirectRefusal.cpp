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

std::optional<CloudError> ofReply(const QNetworkReply &reply, const QUrl &from)
{
    if (reply.error() == QNetworkReply::TooManyRedirectsError)
        return tooMany(from);
    if (reply.error() != QNetworkReply::InsecureRedirectError)
        return std::nullopt;
    const QByteArray location = reply.rawHeader("Location");
    return insecure(from, location.isEmpty() ? QUrl() : reply.url().resolved(QUrl::fromEncoded(location)));
}

} // namespace RedirectRefusal
