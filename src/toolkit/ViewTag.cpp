/*
 * Keeps a view's tag in a dynamic property; a null view reads as 0 and ignores being set.
 */
#include "toolkit/ViewTag.h"

#include <QObject>
#include <QVariant>

int viewTag(const QObject *view)
{
    return view ? view->property(kViewTagProperty).toInt() : 0;
}

void setViewTag(QObject *view, int tag)
{
    if (view)
        view->setProperty(kViewTagProperty, tag);
}
