#pragma once

#include <QString>

class QWidget;

// The cloud account behind the toolbar's account button.
class CloudAccount
{
public:
    struct RememberedLogin
    {
        bool isSave = false; // the user asked to be logged in automatically
        QString name;
        QString password;
    };

    virtual ~CloudAccount() = default;
    virtual bool isLogin() const = 0;
    // The logged-in cloud user's name; empty when unknown.
    virtual QString username() const = 0;
    // The cloud login window, modal over `anchor`'s window.
    virtual void showLogin(QWidget *anchor) = 0;
    // The logged-in user's pop-up below `anchor`.
    virtual void showUserPopover(QWidget *anchor) = 0;
    virtual RememberedLogin rememberedLogin() const = 0;
    // Logs in without a window; success is posted as "c-login".
    virtual void autoLoginWithUserName(const QString &name, const QString &password) = 0;
};
