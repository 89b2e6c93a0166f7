#pragma once

#include "frame/status/CalibrationCertificateHook.h"

class CalibrationCertificateLookup;

// Gives every status panel a certificate lookup of its own (a child of the panel, so it
// goes with it) and keeps the panel's "查看校准证书" button and flags in step with it: shown
// only for the logger the lookup found a certificate for, inactive after an unplug.
class CertificatePanelHook : public CalibrationCertificateHook
{
public:
    void showCalibrationButton(QVDeviceInfoLeftViewController &panel) override;
    void showCalibrationButtonAction(QVDeviceInfoLeftViewController &panel, const Notification &note) override;
    void deviceDataLoaded(QVDeviceInfoLeftViewController &panel) override;
    void buttonClicked(QVDeviceInfoLeftViewController &panel) override;

    // The panel's lookup, made on first use.
    static CalibrationCertificateLookup &lookupOf(QVDeviceInfoLeftViewController &panel);
};
