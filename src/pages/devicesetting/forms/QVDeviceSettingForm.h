#pragma once

#include "toolkit/QVBaseViewController.h"

class DeviceConfig;

// One of the parameter forms of the settings page. The page shows a pair of them (basic and
// advanced) chosen by the logger's transport class and calls them in a fixed order:
//   device change: setDevice on the basic form, then on the advanced form, then
//                  linkPartner on the basic form, then on the advanced form;
//   save:          checkConfig basic, then (only if it passed) advanced; then genConfig basic,
//                  then advanced, into one settings object;
//   template:      genConfig basic then advanced into an empty object (export),
//                  loadConfig basic then advanced (import).
class QVDeviceSettingForm : public QVBaseViewController
{
    Q_OBJECT
public:
    using QVBaseViewController::QVBaseViewController;

    // Stores the logger (base class first); when present it becomes the one-element device
    // list, and once the form's widgets exist they are rebuilt for this model and filled from
    // the logger's settings through loadConfig.
    void setDevice(DevicePtr device) override = 0;

    // Puts the given settings into the controls. A settings object from a template has only
    // the values some form wrote; absent values leave their controls as they are.
    virtual void loadConfig(const DeviceConfig &config) = 0;

    // Writes the controls into config, converting units and codes back to the settings'
    // conventions. Only the values this form owns are touched, so the two forms of a pair
    // can write into one object one after the other.
    virtual void genConfig(DeviceConfig &config) = 0;

    // Checks the controls in the form's own order; at the first failing rule shows that
    // rule's message (an information alert titled "提示") and returns false. Changes nothing.
    virtual bool checkConfig() = 0;

    // The other form of the pair. Some controls sit on one form and are loaded, read or
    // changed by the other (the USB advanced form drives the basic form's time zone and
    // start controls; the serial forms share the interval, start delay and limits); a form
    // reaches them through its partner, which the page sets after both forms' widgets exist.
    virtual void linkPartner(QVDeviceSettingForm *partner) = 0;

    // A decimal number as the forms accept it: an optional leading "-", at least one digit,
    // at most one ".". Range and precision are the caller's rules.
    static bool checkIsNum(const QString &text);
};

// The two forms of a transport class, made for the page (which owns them through parent).
struct QVDeviceSettingFormPair
{
    QVDeviceSettingForm *basic = nullptr;
    QVDeviceSettingForm *advanced = nullptr;
};

// USB loggers (UsbDevice).
QVDeviceSettingFormPair makeUsbSettingForms(QWidget *parent);
// Serial loggers and the bridged serial family (ComDevice, ComToUsbDevice).
QVDeviceSettingFormPair makeSerialSettingForms(QWidget *parent);
