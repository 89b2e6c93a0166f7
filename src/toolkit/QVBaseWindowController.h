#pragma once

#include <QDialog>

#include <functional>

// The base of the program's windows other than the main window: dialogs, the start guide,
// About, login, progress and firmware windows. The window is built lazily: windowDidLoad
// runs once, when the window is first needed (loadWindowIfNeeded, shown, or a setter of a
// subclass that lays out its contents), never from a base constructor, so subclasses'
// overrides run. It centres the window and translates it once (the window walk of
// LocalizedSubView.h: no view is skipped, disabled buttons are translated too).
//
// Closing the window by any means ends a modal run with code 0. runModal() is how every
// window of the program runs modally: exec(), or the modal runner a test installs, which
// gets the window and drives it (open(), clicks) without a nested event loop.
class QVBaseWindowController : public QDialog
{
    Q_OBJECT
public:
    using ModalRunner = std::function<int(QVBaseWindowController &window)>;

    explicit QVBaseWindowController(QWidget *parent = nullptr);

    bool isWindowLoaded() const { return m_windowLoaded; }
    void loadWindowIfNeeded();

    // Translates the window title, then the widgets inside the window.
    void localized();
    // The window walk over the widgets inside view.
    void localizedSubView(QWidget *view);

    // Closes the window, which ends its modal run with code 0.
    virtual void windowModelClose();
    // Ends a window-modal showing (open()) and hides the window.
    void closeDialogWindow();
    // The information alert with one "确定" button; returns when it has closed.
    void showAlert(const QString &title, const QString &message);

    // Runs the window application-modal until it closes; returns the code it ended with.
    int runModal();
    // Centres the window in the available area of its owner's screen (or the primary one),
    // within that area where it is larger.
    void centerOnScreen();

    // Replaces how runModal shows windows (tests); an empty runner restores exec().
    static void setModalRunner(ModalRunner runner);
    static bool hasModalRunner();

protected:
    virtual void windowDidLoad();
    // A shown window is kept within its screen's available area (WindowPlacement).
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_windowLoaded = false;
};

// Installs a modal runner for the life of the object (tests).
class ScopedModalRunner
{
public:
    explicit ScopedModalRunner(QVBaseWindowController::ModalRunner runner)
    {
        QVBaseWindowController::setModalRunner(std::move(runner));
    }
    ~ScopedModalRunner() { QVBaseWindowController::setModalRunner({}); }
    ScopedModalRunner(const ScopedModalRunner &) = delete;
    ScopedModalRunner &operator=(const ScopedModalRunner &) = delete;
};
