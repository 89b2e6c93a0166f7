#pragma once

#include "frame/services/CloudAccount.h"

// The cloud account behind the toolbar's account button: the login window, the account
// pop-up, the remembered login and the automatic login at start-up.
class CloudAccountService : public CloudAccount
{
public:
    bool isLogin() const override;
    QString username() const override;
    void showLogin(QWidget *anchor) override;
    void showUserPopover(QWidget *anchor) override;
    RememberedLogin rememberedLogin() const override;
    // A refusal is shown over the active window; a failed request only goes to the log.
    void autoLoginWithUserName(const QString &name, const QString &password) override;
};
