#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class QWidget;

// A window's close button pressed while an alert (any modal dialog) is open: the window
// system asks for the close, but Qt drops the request of a window that a modal dialog
// blocks, and the press would be lost. The request is kept here instead and carried out
// once the last modal dialog has been answered, so the window closes as the user asked,
// after the question in front of it.
//
// Installed once on the application (install()); on X11 it watches the window manager's
// delete requests (WM_DELETE_WINDOW). Main thread only.
class DeferredWindowClose : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    static DeferredWindowClose &install();

    // The window system asked to close `window` (a top-level widget): closed at once when no
    // modal dialog blocks it, otherwise as soon as none is left.
    void requestClose(QWidget *window);
    // Windows whose close waits for a modal dialog to be answered.
    QList<QWidget *> pending() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeferredWindowClose();
    bool blockedByModal(const QWidget *window) const;
    void closeWhenFree();
    bool isDeleteRequest(void *message, quintptr *window);

    QList<QPointer<QWidget>> m_pending;
    bool m_watching = false;
    std::uint32_t m_wmProtocols = 0;
    std::uint32_t m_wmDeleteWindow = 0;
    bool m_atomsLooked = false;
};
