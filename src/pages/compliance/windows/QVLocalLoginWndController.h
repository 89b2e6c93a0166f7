#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <functional>

class QVComboBox;
class QVVerticalSecureTextField;

// The login of the compliance mode: a user name (typed or picked from the stored users), a
// password, a login button and an exit button. Type 0 is the login at start-up, type 1 the
// re-login after idle time over the open main window.
//
// Each window allows "trylogincount" attempts (3 when not above 0) for all names together;
// when they are used up only the exit remains, and an ordinary user named in the last
// attempt is locked. The store counts wrong passwords per user as well (see
// ComplianceAccounts), so a new window or a restart does not give an ordinary user more
// tries, and an administrator who keeps failing has to wait longer between attempts.
//
// The window cannot be closed without logging in: the window manager's close and the exit
// button end the program (after the audit entry), never the login alone. Escape does
// nothing, so that closing the name box's list never ends the program.
class QVLocalLoginWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    enum class Result { LoggedIn, Exited };

    explicit QVLocalLoginWndController(int type, QWidget *parent = nullptr);

    // Runs the window modally; the result says how it ended. `exit` ends the program (the
    // default quits the event loop as soon as it runs); tests give their own.
    static Result showLoginWithType(int type, std::function<void()> exit = {});

    int type() const { return m_type; }
    int loginCount() const { return m_loginCount; }
    QVComboBox *userCombo() const { return m_userCombo; }
    QVVerticalSecureTextField *pwdTF() const { return m_pwdTF; }
    bool loggedIn() const { return m_loggedIn; }

    void login();
    void exitProgram();

    // Replaces the program's end (tests); empty restores the default.
    void setExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refuse(const QString &message);
    // The trail's entry of a login refused for `username`'s account (locked, disabled,
    // waiting) or because the attempt could not be recorded: the action refused.
    void auditRefusal(const QString &username, const QString &reason);
    // Applied after a failed attempt: with no tries left the login stops and an ordinary
    // user given is locked.
    void exhaustedTries(const QString &username, bool ordinaryUser);

    int m_type = 0;
    int m_loginCount = 3;
    bool m_loggedIn = false;
    QVComboBox *m_userCombo = nullptr;
    QVVerticalSecureTextField *m_pwdTF = nullptr;
    std::function<void()> m_exit;
};
