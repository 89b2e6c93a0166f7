#include "webview/WebEnginePageView.h"

#include "foundation/i18n/FormatText.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

WebEnginePageView::WebEnginePageView(QWidget *parent)
    : WebPageView(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, &WebPageView::titleChanged);
    QWebEnginePage *page = m_view->page();
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(true, QString());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            emit loadFinished(false, QStringLiteral("%1 (%2)").arg(info.errorString()).arg(info.errorCode()));
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            emit loadFinished(false, QStringLiteral("the load was stopped"));
            break;
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                emit engineStopped(terminationReason(status, exitCode));
            });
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
    return localizedFormat(QStringLiteral("网页引擎的页面进程结束了（退出码%@）"), {exitCode});
}

void WebEnginePageView::load(const QUrl &url)
{
    m_view->load(url);
}
