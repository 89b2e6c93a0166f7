#pragma once

#include <QObject>

class QWidget;

// Swallows the sideways swipes of a trackpad over a form and everything on it: the form is
// only ever scrolled up and down, and a sideways swipe must not turn a pop-up or a date
// field under the pointer. Only precise (pixel) scrolling counts as a swipe and is kept
// when it is at least as wide as it is high; a mouse wheel always passes on.
class HorizontalSwipeFilter : public QObject
{
    Q_OBJECT
public:
    // Filters the form and the widgets on it at the time of the call; owned by the form.
    static void install(QWidget *form);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
