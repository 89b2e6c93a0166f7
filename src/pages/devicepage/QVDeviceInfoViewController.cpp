#include "pages/devicepage/QVDeviceInfoViewController.h"

QVDeviceInfoViewController::QVDeviceInfoViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

