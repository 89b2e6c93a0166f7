/*
 * Builds the main window lazily and brings it to the front. showMainPageWindow() runs
 * loadWindowIfNeeded(), which makes the view controller, sets the title and applies the geometry
 * once. Later calls find the loaded flag set and go straight to showing the window.
 */
#include "app/mainwindow/QVMainWndController.h"

#include "app/mainwindow/MainWindowGeometry.h"
#include "app/mainwindow/QVMainViewController.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindowStateChangeEvent>

Q_LOGGING_CATEGORY(lcMainWindow, "corvane.mainwindow")

const QString QVMainWndController::kCompanyWindowTitle = QStringLiteral("Haldervorn集团");

QVMainWndController::QVMainWndController(QWidget *parent)
    : QMainWindow(parent)
{
}

QVMainWndController::~QVMainWndController() = default;

void QVMainWndController::loadWindowIfNeeded()
{
    if (m_windowLoaded)
        return;
    // Set before the content is built, so that a nested call returns at once instead of making a
    // second view controller.
    m_windowLoaded = true;
    qCInfo(lcMainWindow) << "window init";
    setMainVC(new QVMainViewController(this));
    // The product's name and version, the same in every interface language.
    setWindowTitle(QStringLiteral("CorvaneLog V" CORVANE_VERSION));
    initWindow();
}

void QVMainWndController::setMainVC(QVMainViewController *controller)
{
    m_mainVC = controller;
    // The window takes ownership here and deletes the central widget it held before, so a replaced
    // controller must not be used afterwards.
    setCentralWidget(controller);
}

void QVMainWndController::initWindow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const MainWindowGeometry geometry = screen
        ? MainWindowGeometry::forScreen(screen->geometry(), screen->availableGeometry())
        : MainWindowGeometry::forScreen(std::nullopt, std::nullopt);
    setMinimumSize(geometry.minimum);
    resize(geometry.frame.size());
    move(geometry.frame.topLeft());
}

void QVMainWndController::showMainPageWindow()
{
    loadWindowIfNeeded();
    show();
    raise();
    activateWindow();
    // Runs after the main window is shown: closing the last visible window would, by Qt's default,
    // end the application.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->windowTitle() == kCompanyWindowTitle)
            window->close();
    }
}

void QVMainWndController::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window has no full-screen mode: a request from the window manager is undone.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowFullScreen))
        setWindowState(windowState() & ~Qt::WindowFullScreen);
}
