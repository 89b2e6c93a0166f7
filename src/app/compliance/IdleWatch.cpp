/*
 * Measures the gap between input events and asks for a new login when it exceeds the allowed
 * minutes. The login notification calls arm, which stamps the last activity and installs an
 * application-wide event filter; the filter passes input to userActivity, which compares, calls
 * the re-login and stamps again. Clock, limit and login are passed in as functions, so the timing
 * logic is not tied to the real ones.
 */
#include "app/compliance/IdleWatch.h"

#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "frame/services/ShellServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace {

qint64 monotonicMs()
{
    // Started once, on the first call; later readings count from that moment.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleWatch::IdleWatch()
    : IdleWatch(monotonicMs, [] { return QVUserManager::shareInstance()->protectTime(); },
                [](std::function<void()> success) {
                    ShellServices::shared().localLogin->showLoginWithType(1, std::move(success));
                })
{
}

IdleWatch::IdleWatch(Clock clock, IdleMinutes idleMinutes, ReLogin reLogin)
    : m_clock(std::move(clock))
    , m_idleMinutes(std::move(idleMinutes))
    , m_reLogin(std::move(reLogin))
{
}

IdleWatch::~IdleWatch()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

IdleWatch &IdleWatch::shared()
{
    static IdleWatch *watch = [] {
        auto *made = new IdleWatch;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::Login), made,
                                                     [made](const Notification &) { made->arm(); });
        return made;
    }();
    return *watch;
}

void IdleWatch::arm()
{
    // Stamped before the guards, so a repeated login restarts the count even when the filter is
    // already installed.
    m_lastActivity = m_clock();
    m_isLogining = false;
    if (!Constants::getInstance()->currentUser() || !ComplianceMode::isOn() || m_idleMinutes() <= 0)
        return;
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

bool IdleWatch::userActivity()
{
    const int minutes = m_idleMinutes();
    if (minutes <= 0 || m_isLogining)
        return false;
    const qint64 idleSeconds = (m_clock() - m_lastActivity) / 1000;
    bool reLoggedIn = false;
    // Whole seconds and a strict comparison: with a limit of 10 minutes, 600.9 s truncates to 600
    // and passes, while 601 s brings up the login.
    if (idleSeconds > qint64(minutes) * 60) {
        // Set before the call, because input to the login window comes back through the same
        // filter and could otherwise start a second login.
        m_isLogining = true;
        m_reLogin([this] {
            m_isLogining = false;
            m_lastActivity = m_clock();
        });
        reLoggedIn = true;
    }
    // Read again after the call, so time spent in the login does not count as idle.
    m_lastActivity = m_clock();
    return reLoggedIn;
}

bool IdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (isInput(event->type()) && userActivity())
        return true;
    return QObject::eventFilter(watched, event);
}
