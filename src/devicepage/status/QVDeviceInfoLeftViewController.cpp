/*
 * Passes the parent widget to the base controller and does nothing more.
 */
#include "devicepage/status/QVDeviceInfoLeftViewController.h"

QVDeviceInfoLeftViewController::QVDeviceInfoLeftViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
}
