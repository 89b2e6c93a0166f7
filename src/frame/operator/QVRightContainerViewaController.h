#pragma once

#include "frame/operator/QVContainerViewController.h"

// The right column of a page, which the page fills.
class QVRightContainerViewaController : public QVContainerViewController
{
    Q_OBJECT
public:
    using QVContainerViewController::QVContainerViewController;
};
