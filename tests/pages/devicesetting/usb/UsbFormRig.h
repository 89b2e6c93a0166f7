#pragma once

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVBaseWindowController.h"

#include <QLabel>
#include <QWidget>

// The two USB forms as the settings page holds them, called in the page's order.
struct UsbFormRig
{
    QWidget page;
    QVDeviceSettingFormPair pair = makeUsbSettingForms(&page);
    QVUSBDeviceSettingBaseViewController *basic = qobject_cast<QVUSBDeviceSettingBaseViewController *>(pair.basic);
    QVUSBDeviceSettingMoreViewController *more = qobject_cast<QVUSBDeviceSettingMoreViewController *>(pair.advanced);

    void show(const DevicePtr &device)
    {
        basic->setDevice(device);
        more->setDevice(device);
        basic->linkPartner(more);
        more->linkPartner(basic);
    }

    // What the save flow writes: basic, then advanced, into one object.
    DeviceConfig generate(DeviceConfig config) const
    {
        basic->genConfig(config);
        more->genConfig(config);
        return config;
    }

    static DevicePtr device(const QString &className)
    {
        DevicePtr made = DeviceClasses::create(className);
        Q_ASSERT(made);
        return made;
    }
};

// The messages of the alerts shown while it lives.
struct AlertCatcher
{
    QStringList messages;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages.append(alert->infoView()->text());
        return 0;
    }};
};
