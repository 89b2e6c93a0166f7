/*
 * Builds the pop-up menu of the logged-in cloud user and carries out its items. Every control ends
 * in itemClick() with a tag, which chooses the action. Actions that open something else first
 * close the pop-up, which deletes itself on closing, and the window-opening ones are queued on the
 * application object, so they carry what they need by value instead of using the pop-up. The user
 * centre's timer callback leads back into login(), which refreshes the session and reports
 * failures over the window the visit started from.
 */
#include "pages/cloud/QVPopverViewController.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudLogin.h"
#include "cloud/LegacyAccount.h"
#include "cloud/QVCloundUser.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/QVADVC.h"
#include "pages/cloud/QVCloundUserVC.h"
#include "pages/cloud/QVModifyPasswordVC.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcCloudPages)

namespace {

// The platform page with the session's token in its query, as the platform expects it.
QUrl pageWithToken(const QString &path)
{
    // setQuery() replaces the whole query, so the token is the one parameter of the result. The
    // token is read anew on each call, which is why a page address should be built when it is
    // opened and not kept.
    QUrl url(CloudLogin::platformPage(path));
    QUrlQuery query;
    query.addQueryItem(u"token"_s, CloudCredentials::token());
    url.setQuery(query);
    return url;
}

} // namespace

QVPopverViewController::QVPopverViewController(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    // Each close() schedules deletion, so an instance serves for one showing. Whatever is queued
    // to run after close() must not capture this.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"cloudPopover"_s);
    setStyleSheet(u"#cloudPopover { background: white; border: 1px solid #D5DAE1; border-radius: 6px; }"
                  u"QPushButton { text-align: left; border: none; padding: 6px 12px; color: #333333; }"
                  u"QPushButton:hover { background: #EEF4FE; }"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 8);
    layout->setSpacing(2);

    // The name is read once, at construction; a pop-up that is already open does not follow a
    // change of user.
    auto *name = new QLabel(QVCloundUser::sharedClient()->username(), this);
    name->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium12());
    name->setContentsMargins(12, 0, 12, 6);
    layout->addWidget(name);
    addItem(localizedString(u"用户中心"_s), kUserCenter);
    addItem(localizedString(u"数据主页"_s), kDataHome);
    addItem(localizedString(u"传输列表"_s), kTransferList);
    addItem(localizedString(u"修改密码"_s), kModifyPassword);

    m_savePassBtn = new QCheckBox(localizedString(u"记住密码"_s), this);
    m_savePassBtn->setStyleSheet(u"QCheckBox { padding: 6px 12px; color: #333333; }"_s);
    // setChecked() does not emit clicked, so neither this initial state nor the rollback in
    // itemClick() triggers another save.
    m_savePassBtn->setChecked(CloudCredentials::isSave());
    connect(m_savePassBtn, &QCheckBox::clicked, this, [this] { itemClick(kSavePassword); });
    layout->addWidget(m_savePassBtn);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #E5E8EC;"_s);
    layout->addWidget(line);
    addItem(localizedString(u"退出登录"_s), kLogout);
    // A missing "showAD" value converts to false: the advert and its separator are left out and
    // advert() returns null.
    if (QVUserManager::shareInstance()->settingConfigMap().value(u"showAD"_s).toBool()) {
        auto *foot = new QFrame(this);
        foot->setFrameShape(QFrame::HLine);
        foot->setStyleSheet(u"color: #E5E8EC;"_s);
        layout->addWidget(foot);
        m_advert = new QVADVC(this);
        layout->addWidget(m_advert);
    }
    setMinimumWidth(180);
}

// Appends to the layout, so the order of the calls in the constructor is the order on screen, and
// the layout must already be installed. The tag is kept twice: in the click handler, and as a
// property for itemWithTag() to search.
QPushButton *QVPopverViewController::addItem(const QString &title, int tag)
{
    auto *button = new QPushButton(title, this);
    button->setProperty("tag", tag);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    connect(button, &QPushButton::clicked, this, [this, tag] { itemClick(tag); });
    layout()->addWidget(button);
    m_items.append(button);
    return button;
}

QPushButton *QVPopverViewController::itemWithTag(int tag) const
{
    // Searches only the buttons made by addItem(). The remember-password box is not among them, so
    // kSavePassword finds nothing here; savePassBtn() gives access to it.
    for (QPushButton *item : m_items) {
        if (item->property("tag").toInt() == tag)
            return item;
    }
    return nullptr;
}

void QVPopverViewController::showBelow(QWidget *anchor)
{
    // The size must be settled before width() is used below, since a widget not yet shown has not
    // been laid out.
    adjustSize();
    if (anchor) {
        // For an anchor 100 wide and 30 high, this is the point 100 right of and 34 below its
        // top-left corner. A pop-up 180 wide then starts 80 to the left of the anchor, leaving a
        // gap of 4 under it.
        const QPoint bottomRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + 4));
        QPoint origin(bottomRight.x() - width(), bottomRight.y());
        if (const QScreen *screen = anchor->screen())
            origin = WindowPlacement::keptWithin(QRect(origin, size()), screen->availableGeometry()).topLeft();
        move(origin);
    }
    show();
}

