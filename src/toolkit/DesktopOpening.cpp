/*
 * Both functions hand a URL to the shared opener and return true once it accepts. Otherwise they
 * log a warning, show an alert with the address or path, and return false.
 */
#include "toolkit/DesktopOpening.h"

#include "foundation/UrlOpener.h"
#include "foundation/i18n/FormatText.h"
#include "toolkit/QVAlertWndController.h"

#include <QDir>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDesktopOpening, "corvane.desktop")

namespace DesktopOpening {

bool openWebPage(const QUrl &url)
{
    if (UrlOpener::shared().openUrl(url))
        return true;
    // The opener gets the full URL; only this copy for the alert loses its token, and other query
    // parameters stay.
    QUrl shown = url;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("token"));
    // A null string removes the query together with its "?", for an address whose only parameter
    // was the token.
    if (query.isEmpty())
        shown.setQuery(QString());
    else
        shown.setQuery(query);
    const QString address = shown.toString();
    // The log leaves out the whole query, so no parameter reaches it.
    qCWarning(lcDesktopOpening).noquote() << "no browser could be started for" << url.toString(QUrl::RemoveQuery);
    QVAlertWndController::showInfoWithTitle(QStringLiteral("无法打开浏览器"),
                                            localizedFormat(QStringLiteral("无法启动浏览器。请将下面的地址复制到浏览器中打开：\n%@"),
                                                            {address}));
    return false;
}

bool openLocalPath(const QString &path, const QString &title)
{
    if (UrlOpener::shared().openUrl(QUrl::fromLocalFile(path)))
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    qCWarning(lcDesktopOpening).noquote() << "no program could be started for" << shown;
    QVAlertWndController::showInfoWithTitle(title, localizedFormat(QStringLiteral("没有可以打开%@的程序"), {shown}));
    return false;
}

} // namespace DesktopOpening
