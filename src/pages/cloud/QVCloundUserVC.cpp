/*
 * Shows a web page in a window of its own and swaps it for a notice when the page cannot be shown.
 * The address and the button choice are read while windowDidLoad() builds the window, so they must
 * be set before present(). Load failures, refused redirects and a stopped engine all end in
 * showNotice(), which removes the view for good. The browser button floats outside the layout, so
 * it has to be placed again whenever the layout changes.
 */
#include "pages/cloud/QVCloundUserVC.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/services/ShellServices.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVCustomButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcCloudPages)

namespace {

constexpr int kUserPageWidth = 1000;
constexpr int kUserPageHeight = 680;
const QColor kOpenWebColor(0xEC, 0x6C, 0x00);

} // namespace

QVCloundUserVC::QVCloundUserVC(QWidget *parent)
    : QVBaseWindowController(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    // Qt::Window keeps this a top-level window even though it has a parent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
}

void QVCloundUserVC::present()
{
    // The content is built before show(), so the window has its size, page and button when it
    // appears.
    loadWindowIfNeeded();
    // Closing deletes the object, so a window shown this way must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void QVCloundUserVC::windowDidLoad()
{
    QSize size(kUserPageWidth, kUserPageHeight);
    // The window is kept within the screen it opens on, with room to spare. With 1024 x 700
    // available, 1000 x 680 becomes 984 x 640.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString address = m_url.toString();
    if (address.contains(u"user/register"_s))
        setWindowTitle(u"注册"_s);
    else if (address.contains(u"user/recover"_s))
        setWindowTitle(u"找回密码"_s);

    m_openWebButton = new QVCustomButton(u"浏览器打开"_s, this);
    m_openWebButton->setCustomState(QVCustomButton::kPrimary);
    // Solid, after the state, which brings its own gradient; the smaller title keeps the
    // translated texts inside the button's fixed width.
    m_openWebButton->setBackgroundGradient(QVCustomButton::gradient(kOpenWebColor, kOpenWebColor));
    m_openWebButton->setBoardColor(kOpenWebColor);
    m_openWebButton->setTitleFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    m_openWebButton->setFixedSize(kOpenWebWidth, kOpenWebHeight);
    m_openWebButton->setClickCallback([this] { openInBrowser(); });
    m_openWebButton->setVisible(m_showOpenWeb);

    WebPages *pages = ShellServices::shared().webPages.get();
    const std::optional<QString> reason =
        pages ? pages->unavailableReason() : std::optional<QString>(localizedString(QStringLiteral("没有安装网页视图")));
    // Without a page service a reason is always set, so pages is not null here.
    if (!reason)
        m_webV = pages->makeView(this);
    if (m_webV) {
        layout->addWidget(m_webV);
        // Built while the window is being shown, so nothing shows it along with the window.
        m_webV->show();
        // The signals are connected before load() below, so nothing the page reports early is
        // missed.
        connect(m_webV, &WebPageView::titleChanged, this, [this](const QString &title) {
            if (m_noTitle && !title.isEmpty())
                setWindowTitle(title);
        });
        connect(m_webV, &WebPageView::loadFinished, this, [this](bool ok, const QString &error) {
            if (ok) {
                qCDebug(lcCloudPages) << "didFinishLoadForFrame" << shownAddress(m_url);
                return;
            }
            qCWarning(lcCloudPages).noquote() << "didFailLoadWithError" << shownAddress(m_url) << error;
            // The engine's own error page is off (it shows the address with its token): the
            // window names the failure instead of standing blank.
            showNotice(localizedString(u"此页面无法打开。"_s) + u"\n\n("_s + shownAddress(m_url) + u": "_s + error + u")"_s,
                       true);
        });
        connect(m_webV, &WebPageView::insecureNavigationRefused, this, [this](const QString &address) {
            qCWarning(lcCloudPages).noquote() << "the page" << shownAddress(m_url) << "was refused to leave HTTPS for" << address;
            // The browser would follow the platform there, token and all.
            showNotice(localizedString(u"不安全的重定向：此页面要转到不使用 HTTPS 的地址，已被阻止，没有向该地址发送任何内容。"_s)
                           + u"\n\n("_s + address + u")"_s,
                       false);
        });
        connect(m_webV, &WebPageView::engineStopped, this, [this](const QString &why) {
            qCWarning(lcCloudPages).noquote() << "the page" << shownAddress(m_url) << "cannot show:" << why;
            showUnavailable(why);
        });
        m_webV->load(m_url);
    }
    QVBaseWindowController::windowDidLoad();
    // Two cases meet here: the engine named a reason, or makeView() returned nothing, in which
    // case reason is empty and the general text is used.
    if (!m_webV)
        showUnavailable(reason.value_or(localizedString(QStringLiteral("无法创建网页视图"))));
    // The view was added after the button and would cover it otherwise.
    m_openWebButton->raise();
    placeOpenWebButton();
    // The visit is timed from here, so the time spent building the window does not count.
    m_startT = m_clock();
}

void QVCloundUserVC::showUnavailable(const QString &reason)
{
    showNotice(localizedString(u"此页面无法在程序内显示，请在浏览器中打开。"_s) + u"\n\n("_s + reason + u")"_s, true);
}

void QVCloundUserVC::showNotice(const QString &text, bool offerBrowser)
{
    // This can run inside one of the view's own signals, so the view is deleted later rather than
    // at once. Clearing the pointer now makes the rest of the class treat the page as gone.
    if (m_webV) {
        // Whatever the page does while it goes away stays unseen.
        m_webV->disconnect(this);
        m_webV->hide();
        m_webV->deleteLater();
        m_webV = nullptr;
    }
    // The label is made once; a further notice only replaces its text.
    if (!m_unavailableLabel) {
        m_unavailableLabel = new QLabel(this);
        m_unavailableLabel->setAlignment(Qt::AlignCenter);
        m_unavailableLabel->setWordWrap(true);
        m_unavailableLabel->setContentsMargins(40, 0, 40, 0);
        m_unavailableLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
        static_cast<QVBoxLayout *>(layout())->addWidget(m_unavailableLabel);
        m_unavailableLabel->show();
    }
    m_unavailableLabel->setText(text);
    // Without the page the browser is the only way there, whatever the caller chose, unless
    // going there is what was refused.
    m_openWebButton->setVisible(offerBrowser);
    m_openWebButton->raise();
    placeOpenWebButton();
}

QString QVCloundUserVC::shownAddress(const QUrl &url)
{
    // What remains is scheme, host and path: an address ending in /page?t=1#top is shown ending in
    // /page.
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void QVCloundUserVC::placeOpenWebButton()
{
    // Resizing can happen before windowDidLoad() has created the button.
    if (!m_openWebButton)
        return;
    if (m_unavailableLabel) {
        // Below the notice, in the middle.
        const QRect notice = m_unavailableLabel->geometry();
        m_openWebButton->move(notice.center().x() - kOpenWebWidth / 2, notice.center().y() + 60);
        return;
    }
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. For a page of 1000 x
    // 680 at the origin the button lands at x = 1000 - 30 - 100 = 870 and y = 680 - 80 - 27 = 573.
    const QRect page = m_webV ? m_webV->geometry() : rect();
    m_openWebButton->move(page.right() + 1 - kOpenWebRightInset - kOpenWebWidth,
                          page.bottom() + 1 - kOpenWebBottomInset - kOpenWebHeight);
}

void QVCloundUserVC::resizeEvent(QResizeEvent *event)
{
    QVBaseWindowController::resizeEvent(event);
    // The layout has placed the page by now only after it ran; do it again once it has.
    if (layout())
        layout()->activate();
    placeOpenWebButton();
}

void QVCloundUserVC::hideEvent(QHideEvent *event)
{
    QVBaseWindowController::hideEvent(event);
    // Only the first hide after the start ends the visit; later ones leave the time as it is and
    // do not report again.
    if (!m_startT || m_endT)
        return;
    m_endT = m_clock();
    const double seconds = double(m_startT->msecsTo(*m_endT)) / 1000.0;
    // The limit itself does not count: exactly 5.0 s is not reported, 5.2 s is.
    if (seconds > kLongVisitSeconds && m_cTimer)
        m_cTimer(seconds);
}

void QVCloundUserVC::openInBrowser()
{
    // The browser gets the address the caller set, not one the page has moved to since.
    DesktopOpening::openWebPage(m_url);
}
