#pragma once

#include "toolkit/QVBaseViewController.h"

// The device status panel in the left column of every page: each page has its own, and
// each is handed the current logger (or none) through setDevice. The panel's contents
// (model picture, state, clock, the reload, stop and format actions) are built on this.
class QVDeviceInfoLeftViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoLeftViewController(QWidget *parent = nullptr);
};
