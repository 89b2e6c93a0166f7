#pragma once

#include <QList>
#include <QStackedWidget>

class QVBaseViewController;

// A tab view without a tab control of its own: its tab items are child controllers, one of
// them shown at a time; a tab strip above it (PZTabView) tells it which. Controllers become
// its children; a removed tab stays its (hidden) child, so the page that made it may hand
// it in again.
class QVTabViewController : public QStackedWidget
{
    Q_OBJECT
public:
    explicit QVTabViewController(QWidget *parent = nullptr);

    // Appends the controller as the last tab.
    void addChildViewController(QVBaseViewController *controller);
    // Removes the tab at index, keeping its controller; an index out of range is ignored.
    void removeChildViewControllerAtIndex(int index);
    QList<QVBaseViewController *> childViewControllers() const;
    int tabViewItemCount() const { return count(); }

    // Shows the tab at index; an index without a tab is ignored.
    void setSelectedTabViewItemIndex(int index);
    int selectedTabViewItemIndex() const { return currentIndex(); }
};
