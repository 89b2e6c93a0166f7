#pragma once

#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

class QLabel;
class QVDeviceSettingMoreViewController;
class QVPopUpButton;
class QVTextField;

// An industry preset as the serial basic form takes it over: times in minutes, limits in the
// form's unit (tenths at most).
struct SerialCategoryPreset
{
    qint64 interval = 0;
    qint64 startDelay = 0;
    double lowerLimit = 0;
    double upperLimit = 0;
};

// The first parameter form ("基本设置") of a serial or bridged logger: the recording interval
// with the log cycle it gives, the trip description, and, through the advanced form's
// controls, the logger's name and the shortened-interval switch. The start delay, key stop
// and the four limits sit on this form but are loaded, checked and written by the advanced
// form.
class QVDeviceSettingBaseViewController : public QVDeviceSettingForm
{
    Q_OBJECT
public:
    explicit QVDeviceSettingBaseViewController(QWidget *parent = nullptr);

    void setDevice(DevicePtr device) override;
    void loadConfig(const DeviceConfig &config) override;
    void genConfig(DeviceConfig &config) override;
    bool checkConfig() override;
    // Takes the advanced form's name field and shortened-interval switch.
    void linkPartner(QVDeviceSettingForm *partner) override;

    // Takes over an industry preset: interval, start delay and the temperature limits.
    void applicationCategoryConfig(const SerialCategoryPreset &preset);

    // Recomputes the log cycle and the shortened-interval state (the interval pop-ups' action).
    void intervalChange();
    // A full day admits no minutes or seconds: at 24 hours both are 0 and locked.
    void apply24HourRule();

    QVPopUpButton *intervalH() const { return m_intervalH; }
    QVPopUpButton *intervalM() const { return m_intervalM; }
    QVPopUpButton *intervalS() const { return m_intervalS; }
    QVTextField *deviceCycle() const { return m_deviceCycle; }
    QVTextField *travelDesc() const { return m_travelDesc; }
    QVPopUpButton *startDelay() const { return m_startDelay; }
    QVPopUpButton *keyStop() const { return m_keyStop; }
    QVTextField *tempUpLimit() const { return m_tempUpLimit; }
    QVTextField *tempLowLimit() const { return m_tempLowLimit; }
    QVTextField *humiUpLimit() const { return m_humiUpLimit; }
    QVTextField *humiLowLimit() const { return m_humiLowLimit; }
    QLabel *humiMaxLabel() const { return m_humiMaxLabel; }
    QLabel *humiMinLabel() const { return m_humiMinLabel; }
    // Handed over by the advanced form; null until linked.
    QVTextField *stationNO() const { return m_stationNO; }
    QVPopUpButton *IntervalShort() const { return m_IntervalShort; }

private:
    void build();
    void controlSetUp();
    void viewSetUp();
    qint64 intervalSeconds() const;

    QVPopUpButton *m_intervalH = nullptr;
    QVPopUpButton *m_intervalM = nullptr;
    QVPopUpButton *m_intervalS = nullptr;
    QVTextField *m_deviceCycle = nullptr;
    QVTextField *m_travelDesc = nullptr;
    QVPopUpButton *m_startDelay = nullptr;
    QVPopUpButton *m_keyStop = nullptr;
    QVTextField *m_tempUpLimit = nullptr;
    QVTextField *m_tempLowLimit = nullptr;
    QVTextField *m_humiUpLimit = nullptr;
    QVTextField *m_humiLowLimit = nullptr;
    QLabel *m_humiMaxLabel = nullptr;
    QLabel *m_humiMinLabel = nullptr;
    QVTextField *m_stationNO = nullptr;
    QVPopUpButton *m_IntervalShort = nullptr;
};
