#pragma once

#include "frame/operator/QVContainerViewController.h"

// The left column of a page; the page puts its device status panel in it.
class QVLeftContainerViewController : public QVContainerViewController
{
    Q_OBJECT
public:
    using QVContainerViewController::QVContainerViewController;
};
