// Loading and writing the advanced form: how each control maps to the logger's settings.
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "devices/codecs/NumberBytes.h"
#include "pages/devicesetting/usb/LoadedOptions.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/UsbAdvancedChecks.h"
#include "pages/devicesetting/usb/UsbAlarmLevels.h"
#include "pages/devicesetting/usb/UsbModelTraits.h"
#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QCheckBox>

namespace {

// genConfig writes the picker's start time at this StartMode value alone; at other values
// StartTime stays as it came.
constexpr int kUsbMoreTimedStart = 2;
constexpr qint64 kStopByKeyBit = 1;
// Set on every write: the loggers expect it with any stop-by-key choice.
constexpr qint64 kStopModeFixedBit = 2;

// A setting absent from the config leaves the pop-up at its present choice instead of resetting
// it.
void loadOption(QComboBox *popUp, const DeviceConfig::Integer &value)
{
    if (value)
        LoadedOptions::selectLoaded(popUp, *value);
}

QString decimalText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A decimal field as the logger takes it, in single precision: an empty field is 0.
double fieldValue(const QString &text)
{
    return NumberBytes::singleToDecimal(float(UsbAdvancedChecks::leadingNumber(text)));
}

bool isD008(const DeviceConfig &config)
{
    return config.mode == DeviceConfig::ModeD008;
}

} // namespace

// Runs from loadConfig and again from linkPartner, since the form may get its device before its
// partner. The delay lists must already be filled, which setupSharedControls does.
void QVUSBDeviceSettingMoreViewController::loadSharedControls(const DeviceConfig &config)
{
    if (!m_baseVC)
        return;
    if (config.StartDelay) {
        // The delay is in seconds: 5430 gives 5430 / 3600 = 1 hour, 1830 / 60 = 30 minutes and
        // 5430 % 60 = 30 seconds.
        const qint64 delay = *config.StartDelay;
        LoadedOptions::selectLoaded(m_baseVC->delayH(), delay / 3600);
        LoadedOptions::selectLoaded(m_baseVC->delayM(), delay % 3600 / 60);
        LoadedOptions::selectLoaded(m_baseVC->delayS(), delay % 60);
    }
    if (m_zoneSelectHours && m_zoneSelectMin) {
        const QString code = UsbTimeZone::zoneCode(*m_zoneSelectHours, *m_zoneSelectMin);
        const auto label = UsbTimeZone::timeZoneKV().constFind(code);
        // A zone without a code keeps the title it had; its numbers are written back as loaded.
        if (label != UsbTimeZone::timeZoneKV().constEnd())
            showZone(*m_zoneSelectHours, *m_zoneSelectMin, *label);
    }
}

