#pragma once

#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

#include <QDateTime>

#include <functional>

class CaptionedRows;
class QLabel;
class QPushButton;
class QRadioButton;
class QVPopUpButton;
class QVTextField;
class QVUSBDeviceSettingMoreViewController;
class ZonedDateTimeEdit;

// A recommended parameter set (industry presets): times in minutes, limits in the form's unit
// (tenths at most).
struct UsbPresetValues
{
    int interval = 0;
    int startDelay = 0;
    int alarmDelay = 0;
    double upperLimit = 0;
    double lowerLimit = 0;
};

// The basic form of a USB logger: recording interval or log cycle, start mode with its
// delay or time, trip number and description, the daylight-saving option and two mirrors
// of the first alarm limits. The start-delay pop-ups, the start-time picker and the time
// zone sit on this form but are filled, loaded and written by the advanced form; this form
// decides which of them are enabled.
class QVUSBDeviceSettingBaseViewController : public QVDeviceSettingForm
{
    Q_OBJECT
public:
    explicit QVUSBDeviceSettingBaseViewController(QWidget *parent = nullptr);
    ~QVUSBDeviceSettingBaseViewController() override;

    void setDevice(DevicePtr device) override;
    void loadConfig(const DeviceConfig &config) override;
    void genConfig(DeviceConfig &config) override;
    bool checkConfig() override;
    void linkPartner(QVDeviceSettingForm *partner) override;

    // Takes over a preset's interval, start delay, alarm delay and limits.
    void applicationCategoryConfig(const UsbPresetValues &preset);

    // The message of the first failing rule (translated); nothing when all pass.
    std::optional<QString> firstFailure() const;

    // Actions.
    void selectMode(QRadioButton *sender);
    void selectInterval();
    void setStartModeValue();
    void hourSelectionChanged();
    void daylightSavingChanged();
    void syncTimeZoneChanged();
    void updateAlertStatus();
    void timezoomClick();

    // The clock the start-time rule compares with (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Controls.
    QRadioButton *radio1() const { return m_radio1; }
    QRadioButton *radio2() const { return m_radio2; }
    QVPopUpButton *intervalH() const { return m_intervalH; }
    QVPopUpButton *intervalM() const { return m_intervalM; }
    QVPopUpButton *intervalS() const { return m_intervalS; }
    QVPopUpButton *logCycleDay() const { return m_logCycleDay; }
    QLabel *logCycleDayLabel() const { return m_logCycleDayLabel; }
    QVTextField *logCycleLabel() const { return m_logCycleLabel; }
    QVPopUpButton *startMode() const { return m_startMode; }
    QWidget *delayBox() const { return m_delayBox; }
    QWidget *startTimeBox() const { return m_startTimeBox; }
    QVPopUpButton *delayH() const { return m_delayH; }
    QVPopUpButton *delayM() const { return m_delayM; }
    QVPopUpButton *delayS() const { return m_delayS; }
    ZonedDateTimeEdit *startTime() const { return m_startTime; }
    QVPopUpButton *timeZone() const { return m_timeZone; }
    QPushButton *timeZoneButton() const { return m_timeZoneButton; }
    QVTextField *tripNo() const { return m_tripNo; }
    QVTextField *tripDesc() const { return m_tripDesc; }
    QVPopUpButton *daylightSaving() const { return m_daylightSaving; }
    QLabel *daylightSavingTF() const { return m_daylightSavingTF; }
    QVTextField *highAlertTF() const { return m_highAlertTF; }
    QVTextField *lowAlertTF() const { return m_lowAlertTF; }
    QVUSBDeviceSettingMoreViewController *moreVC() const { return m_moreVC; }

    // The user default holding the daylight-saving option chosen last, for every logger.
    static const QString &daylightSavingKey();

private:
    void buildControls();
    void lockDelayAtFullDay(bool clearRest);
    qint64 deviceCapacity() const;
    qint64 intervalSeconds() const;

    CaptionedRows *m_rows = nullptr;
    QRadioButton *m_radio1 = nullptr;
    QRadioButton *m_radio2 = nullptr;
    QVPopUpButton *m_intervalH = nullptr;
    QVPopUpButton *m_intervalM = nullptr;
    QVPopUpButton *m_intervalS = nullptr;
    QVPopUpButton *m_logCycleDay = nullptr;
    QLabel *m_logCycleDayLabel = nullptr;
    QVTextField *m_logCycleLabel = nullptr;
    QLabel *m_logCycleCaption = nullptr;
    QVPopUpButton *m_startMode = nullptr;
    QWidget *m_delayBox = nullptr;
    QWidget *m_startTimeBox = nullptr;
    QVPopUpButton *m_delayH = nullptr;
    QVPopUpButton *m_delayM = nullptr;
    QVPopUpButton *m_delayS = nullptr;
    ZonedDateTimeEdit *m_startTime = nullptr;
    QVPopUpButton *m_timeZone = nullptr;
    QPushButton *m_timeZoneButton = nullptr;
    QVTextField *m_tripNo = nullptr;
    QVTextField *m_tripDesc = nullptr;
    QVPopUpButton *m_daylightSaving = nullptr;
    QLabel *m_daylightSavingTF = nullptr;
    QVTextField *m_highAlertTF = nullptr;
    QVTextField *m_lowAlertTF = nullptr;
    QVUSBDeviceSettingMoreViewController *m_moreVC = nullptr;
    std::function<QDateTime()> m_clock;
};
