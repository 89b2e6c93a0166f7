/*
 * Builds a dialog's contents on first need and runs it modally. Showing the window and runModal
 * both go through loadWindowIfNeeded, which calls the virtual windowDidLoad once to centre and
 * translate it. Shows and resizes made by the program then pull the window back onto the screen,
 * while those from the window system leave it where it is. runModal hands the window to an
 * installed runner, or else blocks in exec until done ends it.
 */
#include "toolkit/QVBaseWindowController.h"

#include "toolkit/LocalizedSubView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/WindowPlacement.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

namespace {

QVBaseWindowController::ModalRunner &modalRunner()
{
    // One slot for the whole process, handed out by reference so that setModalRunner can assign to
    // it.
    static QVBaseWindowController::ModalRunner runner;
    return runner;
}

} // namespace

QVBaseWindowController::QVBaseWindowController(QWidget *parent)
    : QDialog(parent)
{
}

void QVBaseWindowController::loadWindowIfNeeded()
{
    if (m_windowLoaded)
        return;
    // Set before the call, so that an override which reaches loadWindowIfNeeded again, through a
    // setter for instance, returns at once instead of recursing.
    m_windowLoaded = true;
    windowDidLoad();
}

void QVBaseWindowController::windowDidLoad()
{
    centerOnScreen();
    localized();
}

void QVBaseWindowController::showEvent(QShowEvent *event)
{
    loadWindowIfNeeded();
    QDialog::showEvent(event);
    // Wherever its owner put it: a window placed for a larger screen, or grown after it was
    // placed, would stand partly off this one.
    if (!event->spontaneous())
        WindowPlacement::keepOnScreen(*this);
}

void QVBaseWindowController::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The program grew a shown window (a longer message, a note): it stays on the screen. A
    // size the user dragged is theirs.
    if (isVisible() && !event->spontaneous())
        WindowPlacement::keepOnScreen(*this);
}

void QVBaseWindowController::localized()
{
    setWindowTitle(localizedString(windowTitle()));
    localizedSubView(this);
}

void QVBaseWindowController::localizedSubView(QWidget *view)
{
    ::localizedSubView(view, LocalizationWalk::Window);
}

void QVBaseWindowController::windowModelClose()
{
    done(0);
}

void QVBaseWindowController::closeDialogWindow()
{
    done(0);
}

void QVBaseWindowController::showAlert(const QString &title, const QString &message)
{
    QVAlertWndController::showInfoWithTitle(title, message);
}

void QVBaseWindowController::centerOnScreen()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(WindowPlacement::keptWithin(frame, area).topLeft());
}

int QVBaseWindowController::runModal()
{
    loadWindowIfNeeded();
    // Runs a copy: a runner that is replaced while it drives the window stays alive until it
    // returns.
    if (const ModalRunner runner = modalRunner())
        return runner(*this);
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void QVBaseWindowController::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

bool QVBaseWindowController::hasModalRunner()
{
    return bool(modalRunner());
}
