/*
 * Creates the basic and the advanced serial form under the same parent and returns them as a pair,
 * basic first.
 */
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"

QVDeviceSettingFormPair makeSerialSettingForms(QWidget *parent)
{
    return {new QVDeviceSettingBaseViewController(parent), new QVDeviceSettingMoreViewController(parent)};
}
