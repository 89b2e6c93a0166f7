#pragma once

#include "app/mainwindow/QVMainViewController.h"

#include <memory>
#include <optional>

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
    // The delays the main view of a window made from now on takes instead of its own
    // (QVMainViewController::setDelays): tests that run many sessions through the main
    // window would otherwise wait them out in real time, a second or more each. Nothing
    // gives the view's own.
    void setViewDelays(std::optional<QVMainViewController::Delays> delays) { m_viewDelays = delays; }

private:
    QVMainWindowManager() = default;

    std::unique_ptr<QVMainWndController> m_mainWC;
    std::optional<QVMainViewController::Delays> m_viewDelays;
};
