#pragma once

#include <functional>

// How the shell opens the small windows around it.

// At the end of launching: the start guide, unless the user switched it off, then `next`;
// with the guide switched off `next` runs at once. Returns once `next` has run.
void showStartGuideThen(std::function<void()> next);

// The About window; one window is kept for the run and shown again on later calls.
void showAboutWindow();
