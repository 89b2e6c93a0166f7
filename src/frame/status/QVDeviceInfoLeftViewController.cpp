#include "frame/status/QVDeviceInfoLeftViewController.h"

QVDeviceInfoLeftViewController::QVDeviceInfoLeftViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
}
