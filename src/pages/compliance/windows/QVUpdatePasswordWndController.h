#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVDialogWindowController.h"

class QVTextField;
class QVVerticalSecureTextField;

// The logged-in user changes their own password: old password, new password, confirmation.
// Type 0 is forced (the password was set by somebody else or has expired) and cannot be
// cancelled; type 1 is the user's own choice and can. A change marks the password as the
// user's own (initFlag 1) and restarts its age.
class QVUpdatePasswordWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    QVUpdatePasswordWndController(const SystemUser &user, int type, QWidget *parent = nullptr);

    // Runs the dialog modally; true when the password was changed.
    static bool showWithUser(const SystemUser &user, int type);

    int type() const { return m_type; }
    QVTextField *userName() const { return m_userName; }
    QVVerticalSecureTextField *password1() const { return m_password1; }
    QVVerticalSecureTextField *password2() const { return m_password2; }
    QVVerticalSecureTextField *password3() const { return m_password3; }
    bool changed() const { return m_changed; }

    void save();
    void cancel();

protected:
    void windowDidLoad() override;

private:
    SystemUser m_user;
    int m_type = 1;
    bool m_changed = false;
    QVTextField *m_userName = nullptr;
    QVVerticalSecureTextField *m_password1 = nullptr;
    QVVerticalSecureTextField *m_password2 = nullptr;
    QVVerticalSecureTextField *m_password3 = nullptr;
};
