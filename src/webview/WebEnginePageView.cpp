/*
 * Fills itself with one engine view and turns the page's signals into its own: title, load result,
 * refused navigation and the end of the page process. An address that stands as a title or was
 * refused is cut down to scheme, host and path before it is passed on, and error codes become
 * sentences for the user. The constructor makes these connections before it returns, so a later
 * load finds them in place.
 */
#include "webview/WebEnginePageView.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "webview/HttpsKeepingPage.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace {

// Chromium's code for a load given up for another (a newer navigation, a refused one).
constexpr int kLoadAborted = -3;

QString withoutQuery(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

WebEnginePageView::WebEnginePageView(QWidget *parent)
    : WebPageView(parent)
    , m_view(new QWebEngineView(this))
    , m_page(new HttpsKeepingPage(m_view))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The page stays a child of the view, so it is deleted along with it.
    m_view->setPage(m_page);
    HttpsKeepingPage *page = m_page;
    connect(page, &QWebEnginePage::titleChanged, this, [this, page](const QString &title) {
        // A page without a title of its own is titled with its address, query and all.
        const QUrl url = page->url();
        // Only a title equal to the address in one of these two spellings is replaced; a real
        // title goes out as it came.
        emit titleChanged(title == url.toString() || title == url.toDisplayString() ? withoutQuery(url) : title);
    });
    connect(page, &HttpsKeepingPage::insecureNavigationRefused, this,
            [this](const QUrl &url) { emit insecureNavigationRefused(withoutQuery(url)); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(true, QString());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            // An aborted load sends no loadFinished: either another load has taken its place, or
            // the refusal is reported by its own signal.
            if (info.errorDomain() != QWebEngineLoadingInfo::HttpErrorDomain && info.errorCode() == kLoadAborted)
                break;
            QString reason = info.errorString();
            // The engine's text may quote the address, so its query is cut out in the encoded
            // form. The check for an empty query matters: replacing an empty string would put the
            // ellipsis between all the characters.
            if (const QString query = info.url().query(QUrl::FullyEncoded); !query.isEmpty())
                reason.replace(query, QStringLiteral("…"));
            emit loadFinished(false, loadFailureReason(info.errorDomain(), info.errorCode(), reason));
            break;
        }
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                emit engineStopped(terminationReason(status, exitCode));
            });
}

// The domain decides how the code is read, so it is looked at first. Codes with the same meaning
// for the user share a text, as -105 and -137 do.
QString WebEnginePageView::loadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code,
                                             const QString &engineText)
{
    // Chromium's net error codes.
    switch (domain) {
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::InternalErrorDomain:
        switch (code) {
        case -100: return localizedString(QStringLiteral("服务器提前关闭了连接"));
        case -101: return localizedString(QStringLiteral("连接被对方重置"));
        case -102: return localizedString(QStringLiteral("服务器拒绝了连接"));
        case -105:
        case -137: return localizedString(QStringLiteral("找不到服务器"));
        case -106: return localizedString(QStringLiteral("网络暂时不可用"));
        case -109: return localizedString(QStringLiteral("无法访问主机"));
        case -7:
        case -118: return localizedString(QStringLiteral("连接超时"));
        case -107:
        case -113: return localizedString(QStringLiteral("无法建立安全连接"));
        case -130:
        case -111:
        case -115: return localizedString(QStringLiteral("代理服务器出错"));
        default: break;
        }
        // Reached by a code without a text above: it falls to the last line, so text "X" with code
        // -200 gives "X (-200)".
        break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return localizedString(QStringLiteral("安全连接失败：服务器的证书未通过验证"));
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return localizedString(QStringLiteral("找不到服务器"));
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        // Here the code is the server's own status, such as 404, not one of the engine's.
        return localizedFormat(QStringLiteral("服务器返回了状态码%@"), {code});
    default:
        break;
    }
    // Any other cause keeps the engine's words and code.
    return QStringLiteral("%1 (%2)").arg(engineText).arg(code);
}

QString WebEnginePageView::terminationReason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus:
        return localizedFormat(QStringLiteral("网页引擎的页面进程崩溃了（退出码%@）"), {exitCode});
    case QWebEnginePage::KilledTerminationStatus:
        return localizedFormat(QStringLiteral("网页引擎的页面进程被终止了（退出码%@）"), {exitCode});
    case QWebEnginePage::AbnormalTerminationStatus:
        return localizedFormat(QStringLiteral("网页引擎的页面进程异常结束（退出码%@）"), {exitCode});
    case QWebEnginePage::NormalTerminationStatus:
        break;
    }
    // A normal end lands here, as would a status the switch does not name.
    return localizedFormat(QStringLiteral("网页引擎的页面进程结束了（退出码%@）"), {exitCode});
}

void WebEnginePageView::load(const QUrl &url)
{
    // Goes through loadAddress, which marks an HTTPS address before the first request leaves.
    m_page->loadAddress(url);
}
