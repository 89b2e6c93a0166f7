/*
 * Keeps child controllers as the pages of a QStackedWidget. Tab indices are the stack's own, so
 * removing a page moves the later ones down by one.
 */
#include "toolkit/QVTabViewController.h"

#include "toolkit/QVBaseViewController.h"

QVTabViewController::QVTabViewController(QWidget *parent)
    : QStackedWidget(parent)
{
}

void QVTabViewController::addChildViewController(QVBaseViewController *controller)
{
    addWidget(controller);
}

void QVTabViewController::removeChildViewControllerAtIndex(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    removeWidget(page);
}

QList<QVBaseViewController *> QVTabViewController::childViewControllers() const
{
    QList<QVBaseViewController *> children;
    for (int i = 0; i < count(); ++i) {
        // A page of another type, added through addWidget() directly, is left out, so positions in
        // this list can then differ from tab indices.
        if (auto *controller = qobject_cast<QVBaseViewController *>(widget(i)))
            children.append(controller);
    }
    return children;
}

void QVTabViewController::setSelectedTabViewItemIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    setCurrentIndex(index);
}
