#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

// Page 1 of the operator area: the connected logger's parameter settings, on the three-column base.
class QVDeviceSettingViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceSettingViewController(QWidget *parent = nullptr);
};
