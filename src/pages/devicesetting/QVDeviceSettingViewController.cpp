#include "pages/devicesetting/QVDeviceSettingViewController.h"

QVDeviceSettingViewController::QVDeviceSettingViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

