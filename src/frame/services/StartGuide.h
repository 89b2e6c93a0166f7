#pragma once

#include <functional>

// The start guide shown before the first window.
class StartGuide
{
public:
    virtual ~StartGuide() = default;
    // Runs the guide modally; `finish` runs once, when the guide has closed.
    virtual void showGuideFinish(std::function<void()> finish) = 0;
};
