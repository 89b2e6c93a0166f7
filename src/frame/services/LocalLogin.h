#pragma once

#include <functional>

// The local login of the compliance mode.
class LocalLogin
{
public:
    virtual ~LocalLogin() = default;
    // 0: the login at start-up, whose success opens the main window; 1: again after idle
    // time, whose success runs `success`. Returns once the window has closed.
    virtual void showLoginWithType(int type, std::function<void()> success) = 0;
    void showLoginWithType(int type) { showLoginWithType(type, {}); }
};
