/*
 * Filters wheel events so that mostly sideways pixel scrolling ends at the widget under the
 * pointer.
 */
#include "pages/devicesetting/usb/HorizontalSwipeFilter.h"

#include <QWheelEvent>
#include <QWidget>

void HorizontalSwipeFilter::install(QWidget *form)
{
    auto *filter = new HorizontalSwipeFilter(form);
    form->installEventFilter(filter);
    for (QWidget *child : form->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

bool HorizontalSwipeFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint pixels = wheel->pixelDelta();
    if (pixels.isNull())
        return false;
    // Equal distances, such as 10 by 10, count as sideways. Accepting the event below also keeps
    // Qt from offering it to the parent widget.
    if (qAbs(pixels.y()) > qAbs(pixels.x()))
        return false;
    wheel->accept();
    return true;
}
