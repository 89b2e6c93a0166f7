#pragma once

// The local login of the compliance mode.
class LocalLogin
{
public:
    virtual ~LocalLogin() = default;
    // 0: the login at start-up, whose success opens the main window; 1: again after idle time.
    virtual void showLoginWithType(int type) = 0;
};
