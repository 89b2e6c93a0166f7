#pragma once

#include <QObject>

#include <functional>

// The re-login of the compliance mode after idle time. Armed by the "login" notification of
// the start-up login (and only while a compliance user is logged in and the idle time is
// above 0), it watches every input the application receives (mouse movement, clicks, keys,
// wheel): the first input after more than "protecttime" minutes without any brings up the
// login again, and that input is not delivered. While the login is up nothing else is
// checked; after it the idle time counts from its end.
//
// Time comes from a monotonic clock, so setting the system clock back or forth neither
// triggers nor postpones a re-login. The idle time is read at every input, so a change of
// the policy takes effect at once (0 or less stops further re-logins).
class IdleWatch : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;           // milliseconds, monotonic
    using IdleMinutes = std::function<int()>;        // the policy's idle time
    using ReLogin = std::function<void(std::function<void()> success)>;

    // The program's: the monotonic clock, the settings object's idle time and the shell's
    // login service with type 1.
    IdleWatch();
    IdleWatch(Clock clock, IdleMinutes idleMinutes, ReLogin reLogin);
    ~IdleWatch() override;

    // The watch of this run, made on first use; observes "login".
    static IdleWatch &shared();

    // What "login" does: starts (or restarts) the idle clock and installs the filter once.
    void arm();
    bool isArmed() const { return m_installed; }
    bool isLogining() const { return m_isLogining; }

    // One input event: true when it brought up the re-login (and is not to be delivered).
    bool userActivity();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Clock m_clock;
    IdleMinutes m_idleMinutes;
    ReLogin m_reLogin;
    qint64 m_lastActivity = 0;
    bool m_installed = false;
    bool m_isLogining = false;
};
