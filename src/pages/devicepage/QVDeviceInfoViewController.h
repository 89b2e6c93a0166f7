#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

// Page 0 of the operator area: the connected logger, or stored data sets opened from the
// history, as status, parameters, graph and tables. Its tabs and panels are built on the
// three-column base.
class QVDeviceInfoViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoViewController(QWidget *parent = nullptr);
};
