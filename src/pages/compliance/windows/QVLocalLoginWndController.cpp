#include "pages/compliance/windows/QVLocalLoginWndController.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/PlainText.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/AccountLocks.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/UserChecks.h"
#include "frame/rights/RightGate.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLogin, "corvane.compliance.login")

namespace {

constexpr int kLoginWidth = 440;
constexpr int kLoginHeight = 54 + 190 + 70;
const QString lastUserNameKey = u"lastusername"_s;

QString systemUser()
{
    return QLatin1String(UserChecks::kSystemUserName);
}

QLabel *loginCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(localizedString(text), parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    label->setStyleSheet(u"color: #5A5F69;"_s);
    return label;
}

// The stored account an attempt found, by its stored name (it may have been typed in another
// letter case or width).
QString account(const ComplianceAccounts::LoginResult &result)
{
    return result.user ? result.user->username : QString();
}

// The account picked from the list when the text is one of its entries (the list shows each
// name as names are shown, PlainText::shownName), else the text as typed, untrimmed: a name
// that an earlier build stored with a blank at its end still logs in typed as it is stored.
QString typedUserName(const QComboBox &users)
{
    const int picked = users.findText(users.currentText());
    return picked >= 0 ? users.itemData(picked).toString() : users.currentText();
}

void endTheRun()
{
    LocalStore::shared().flush();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace

QVLocalLoginWndController::QVLocalLoginWndController(int type, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_type(type)
{
    m_userCombo = new QVComboBox(bodyView());
    m_pwdTF = new QVVerticalSecureTextField(bodyView());
    setDialogTitle(u"用户登录"_s);
    setCancelTitle(u"退出"_s);
    setDefineTitle(u"登录"_s);
    setDefineClickCallback([this] { login(); });
    // Neither button closes the window by itself: only a login or the exit ends it.
    setCancelClickCallback([this] { exitProgram(); });
    setAutoCloseWithDefineButton(false);
}

QVLocalLoginWndController::Result QVLocalLoginWndController::showLoginWithType(int type, std::function<void()> exit)
{
    QVLocalLoginWndController window(type);
    window.setExitHandler(std::move(exit));
    window.showDialogWindow();
    return window.m_loggedIn ? Result::LoggedIn : Result::Exited;
}

void QVLocalLoginWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    topLine()->hide();
    closeButton()->hide();
    resize(kLoginWidth, kLoginHeight);

    auto *column = new QVBoxLayout(bodyView());
    column->setContentsMargins(48, 22, 48, 8);
    column->setSpacing(6);
    column->addWidget(loginCaption(u"用户名"_s, bodyView()));
    column->addWidget(m_userCombo);
    column->addSpacing(10);
    column->addWidget(loginCaption(u"密码"_s, bodyView()));
    column->addWidget(m_pwdTF);
    column->addStretch(1);
    m_userCombo->setFixedHeight(36);
    m_pwdTF->setFixedHeight(36);
    m_userCombo->setEditable(true);
    m_userCombo->setInsertPolicy(QComboBox::NoInsert);

    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    if (!users)
        qCWarning(lcLogin).noquote() << "the user list cannot be read:" << users.error;
    for (const SystemUser &user : users.value)
        m_userCombo->addItem(PlainText::shownName(user.username), user.username);

    m_loginCount = ComplianceAccounts::loginLimit(QSettings().value(u"trylogincount"_s).toInt());
    // A re-login over a session whose idle time is over: that session ends now, whenever
    // somebody logs in (a session the program ended has its logout already).
    if (m_type == 1 && Constants::getInstance()->currentUser() && !Constants::getInstance()->sessionEnded())
        Constants::getInstance()->markSessionLeft(Constants::now());
    const QSettings settings;
    m_userCombo->setEditText(settings.contains(lastUserNameKey) ? PlainText::shownName(settings.value(lastUserNameKey).toString())
                                                                : QString());

    defineButton()->setBackgroundGradient(
        QVCustomButton::gradient(colorWithStringForMac(u"F68E14"_s, 1), colorWithStringForMac(u"EC6C00"_s, 1)));
    defineButton()->setBoardColor(colorWithStringForMac(u"EC6C00"_s, 1));
    defineButton()->setTitleColor(colorWithStringForMac(u"FFFFFF"_s, 1));
    defineButton()->setTitleFont(OMBFontManeger::sharedInstance().fontYaheiBold14());
    defineButton()->update();

    // An editable box keeps the focus itself and hands keys on to its line edit.
    m_userCombo->installEventFilter(this);
    m_userCombo->lineEdit()->installEventFilter(this);
    m_pwdTF->installEventFilter(this);
    (m_userCombo->currentText().isEmpty() ? static_cast<QWidget *>(m_userCombo) : m_pwdTF)->setFocus();
}

bool QVLocalLoginWndController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_loginCount > 0) {
                if (watched == m_pwdTF)
                    login();
                else
                    m_pwdTF->setFocus();
            }
            return true;
        }
    }
    return QVDialogWindowController::eventFilter(watched, event);
}

