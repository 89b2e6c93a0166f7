/*
 * Gives a widget a life cycle of loading once and appearing many times, driven by its show events.
 * viewDidLoad runs at the first show or at an earlier loadViewIfNeeded, and viewWillAppear then
 * translates the title and child widgets at each show. Spontaneous shows from the window system do
 * neither.
 */
#include "toolkit/QVBaseViewController.h"

#include "toolkit/LocalizedSubView.h"
#include "toolkit/QVAlertWndController.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QShowEvent>

QVBaseViewController::QVBaseViewController(QWidget *parent)
    : QWidget(parent)
{
}

void QVBaseViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the call, so that a viewDidLoad override that leads back here does not load
    // twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void QVBaseViewController::viewDidLoad()
{
    m_isDidLoad = true;
    // The root view shows what lies below it.
    setAutoFillBackground(false);
}

void QVBaseViewController::viewWillAppear()
{
    localized();
}

void QVBaseViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    loadViewIfNeeded();
    viewWillAppear();
}

void QVBaseViewController::localized()
{
    // A null title stays null; an empty but non-null one is still looked up.
    if (!m_title.isNull())
        m_title = localizedString(m_title);
    localizedSubView(this);
}

// The member hides the free function of the same name, so the call needs its leading "::" to reach
// that function.
void QVBaseViewController::localizedSubView(QWidget *view)
{
    ::localizedSubView(view, LocalizationWalk::ViewController);
}

void QVBaseViewController::showAlert(const QString &title, const QString &message)
{
    QVAlertWndController::showInfoWithTitle(title, message);
}
