#pragma once

#include <memory>

class QVDeviceInfoLeftViewController;
struct Notification;

// The calibration-certificate lookup of the status panel, installed by the area that owns
// the certificate window. The panel owns the button (hidden until the lookup shows it) and
// calls the hook where the button may change; without a hook the button stays hidden.
class CalibrationCertificateHook
{
public:
    virtual ~CalibrationCertificateHook() = default;

    // The panel was built, the settings changed or the logger clock ticked: show or hide
    // the button for what the panel shows.
    virtual void showCalibrationButton(QVDeviceInfoLeftViewController &panel) = 0;
    // A logger was connected or removed ("notification_device_disconnct").
    virtual void showCalibrationButtonAction(QVDeviceInfoLeftViewController &panel, const Notification &note) = 0;
    // A read has ended: look the certificate of the logger's serial number up again.
    virtual void deviceDataLoaded(QVDeviceInfoLeftViewController &panel) = 0;
    // The user clicked the button.
    virtual void buttonClicked(QVDeviceInfoLeftViewController &panel) = 0;

    // The hook every panel calls; null (the default) leaves the button hidden.
    static std::shared_ptr<CalibrationCertificateHook> &shared();
};
