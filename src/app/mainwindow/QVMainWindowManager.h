#pragma once

#include <memory>

class QVMainWndController;

// The keeper of the one main window: it is made on the first showMainWindow() and shown
// again by every later call, never made twice. Main thread only.
class QVMainWindowManager
{
public:
    static QVMainWindowManager &shareInstance();

    // Makes the main window on first use, then shows it in front.
    void showMainWindow();
    // Null until the first showMainWindow().
    QVMainWndController *mainWC() const { return m_mainWC.get(); }
    // Destroys the main window; called before the application object goes away.
    void releaseMainWindow();

private:
    QVMainWindowManager() = default;

    std::unique_ptr<QVMainWndController> m_mainWC;
};
