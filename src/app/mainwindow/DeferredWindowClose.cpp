/*
 * Keeps close requests that arrive while a modal dialog blocks their window, and carries them out
 * later. nativeEventFilter recognises the window manager's delete message and passes the blocked
 * window to requestClose, which queues it and starts watching the application's events. Each
 * hidden top-level widget then schedules closeWhenFree, which empties the queue once no modal
 * dialog is active. The native filter stays installed, while the Qt event filter is present only
 * as long as something waits.
 */
#include "app/mainwindow/DeferredWindowClose.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcDeferredClose, "corvane.mainwindow.close")

namespace {

std::uint32_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The argument 1 means "only if it exists": an atom nobody has created comes back as 0 instead
    // of being made.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::uint32_t atom = reply->atom;
    // xcb allocates the reply with malloc and leaves freeing it to the caller.
    std::free(reply);
    return atom;
}

} // namespace

DeferredWindowClose &DeferredWindowClose::install()
{
    // Created on the first call only, with the application object as parent, so the application
    // must exist before install() is called.
    static DeferredWindowClose *instance = [] {
        auto *created = new DeferredWindowClose;
        QCoreApplication::instance()->installNativeEventFilter(created);
        return created;
    }();
    return *instance;
}

DeferredWindowClose::DeferredWindowClose()
    : QObject(QCoreApplication::instance())
{
}

QList<QWidget *> DeferredWindowClose::pending() const
{
    QList<QWidget *> windows;
    // A QPointer turns null when its widget is deleted, so windows destroyed while waiting drop
    // out here.
    for (const QPointer<QWidget> &window : m_pending) {
        if (window)
            windows.append(window);
    }
    return windows;
}

bool DeferredWindowClose::blockedByModal(const QWidget *window) const
{
    // The active modal dialog does not block itself, so its own close goes through at once.
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window;
}

void DeferredWindowClose::requestClose(QWidget *window)
{
    if (!window)
        return;
    if (!blockedByModal(window)) {
        window->close();
        return;
    }
    qCInfo(lcDeferredClose) << "close of" << window->windowTitle() << "waits for the open dialog";
    // Pressing the close button repeatedly leaves a single entry.
    if (!m_pending.contains(window))
        m_pending.append(window);
    if (!m_watching) {
        m_watching = true;
        qApp->installEventFilter(this);
    }
}

bool DeferredWindowClose::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog hidden may have been the last modal one; its modal loop ends after this
    // event, so the check waits for the loop.
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
        QTimer::singleShot(0, this, &DeferredWindowClose::closeWhenFree);
    return QObject::eventFilter(watched, event);
}

void DeferredWindowClose::closeWhenFree()
{
    // Another dialog is still open: the queue and the filter stay, and the next hidden window
    // triggers a new check.
    if (QApplication::activeModalWidget())
        return;
    // The queue is copied and cleared before any window closes, because a close handler may open a
    // dialog and lead to new requests, which must go into a fresh list.
    const QList<QPointer<QWidget>> windows = m_pending;
    m_pending.clear();
    if (m_watching) {
        m_watching = false;
        qApp->removeEventFilter(this);
    }
    for (const QPointer<QWidget> &window : windows) {
        // An earlier close in this loop may have deleted or hidden a later window, so each one is
        // checked just before its turn.
        if (window && window->isVisible())
            window->close();
    }
}

bool DeferredWindowClose::isDeleteRequest(void *message, quintptr *window)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit of response_type marks events sent by another client; masking it off leaves the
    // event code.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (client->format != 32)
        return false;
    // The atoms are looked up once, at the first client message, to spare a server round trip for
    // each later one. Without an X11 connection they stay 0 and the test below rejects the
    // message.
    if (!m_atomsLooked) {
        m_atomsLooked = true;
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            m_wmProtocols = internAtom(x11->connection(), "WM_PROTOCOLS");
            m_wmDeleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
        }
    }
    if (!m_wmProtocols || client->type != m_wmProtocols || client->data.data32[0] != m_wmDeleteWindow)
        return false;
    *window = client->window;
    return true;
}

bool DeferredWindowClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Only a request that Qt would drop is taken; every other goes its usual way.
    if (eventType != "xcb_generic_event_t" || !QApplication::activeModalWidget())
        return false;
    quintptr target = 0;
    if (!isDeleteRequest(message, &target))
        return false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // internalWinId only reads the existing id, whereas winId would create a native window for
        // a widget that has none.
        if (window->isVisible() && window->internalWinId() == WId(target) && blockedByModal(window)) {
            // The window is known to be blocked here, so this queues it; returning true then keeps
            // Qt from handling the message as well.
            requestClose(window);
            return true;
        }
    }
    return false;
}
