#pragma once

#include "toolkit/QVDialogWindowController.h"

class QCheckBox;
class QPushButton;
class QVTextField;
class QVVerticalSecureTextField;

// The cloud login window: account name, password, "remember password", links to the
// platform's registration and password-recovery pages (opened in the browser). A
// successful login closes it; a refusal or failure is shown over it and it stays open.
class QVCloundLoginVC : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVCloundLoginVC(QWidget *parent = nullptr);

    QVTextField *userTF() const { return m_userTF; }
    QVVerticalSecureTextField *passTF() const { return m_passTF; }
    QCheckBox *saveBox() const { return m_saveBox; }
    QPushButton *registerButton() const { return m_registerButton; }
    QPushButton *findPasswordButton() const { return m_findPasswordButton; }

    // Checks the fields and sends the login; what a click on the login button does.
    void login();
    void registerUser();
    void findPassword();
    // Whether a login request is under way (the form does not send a second one).
    bool isLoggingIn() const { return m_loggingIn; }

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 350;

protected:
    void windowDidLoad() override;

private:
    void fillRemembered();

    QVTextField *m_userTF = nullptr;
    QVVerticalSecureTextField *m_passTF = nullptr;
    QCheckBox *m_saveBox = nullptr;
    QPushButton *m_registerButton = nullptr;
    QPushButton *m_findPasswordButton = nullptr;
    bool m_loggingIn = false;
};
