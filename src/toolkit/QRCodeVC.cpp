/*
 * Ties the picture and the window lock to the widget's show and hide events. The first show runs
 * viewDidLoad, which renders the code into the image view, and viewDidAppear follows on that and
 * later shows to lock the window's size. Hiding runs viewDidDisappear, which undoes the lock from
 * the limits saved at showing.
 */
#include "toolkit/QRCodeVC.h"

#include "toolkit/QRCode.h"

#include <QHideEvent>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

QRCodeVC::QRCodeVC(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *imageView = new QLabel(this);
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setMinimumSize(1, 1);
    layout->addWidget(imageView);
    m_imageView = imageView;
}

void QRCodeVC::viewDidLoad()
{
    m_title = QLatin1String("");
    if (!m_imageView)
        return;
    QRCode code(m_qrcodeURL.value_or(QString()));
    code.setSize(m_imageView->contentsRect().size());
    const std::optional<QImage> image = code.image();
    m_imageView->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
}

void QRCodeVC::viewDidAppear()
{
    QWidget *window = this->window();
    // A controller that is itself the window is not locked; m_fixedWindow stays null, so hiding
    // then changes nothing.
    if (!window || window == this)
        return;
    m_fixedWindow = window;
    // Both limits must be read before setFixedSize, which overwrites them.
    m_windowMinimum = window->minimumSize();
    m_windowMaximum = window->maximumSize();
    window->setFixedSize(window->size());
}

void QRCodeVC::viewDidDisappear()
{
    if (!m_fixedWindow)
        return;
    // Resizable again, whatever it was before the view appeared.
    const bool wasFixed = m_windowMinimum == m_windowMaximum;
    m_fixedWindow->setMinimumSize(wasFixed ? QSize(0, 0) : m_windowMinimum);
    m_fixedWindow->setMaximumSize(wasFixed ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : m_windowMaximum);
    m_fixedWindow = nullptr;
}

void QRCodeVC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance on minimising and restoring,
    // and do not count as appearing.
    if (event->spontaneous())
        return;
    if (!m_viewLoaded) {
        m_viewLoaded = true;
        viewDidLoad();
    }
    viewDidAppear();
}

void QRCodeVC::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        viewDidDisappear();
}