void QVLocalLoginWndController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QVDialogWindowController::keyPressEvent(event);
}

void QVLocalLoginWndController::refuse(const QString &message)
{
    QVAlertWndController::showInfoMessage(message);
}

void QVLocalLoginWndController::login()
{
    if (m_loginCount <= 0 || m_loggedIn)
        return;
    const QString name = typedUserName(*m_userCombo);
    const QString password = m_pwdTF->text();
    if (name.isEmpty()) {
        refuse(localizedString(u"请输入用户名"_s));
        return;
    }
    if (password.isEmpty()) {
        refuse(localizedString(u"请输入密码"_s));
        return;
    }

    const ComplianceAccounts::LoginResult result =
        ComplianceAccounts::attemptLogin(name, password, QSettings().value(u"trylogincount"_s).toInt(), Constants::now());
    using ComplianceAccounts::LoginOutcome;
    if (result.outcome == LoginOutcome::Waiting) {
        // Not a guess: the password was not looked at, so no try is used.
        const QString wait = localizedString(u"请%1秒后再试"_s).arg(result.waitSeconds);
        auditRefusal(account(result), wait);
        refuse(wait);
        return;
    }

    // Every other attempt uses one of the window's tries, one that could not be recorded too:
    // a store that fails must not give whoever guesses more tries than the window allows.
    --m_loginCount;
    const bool last = m_loginCount == 0;
    // One try left reads as such in every language: its text is a source text of its own.
    const bool oneLeft = m_loginCount == 1;
    const bool ordinary = result.user && !ComplianceAccounts::isAdministrator(*result.user);
    // The attempt is recorded (audit entry, lock) before its message shows: a program ended
    // while the message is up must not lose it.
    switch (result.outcome) {
    case LoginOutcome::StoreFailure:
        // Whether the name is an account's is not known: what was typed stays out of the trail.
        Constants::addLog(systemUser(), AuditOperation::RefusedAction, AuditCategory::Administration,
                          RightGate::unknownNameRefusalDetail(localizedString(u"登录"_s),
                                                              localizedFormat(u"无法读取用户:%@"_s, {result.error})));
        exhaustedTries(QString(), false);
        refuse(localizedFormat(u"无法读取用户:%@"_s, {result.error}));
        return;
    case LoginOutcome::NoSuchUser:
        // Never the text typed: it may be a password typed into the user-name field, and the
        // trail cannot be edited.
        Constants::addLog(systemUser(), AuditOperation::Login, AuditCategory::Administration,
                          localizedString(u"登录失败:用户名不存在"_s));
        exhaustedTries(QString(), false);
        refuse(last ? localizedString(u"用户不存在,超出尝试次数,禁止登录"_s)
                    : oneLeft ? localizedString(u"用户不存在,您还可以尝试1次"_s)
                    : localizedFormat(u"用户不存在,您还可以尝试%d次"_s, {m_loginCount}));
        return;
    case LoginOutcome::WrongPassword:
        Constants::addLog(systemUser(), AuditOperation::Login, AuditCategory::Administration,
                          localizedFormat(u"用户%@登录失败,用户名或密码不正确"_s, {account(result)}));
        if (result.lockedNow)
            AccountLocks::auditLockout(systemUser(), account(result), result.countUnreadable);
        exhaustedTries(account(result), ordinary);
        if (last)
            refuse(localizedString(u"密码错误,超出尝试次数,禁止登录"_s));
        else if (result.lockedNow && result.countUnreadable) // not too many: the count was not readable
            refuse(localizedString(u"无法读取密码错误次数,用户已被锁定,请与管理员联系"_s));
        else if (result.lockedNow) // the earlier failures were in other windows or runs
            refuse(localizedString(u"密码错误次数过多,用户已被锁定,请与管理员联系"_s));
        else
            refuse(oneLeft ? localizedString(u"密码错误,您还可以尝试1次"_s)
                           : localizedFormat(u"密码错误,您还可以尝试%d次"_s, {m_loginCount}));
        return;
    case LoginOutcome::TypeUnreadable:
        auditRefusal(account(result), localizedString(u"账户类型无法读取"_s));
        exhaustedTries(account(result), ordinary);
        refuse(localizedString(u"用户类型无法读取,不能登录,请与管理员联系"_s));
        return;
    case LoginOutcome::Locked:
    case LoginOutcome::Disabled:
        auditRefusal(account(result), result.outcome == LoginOutcome::Locked ? localizedString(u"账户已被锁定"_s)
                                                                           : localizedString(u"账户已被停用"_s));
        exhaustedTries(account(result), ordinary);
        refuse(result.outcome == LoginOutcome::Locked ? localizedString(u"用户被锁定,不能登录,请与管理员联系"_s)
                                                      : localizedString(u"用户已被停用,不能登录,请与管理员联系"_s));
        return;
    default:
        break;
    }

    Constants *constants = Constants::getInstance();
    const std::optional<SystemUser> previous = constants->currentUser();
    // A session the program ended has its logout already. Any other ends here, also when the
    // same user logs in again after the idle time: each login has its logout.
    // It ended when this window came up, not now.
    if (m_type == 1 && previous && !constants->sessionEnded()) {
        Constants::addLog(previous->username, AuditOperation::Logout, AuditCategory::Administration,
                          localizedFormat(u"用户%@退出登录"_s, {previous->username}), constants->sessionEndTime());
    }
    constants->startSession(*result.user);
    QSettings settings;
    settings.setValue(lastUserNameKey, result.user->username);
    // The account's own name: the name may have been typed in another letter case.
    const QString loggedIn = result.user->username;
    Constants::addLog(loggedIn, AuditOperation::Login, AuditCategory::Administration,
                      localizedFormat(u"用户%@登录成功"_s, {loggedIn}));
    // Whatever is open was opened for the user before: it closes what this one may not see.
    if (m_type == 1)
        NotificationCenter::sharedInstance().post(QString(NotificationName::CurrentUserChanged));
    m_loggedIn = true;
    windowModelClose();
}

void QVLocalLoginWndController::auditRefusal(const QString &username, const QString &reason)
{
    // Written by "System": nobody is logged in by this window yet.
    Constants::addLog(systemUser(), AuditOperation::RefusedAction, AuditCategory::Administration,
                      RightGate::refusalDetail(username, localizedString(u"登录"_s), reason));
}

void QVLocalLoginWndController::exhaustedTries(const QString &username, bool ordinaryUser)
{
    if (m_loginCount > 0)
        return;
    defineButton()->setCustomState(QVCustomButton::kInactive);
    if (ordinaryUser && !username.isEmpty()) {
        if (const StoreResult locked = AccountLocks::lockAfterFailedTries(systemUser(), username); !locked)
            qCWarning(lcLogin).noquote() << "user" << username << "could not be locked:" << locked.error;
    }
}

void QVLocalLoginWndController::exitProgram()
{
    Constants::addLog(systemUser(), AuditOperation::Logout, AuditCategory::Administration, localizedString(u"退出系统"_s));
    m_loggedIn = false;
    windowModelClose();
    if (m_exit)
        m_exit();
    else
        endTheRun();
}