void QVPopverViewController::itemClick(int tag)
{
    switch (tag) {
    case kUserCenter: {
        qCDebug(lcCloudPages) << "center.......";
        // The owner is looked up before close(), while the pop-up and its parent link still exist.
        // The QPointer turns null if that window is destroyed before the queued call runs, and the
        // page then opens without an owner.
        QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
        close();
        QTimer::singleShot(0, qApp, [owner] { goCenter(owner); });
        break;
    }
    case kDataHome: {
        const QUrl page = pageWithToken(u"/service/recorderData"_s);
        // Gone first: the alert of a missing browser must not sit under the pop-up.
        close();
        DesktopOpening::openWebPage(page);
        break;
    }
    case kSavePassword: {
        QString error;
        // The box has already toggled when clicked arrives, so isChecked() is the wanted state. If
        // storing it fails, the box is flipped back to match what is stored; the pop-up stays open
        // in this case, so it can carry the message itself.
        if (!CloudCredentials::setIsSave(m_savePassBtn->isChecked(), &error)) {
            qCWarning(lcCloudPages) << error;
            m_savePassBtn->setChecked(!m_savePassBtn->isChecked());
            OrvHud::showError(localizedString(u"保存失败"_s), this, 1);
        }
        break;
    }
    case kModifyPassword: {
        // The pop-up goes first; the form runs once the click has been handled.
        QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
        close();
        QTimer::singleShot(0, qApp, [owner] {
            QVModifyPasswordVC form(owner);
            form.showDialogWindow();
        });
        break;
    }
    case kTransferList: {
        // A new list each time, shown once the pop-up is gone.
        QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
        close();
        QTimer::singleShot(0, qApp, [owner] {
            // The local shared pointer keeps the list's window object alive during the call;
            // without a registered one the click does nothing more.
            if (const std::shared_ptr<TransferListWindow> window = ShellServices::shared().transferListWindow)
                window->showNewTransferList(owner);
        });
        break;
    }
    case kLogout:
        confirmLogout();
        break;
    default:
        break;
    }
}

QVCloundUserVC *QVPopverViewController::goCenter(QWidget *owner, std::function<QDateTime()> clock)
{
    auto *page = new QVCloundUserVC(owner);
    page->setWindowTitle(u"用户中心"_s);
    page->setUrl(pageWithToken(u"/corvane-log/service/list"_s));
    page->setShowOpenWeb(true);
    if (clock)
        page->setClock(std::move(clock));
    // The callback can fire long after this function has returned, when the owner may be gone, so
    // it holds a guarded pointer instead of the raw one.
    QPointer<QWidget> over(owner);
    page->setCTimer([over](double seconds) {
        qCDebug(lcCloudPages) << "user centre visited for" << seconds << "s: refreshing the session";
        login(over);
    });
    page->present();
    return page;
}

void QVPopverViewController::login(QWidget *over)
{
    QPointer<QWidget> view(over);
    // The guarded pointer is tested again in each branch that shows a message: if the window has
    // gone, the failure is still logged but not displayed. Success and a missing password stay
    // silent for the user.
    LegacyAccount::login([view](LegacyAccount::Outcome outcome, const QString &detail) {
        switch (outcome) {
        case LegacyAccount::Outcome::LoggedIn:
            return;
        case LegacyAccount::Outcome::WrongPassword:
            qCWarning(lcCloudPages).noquote() << "the session refresh after the user centre failed:" << detail;
            if (view)
                OrvHud::showError(localizedString(u"密码错误"_s), view, 1);
            return;
        case LegacyAccount::Outcome::NoPassword:
            // Nothing was sent, so nothing failed that the user could act on.
            qCInfo(lcCloudPages).noquote() << "no session refresh after the user centre:" << detail;
            return;
        case LegacyAccount::Outcome::Redirected:
            // Where the platform sent the login is what the user can act on; "request
            // failed" would hide it.
            qCWarning(lcCloudPages).noquote() << "the session refresh after the user centre was redirected:" << detail;
            if (view)
                OrvHud::showError(detail, view, 1);
            return;
        case LegacyAccount::Outcome::RequestFailed:
            qCWarning(lcCloudPages).noquote() << "the session refresh after the user centre failed:" << detail;
            if (view)
                OrvHud::showError(localizedString(u"请求失败"_s), view, 1);
            return;
        }
    });
}

void QVPopverViewController::confirmLogout()
{
    close();
    // The question runs once the click has been handled and the pop-up is gone.
    QTimer::singleShot(0, qApp, [] {
        // Only the confirm button has an action; cancelling passes an empty callback and leaves
        // the session alone. An error from logout() is logged and not shown.
        QVAlertWndController::showWithTitle(
            localizedString(u"询问"_s), localizedString(u"退出登录以后,数据无法自动同步,确定要退出吗?"_s),
            u"取消"_s, {}, u"确定"_s,
            [] {
                QString error;
                if (!CloudLogin::logout(&error))
                    qCWarning(lcCloudPages) << "logged out, but" << error;
            },
            QVAlertWndController::kQuestion);
    });
}