// Puts a config into the controls and remembers what they cannot show in full: the humidity probe,
// the other StopMode bits and the zone numbers. genConfig needs these to write a logger back
// without losing them.
void QVUSBDeviceSettingMoreViewController::loadConfig(const DeviceConfig &given)
{
    DeviceConfig config = given;
    const DevicePtr device = logger();

    if (isD008(config)) {
        m_recordNameTF->setText(config.deviceName.value_or(QString()));
        loadOption(m_backLight, config.backLightTimeShow);
        loadOption(m_keyPromptTone, config.KeyTone);
        loadOption(m_voiceAlarm, config.Alarmtone);
        loadOption(m_voiceAlarmInterval, config.WarningInterval);
        loadOption(m_overrunInterval, config.IntervalShortened);
    }
    // Must come before loadSharedControls, which takes the zone from these members. An absent
    // minute part counts as 0, so the pair is set together.
    if (config.TimeZone) {
        m_zoneSelectHours = config.TimeZone;
        m_zoneSelectMin = config.TimeZoneMin.value_or(0);
    }
    loadSharedControls(config);
    if (config.CalibrationTemp)
        m_calibrationTemp->setText(decimalText(*config.CalibrationTemp));
    if (config.CalibrationHumi)
        m_calibrationHumi->setText(decimalText(*config.CalibrationHumi));
    loadOption(m_tempUnit, config.TempUnits);
    loadOption(m_allowPause, config.AllowPause);
    loadOption(m_pdfLanguage, config.PDFLanguage);
    loadOption(m_temporaryPDF, config.TemporaryPDF);
    loadOption(m_multiBoot, config.MultiBoot);
    loadOption(m_loopWhenFull, config.LoopWhenFull);
    loadOption(m_ledPopButton, config.LedFlashing);
    loadOption(m_usbStopButton, config.USBStop);
    loadOption(m_showTime, config.TimeShow);

    // Where the type cannot be set, the pop-up shows the device's own probe type and ignores the
    // one in the config.
    if (device && device->isProbeTypeSet()) {
        loadOption(m_probeType, config.TProbeType);
        m_probeType->setEnabled(true);
    } else {
        m_probeType->setEnabled(false);
        LoadedOptions::selectLoaded(m_probeType, device ? device->probeType() : 0);
    }
    // Taken from the pop-up after loading, so genConfig can tell whether the user has picked
    // another type since.
    m_loadedProbeChoice = getSelectOption(m_probeType);
    m_loadedHumidityProbe = config.HProbeType;

    m_alarms->loadLevels(config);

    // A tick needs both the flag at 1 and a non-empty password. A flag that is present but fails
    // this unticks the box and clears the field; an absent flag leaves the box alone.
    if (config.isPasswordEnable == 1 && config.Password && !config.Password->isEmpty()) {
        m_password->setText(*config.Password);
        m_setPassword->setChecked(true);
    } else if (config.isPasswordEnable) {
        m_setPassword->setChecked(false);
        m_password->clear();
    }
    // Has to follow setChecked: it wipes the password whenever the box is unticked, so an earlier
    // call could erase the text just loaded.
    setPassowrdEnabled();
    // Loaded although the form's table shows no load for it: writing always sends it, and a
    // logger's CSV switch must not be turned off by a save that did not touch it.
    if (config.isCSVEnable)
        m_csv->setChecked(*config.isCSVEnable == 1);
    if (config.StopMode) {
        // Example: a StopMode of 7 selects 7 & 1 = 1 and keeps 7 & ~3 = 4; choosing 0 later writes
        // 4 | 0 | 2 = 6.
        LoadedOptions::selectLoaded(m_stopByButton, *config.StopMode & kStopByKeyBit);
        m_stopModeOtherBits = *config.StopMode & ~(kStopByKeyBit | kStopModeFixedBit);
    }
    m_alarms->loadChoice(config);
    m_ledPopButton->setEnabled(config.protolVer == 3);
}

