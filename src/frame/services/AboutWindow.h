#pragma once

// The About window.
class AboutWindow
{
public:
    virtual ~AboutWindow() = default;
    // Runs the window modally; returns when it has closed.
    virtual void showAboutMeWindow() = 0;
};
