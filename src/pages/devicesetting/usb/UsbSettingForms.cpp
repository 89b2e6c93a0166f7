/*
 * Creates both USB setting forms under one parent, the basic form first in the pair, the other
 * second.
 */
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"

QVDeviceSettingFormPair makeUsbSettingForms(QWidget *parent)
{
    return {new QVUSBDeviceSettingBaseViewController(parent), new QVUSBDeviceSettingMoreViewController(parent)};
}
