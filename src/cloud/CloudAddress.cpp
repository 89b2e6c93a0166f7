/*
 * Checks a typed server address and port and joins them into the prefix for request paths. The
 * port is checked first, so a bad one gives nothing however good the address is.
 */
#include "cloud/CloudAddress.h"

#include <QRegularExpression>
#include <QUrl>

bool isAcceptableCloudPort(const QString &port)
{
    if (port.isEmpty())
        return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(port).hasMatch())
        return false;
    // Five digits at most cannot overflow an int; 99999 matches the pattern and is turned away by
    // the range.
    const int value = port.toInt();
    return value >= 1 && value <= 65535;
}

std::optional<QString> cloudBaseUrl(const QString &address, const QString &port)
{
    if (!isAcceptableCloudPort(port))
        return std::nullopt;
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The server list names most servers by host alone; the platform speaks HTTPS.
    const QString withScheme = trimmed.contains(QStringLiteral("://")) ? trimmed
                                                                      : QStringLiteral("https://") + trimmed;
    QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.isRelative())
        return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return std::nullopt;
    if (!port.isEmpty())
        url.setPort(port.toInt());
    // Request paths start with "/", so the prefix must not end in one.
    QString path = url.path();
    // A path of /cloud// becomes /cloud, and a lone slash becomes empty.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    return url.toString();
}
