#pragma once

#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "pages/devicesetting/serial/SerialFamily.h"

class QLabel;
class QVPopUpButton;
class QVTextField;

// The second parameter form ("高级设置") of a serial or bridged logger: limits of both
// channels and their calibration, start delay and key stop (the limit fields and those two
// pop-ups sit on the basic form), key and alarm tones, alarm interval, display unit, time
// display, storage mode, daily extremum and the sensor type. The offered options depend on
// the family (serial port, bridged, HDQ-6 Pro) and the model's capabilities.
class QVDeviceSettingMoreViewController : public QVDeviceSettingForm
{
    Q_OBJECT
public:
    explicit QVDeviceSettingMoreViewController(QWidget *parent = nullptr);

    void setDevice(DevicePtr device) override;
    void loadConfig(const DeviceConfig &config) override;
    void genConfig(DeviceConfig &config) override;
    bool checkConfig() override;
    // Takes the basic form's start delay, key stop, the four limit fields and the two
    // captions of the second channel's limits.
    void linkPartner(QVDeviceSettingForm *partner) override;

    // The checks of one channel; at the first failing rule they show its message and
    // answer false.
    bool checkTemp(QVTextField *upper, QVTextField *lower, QVTextField *calibration, bool isTemp2);
    bool checkHumi(QVTextField *upper, QVTextField *lower, QVTextField *calibration);

    // The alarm interval is offered only while the alarm tone is on.
    void setWarningEnable();
    // Captions of the second channel and the sensor picture follow the sensor type.
    void changeSensorType();
    // The user chose another unit: the temperature limits and calibration shown are
    // converted. The logger's settings change only when they are saved.
    void tempUnitChanged();

    QVTextField *tempCalibration() const { return m_tempCalibration; }
    QVTextField *humiCalibration() const { return m_humiCalibration; }
    QLabel *humiCapLabel() const { return m_humiCapLabel; }
    QVPopUpButton *tempUnit() const { return m_tempUnit; }
    // The temperature fields are in degrees Fahrenheit.
    bool showsFahrenheit() const;
    QVPopUpButton *storageMode() const { return m_storageMode; }
    QVPopUpButton *showTime() const { return m_showTime; }
    QVPopUpButton *alarm() const { return m_alarm; }
    QVPopUpButton *keyTone() const { return m_keyTone; }
    QVPopUpButton *alarmInterval() const { return m_alarmInterval; }
    QVPopUpButton *DailyExtremum() const { return m_DailyExtremum; }
    QVPopUpButton *sensorType() const { return m_sensorType; }
    QLabel *sensorTypeTitleLabel() const { return m_sensorTypeTitleLabel; }
    QLabel *sensorImage() const { return m_sensorImage; }
    // The picture sensorImage shows: "sensor1" or "sensor2".
    QString sensorImageName() const { return m_sensorImageName; }
    QVPopUpButton *changeSensorType() const { return m_changeSensorType; }
    QVPopUpButton *IntervalShort() const { return m_IntervalShort; }
    QVTextField *stationNO() const { return m_stationNO; }
    // Handed over by the basic form; null until linked.
    QVPopUpButton *startDelay() const { return m_startDelay; }
    QVPopUpButton *keyStop() const { return m_keyStop; }
    QVTextField *tempUpLimit() const { return m_tempUpLimit; }
    QVTextField *tempLowLimit() const { return m_tempLowLimit; }
    QVTextField *humiUpLimit() const { return m_humiUpLimit; }
    QVTextField *humiLowLimit() const { return m_humiLowLimit; }
    QLabel *humiMaxLabel() const { return m_humiMaxLabel; }
    QLabel *humiMinLabel() const { return m_humiMinLabel; }

private:
    void build();
    void controlSetUp();
    void viewSetUp();
    void selectStartDelay(qint64 stored);
    SerialFamily family() const;
    bool hasAdditional() const;

    QVTextField *m_tempCalibration = nullptr;
    QVTextField *m_humiCalibration = nullptr;
    QLabel *m_humiCapLabel = nullptr;
    QVPopUpButton *m_tempUnit = nullptr;
    QVPopUpButton *m_storageMode = nullptr;
    QVPopUpButton *m_showTime = nullptr;
    QVPopUpButton *m_alarm = nullptr;
    QVPopUpButton *m_keyTone = nullptr;
    QVPopUpButton *m_alarmInterval = nullptr;
    QVPopUpButton *m_DailyExtremum = nullptr;
    QVPopUpButton *m_sensorType = nullptr;
    QLabel *m_sensorTypeTitleLabel = nullptr;
    QLabel *m_sensorImage = nullptr;
    QString m_sensorImageName;
    QVPopUpButton *m_changeSensorType = nullptr;
    QVPopUpButton *m_IntervalShort = nullptr;
    QVTextField *m_stationNO = nullptr;

    QVPopUpButton *m_startDelay = nullptr;
    QVPopUpButton *m_keyStop = nullptr;
    QVTextField *m_tempUpLimit = nullptr;
    QVTextField *m_tempLowLimit = nullptr;
    QVTextField *m_humiUpLimit = nullptr;
    QVTextField *m_humiLowLimit = nullptr;
    QLabel *m_humiMaxLabel = nullptr;
    QLabel *m_humiMinLabel = nullptr;

    // The unit code the limit fields are shown in.
    qint64 m_shownUnit = 0;
};
