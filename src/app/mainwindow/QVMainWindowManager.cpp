#include "app/mainwindow/QVMainWindowManager.h"

#include "app/mainwindow/QVMainWndController.h"

QVMainWindowManager &QVMainWindowManager::shareInstance()
{
    // Never destroyed at exit: a window left to a static destructor would outlive the
    // application object. The program releases the window itself before it ends.
    static QVMainWindowManager *manager = new QVMainWindowManager;
    return *manager;
}

void QVMainWindowManager::showMainWindow()
{
    if (!m_mainWC) {
        m_mainWC = std::make_unique<QVMainWndController>();
        if (m_viewDelays) {
            // Before the view loads, which starts its first timer.
            m_mainWC->loadWindowIfNeeded();
            m_mainWC->mainVC()->setDelays(*m_viewDelays);
        }
    }
    m_mainWC->showMainPageWindow();
}

void QVMainWindowManager::releaseMainWindow()
{
    m_mainWC.reset();
}