// Writes the form over the given config, disabled controls included. config.mode and
// config.StartMode are read here but not set, so they must be in place before the call.
void QVUSBDeviceSettingMoreViewController::genConfig(DeviceConfig &config)
{
    const DevicePtr device = logger();
    config.CalibrationTemp = fieldValue(m_calibrationTemp->text());
    config.CalibrationHumi = fieldValue(m_calibrationHumi->text());
    config.TempUnits = getSelectOption(m_tempUnit);
    if (m_baseVC) {
        config.StartDelay = qint64(getSelectOption(m_baseVC->delayH())) * 3600
                          + getSelectOption(m_baseVC->delayM()) * 60 + getSelectOption(m_baseVC->delayS());
    }
    config.AllowPause = getSelectOption(m_allowPause);
    config.LedFlashing = getSelectOption(m_ledPopButton);
    config.USBStop = getSelectOption(m_usbStopButton);
    config.PDFLanguage = getSelectOption(m_pdfLanguage);
    config.isPasswordEnable = m_setPassword->isChecked() ? 1 : 0;
    config.isCSVEnable = m_csv->isChecked() ? 1 : 0;
    config.Password = m_password->text();
    config.StopMode = m_stopModeOtherBits | getSelectOption(m_stopByButton) | kStopModeFixedBit;
    // With no zone loaded or chosen, the config keeps its own zone, and deviceTime further down is
    // left alone too.
    if (m_zoneSelectHours) {
        config.TimeZone = m_zoneSelectHours;
        config.TimeZoneMin = m_zoneSelectMin;
    }
    config.TemporaryPDF = getSelectOption(m_temporaryPDF);
    config.MultiBoot = getSelectOption(m_multiBoot);
    config.LoopWhenFull = getSelectOption(m_loopWhenFull);
    m_alarms->writeLevels(config);
    const qint32 shown = getSelectOption(m_showTime);
    // The offered values start at 1 (15 s / 15), so a 0 is raised to that.
    config.TimeShow = shown == 0 ? 1 : shown;

    const qint32 probe = getSelectOption(m_probeType);
    // The form shows one probe type; the humidity probe keeps what the logger held until
    // the user picks another type.
    const qint64 humidityProbe = probe == m_loadedProbeChoice && m_loadedHumidityProbe ? *m_loadedHumidityProbe : probe;
    // Example: after loading probe 2 and humidity probe 5, an unchanged pop-up gives humidityProbe
    // 5; picking 3 makes both 3.
    config.TProbeType = probe;
    config.HProbeType = device && UsbModelTraits::clearsHumidityProbeType(*device) ? 0 : humidityProbe;

    if (m_zoneSelectHours)
        config.deviceTime = UsbTimeZone::loggerClock(QDateTime::currentDateTime(), *m_zoneSelectHours,
                                                     m_zoneSelectMin.value_or(0));
    // Only a timed start uses the start time: otherwise the logger keeps the one it has.
    if (m_baseVC && config.StartMode == kUsbMoreTimedStart)
        config.StartTime = m_baseVC->startTime()->instant();

    if (isD008(config)) {
        config.deviceName = m_recordNameTF->text();
        config.backLightTimeShow = getSelectOption(m_backLight);
        config.KeyTone = getSelectOption(m_keyPromptTone);
        config.Alarmtone = getSelectOption(m_voiceAlarm);
        config.WarningInterval = getSelectOption(m_voiceAlarmInterval);
        config.IntervalShortened = getSelectOption(m_overrunInterval);
        config.TProbeType = probe;
        // Replaces the value set above, so in this mode the humidity probe is written even for a
        // model whose traits clear it.
        config.HProbeType = humidityProbe;
    } else if (device && MyTool::isZI4Dad(*device)) {
        // The same two tones that setupView unlocks for these models when they lack the block of
        // own options.
        config.KeyTone = getSelectOption(m_keyPromptTone);
        config.Alarmtone = getSelectOption(m_voiceAlarm);
    }
}

// Gathers the raw field texts and choices into a plain input and leaves the rules to
// UsbAdvancedChecks. Showing the message is left to checkConfig, so the result can be asked for
// without a dialog.
std::optional<QString> QVUSBDeviceSettingMoreViewController::firstFailure() const
{
    UsbAdvancedCheckInput input;
    input.calibrationTemp = m_calibrationTemp->text();
    input.calibrationHumi = m_calibrationHumi->text();
    input.tempUnit = getSelectOption(m_tempUnit);
    input.passwordOn = m_setPassword->isChecked();
    input.password = m_password->text();
    m_alarms->fillCheckInput(input);
    return UsbAdvancedChecks::firstFailure(input);
}

bool QVUSBDeviceSettingMoreViewController::checkConfig()
{
    const std::optional<QString> failure = firstFailure();
    if (failure)
        QVAlertWndController::showInfoMessage(*failure);
    return !failure;
}

// False while the pop-up does not exist yet or has nothing selected; buildControls creates the
// alarm rows before this pop-up.
bool QVUSBDeviceSettingMoreViewController::showsFahrenheit() const
{
    return m_tempUnit && m_tempUnit->currentIndex() >= 0 && getSelectOption(m_tempUnit) == 1;
}
