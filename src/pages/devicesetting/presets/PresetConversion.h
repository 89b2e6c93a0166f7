#pragma once

#include "pages/devicesetting/presets/PresetModels.h"
#include "pages/devicesetting/presets/picker/PresetConfirmation.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"

// The catalogue's limits are degrees Celsius; a form showing Fahrenheit gets them converted,
// rounded to the nearest tenth (halves away from zero).
double presetLimitInUnit(qint64 celsius, bool fahrenheit);

// What a basic form takes over from a chosen set. A negative delay in the catalogue would
// be no valid setting: it is taken as no delay.
UsbPresetValues usbPresetFrom(const QVItemModel &item, bool fahrenheit);
SerialCategoryPreset serialPresetFrom(const QVItemModel &item, bool fahrenheit);

// A catalogue set as the forms take it, limits in the form's unit.
PresetChoice presetChoiceFrom(const QVItemModel &item, bool fahrenheit);
// A confirmed choice as a form takes it; its limits are already in the unit it was made for.
UsbPresetValues usbPresetFrom(const PresetChoice &choice);
SerialCategoryPreset serialPresetFrom(const PresetChoice &choice);
