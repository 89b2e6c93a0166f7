#pragma once

#include "foundation/AccountType.h"
#include "foundation/store/StoreEntities.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>
#include <optional>

class QCheckBox;
class QVTextField;
class QVVerticalSecureTextField;

// Creates and edits compliance users. Type 0 creates the first administrator (every
// right; the program then relaunches); type 1 without a user adds an ordinary user; with a
// user it edits that user's position and, optionally, password. The role shows but cannot
// be chosen: the first user is the administrator, every later user is ordinary. Only an
// edited account whose type cannot be read (AccountType) has its role chosen here, one of
// the two, which the save writes with the rest.
//
// Validation stops at the first failing check (UserChecks) and leaves the dialog open with
// the fields as typed. After a successful add or edit of an ordinary user the dialog closes,
// tells the user, and posts "user_added".
class QVUserInfoDialogWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVUserInfoDialogWndController(QWidget *parent = nullptr);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const std::optional<SystemUser> &user() const { return m_user; }
    void setUser(std::optional<SystemUser> user) { m_user = std::move(user); }

    // What follows the first administrator's success notice: the program's relaunch unless
    // replaced (tests); false when the program could not be started again.
    void setRelaunch(std::function<bool()> relaunch) { m_relaunch = std::move(relaunch); }

    QVTextField *usernameTF() const { return m_username; }
    QVTextField *nameTF() const { return m_name; }
    QVTextField *positionTF() const { return m_position; }
    QVVerticalSecureTextField *passwordTF() const { return m_password; }
    QVVerticalSecureTextField *passwordConfirmTF() const { return m_passwordConfirm; }
    QCheckBox *systemButton() const { return m_systemButton; }
    QCheckBox *userButton() const { return m_userButton; }
    // The user was stored.
    bool saved() const { return m_saved; }

    void addUser();
    void updateUser();

protected:
    void windowDidLoad() override;

private:
    void refuse(const QString &sourceText);
    bool settingType() const { return m_user && !AccountType::isReadable(*m_user); }

    int m_type = 1;
    std::optional<SystemUser> m_user;
    std::function<bool()> m_relaunch;
    bool m_saved = false;
    QVTextField *m_username = nullptr;
    QVTextField *m_name = nullptr;
    QVTextField *m_position = nullptr;
    QVVerticalSecureTextField *m_password = nullptr;
    QVVerticalSecureTextField *m_passwordConfirm = nullptr;
    QCheckBox *m_systemButton = nullptr;
    QCheckBox *m_userButton = nullptr;
};
