#pragma once

#include "toolkit/QVDialogWindowController.h"

class QVTextField;
class QVVerticalSecureTextField;

// The cloud password change: the account name (not editable), the old password and the new
// one twice. Checks stop at the first empty or mismatched field; an accepted change logs in
// again with the new password, closes the form and says so.
class QVModifyPasswordVC : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVModifyPasswordVC(QWidget *parent = nullptr);

    QVTextField *userNameTF() const { return m_userNameTF; }
    QVVerticalSecureTextField *originPWTF() const { return m_originPWTF; }
    QVVerticalSecureTextField *mewPWTF() const { return m_mewPWTF; }
    QVVerticalSecureTextField *mewPW2TF() const { return m_mewPW2TF; }

    // What the confirm button does.
    void buttonAction();

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 380;

protected:
    void windowDidLoad() override;

private:
    QVTextField *m_userNameTF = nullptr;
    QVVerticalSecureTextField *m_originPWTF = nullptr;
    QVVerticalSecureTextField *m_mewPWTF = nullptr;
    QVVerticalSecureTextField *m_mewPW2TF = nullptr;
    bool m_sending = false;
};
