#pragma once

#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "pages/devicesetting/usb/UsbTimeZone.h"

#include <optional>

class CaptionedRows;
class QCheckBox;
class QVPopUpButton;
class QVTextField;
class QVUSBDeviceSettingBaseViewController;
class QVVerticalSecureTextField;
class UsbAlarmLevels;

// The advanced form of a USB logger: alarm levels, calibration, password, unit, stop modes,
// probe type, switches, PDF and display options, and the model container of the HDQ-8A. It
// fills, loads and writes the basic form's start-delay pop-ups, start time and time zone,
// which it reaches through its partner.
class QVUSBDeviceSettingMoreViewController : public QVDeviceSettingForm
{
    Q_OBJECT
public:
    explicit QVUSBDeviceSettingMoreViewController(QWidget *parent = nullptr);

    void setDevice(DevicePtr device) override;
    void loadConfig(const DeviceConfig &config) override;
    void genConfig(DeviceConfig &config) override;
    bool checkConfig() override;
    void linkPartner(QVDeviceSettingForm *partner) override;

    // The message of the first failing rule (translated); nothing when all pass.
    std::optional<QString> firstFailure() const;

    // Opens the time-zone picker (the time-zone button's action, on either form).
    void timezoomClick();
    // Takes the picker's answer; a choice without its numbers or label shows an alert.
    void applyTimeZoneChoice(const UsbTimeZone::Choice &choice);
    // The password check box's action.
    void setPassowrdEnabled();

    std::optional<qint64> zoneSelectHours() const { return m_zoneSelectHours; }
    std::optional<qint64> zoneSelectMin() const { return m_zoneSelectMin; }
    QVUSBDeviceSettingBaseViewController *baseVC() const { return m_baseVC; }

    // Controls.
    UsbAlarmLevels *alarms() const { return m_alarms; }
    QVPopUpButton *tempUnit() const { return m_tempUnit; }
    // The temperature fields are in degrees Fahrenheit.
    bool showsFahrenheit() const;
    QVTextField *calibrationTemp() const { return m_calibrationTemp; }
    QVTextField *calibrationHumi() const { return m_calibrationHumi; }
    QCheckBox *setPassword() const { return m_setPassword; }
    QVVerticalSecureTextField *password() const { return m_password; }
    QCheckBox *csv() const { return m_csv; }
    QVPopUpButton *stopByButton() const { return m_stopByButton; }
    QVPopUpButton *usbStopButton() const { return m_usbStopButton; }
    QVPopUpButton *probeType() const { return m_probeType; }
    QVPopUpButton *pdfLanguage() const { return m_pdfLanguage; }
    QVPopUpButton *temporaryPDF() const { return m_temporaryPDF; }
    QVPopUpButton *multiBoot() const { return m_multiBoot; }
    QVPopUpButton *loopWhenFull() const { return m_loopWhenFull; }
    QVPopUpButton *allowPause() const { return m_allowPause; }
    QVPopUpButton *showTime() const { return m_showTime; }
    QVPopUpButton *ledPopButton() const { return m_ledPopButton; }
    QVPopUpButton *recordMode() const { return m_recordMode; }
    QVPopUpButton *beamPopButton() const { return m_beamPopButton; }
    QVTextField *recordNameTF() const { return m_recordNameTF; }
    QVPopUpButton *backLightTimePopButton() const { return m_backLight; }
    QVPopUpButton *keyPromptTonePopButton() const { return m_keyPromptTone; }
    QVPopUpButton *voiceAlarmPopButton() const { return m_voiceAlarm; }
    QVPopUpButton *voiceAlarmTimeIntervalPopButton() const { return m_voiceAlarmInterval; }
    QVPopUpButton *overrunIntervalPopButton() const { return m_overrunInterval; }
    QWidget *hideContainerView() const { return m_hideContainerView; }

private:
    void buildControls();
    void initCusView();
    void setupControllers();
    void setupView();
    void setupSharedControls();
    void loadSharedControls(const DeviceConfig &config);
    void showZone(qint64 hourIndex, qint64 minutes, const QString &title);
    DevicePtr logger() const;

    QVUSBDeviceSettingBaseViewController *m_baseVC = nullptr;
    UsbAlarmLevels *m_alarms = nullptr;
    QVPopUpButton *m_tempUnit = nullptr;
    QVTextField *m_calibrationTemp = nullptr;
    QVTextField *m_calibrationHumi = nullptr;
    QCheckBox *m_setPassword = nullptr;
    QVVerticalSecureTextField *m_password = nullptr;
    QCheckBox *m_csv = nullptr;
    QVPopUpButton *m_stopByButton = nullptr;
    QVPopUpButton *m_usbStopButton = nullptr;
    QVPopUpButton *m_probeType = nullptr;
    QVPopUpButton *m_pdfLanguage = nullptr;
    QVPopUpButton *m_temporaryPDF = nullptr;
    QVPopUpButton *m_multiBoot = nullptr;
    QVPopUpButton *m_loopWhenFull = nullptr;
    QVPopUpButton *m_allowPause = nullptr;
    QVPopUpButton *m_showTime = nullptr;
    QVPopUpButton *m_ledPopButton = nullptr;
    QVPopUpButton *m_recordMode = nullptr;
    QVPopUpButton *m_beamPopButton = nullptr;
    QVTextField *m_recordNameTF = nullptr;
    QVPopUpButton *m_backLight = nullptr;
    QVPopUpButton *m_keyPromptTone = nullptr;
    QVPopUpButton *m_voiceAlarm = nullptr;
    QVPopUpButton *m_voiceAlarmInterval = nullptr;
    QVPopUpButton *m_overrunInterval = nullptr;
    CaptionedRows *m_modelRows = nullptr;
    QWidget *m_hideContainerView = nullptr;

    std::optional<qint64> m_zoneSelectHours;
    std::optional<qint64> m_zoneSelectMin;
    // What the logger held beside the form's own choices, written back unchanged: the bits
    // of StopMode other than stop-by-key, and the humidity probe type while the probe-type
    // choice still shows what was loaded.
    qint64 m_stopModeOtherBits = 0;
    std::optional<qint32> m_loadedProbeChoice;
    std::optional<qint64> m_loadedHumidityProbe;
};
