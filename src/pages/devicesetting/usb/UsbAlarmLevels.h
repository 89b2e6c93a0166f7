#pragma once

#include "devices/Device.h"
#include "pages/devicesetting/usb/UsbAdvancedChecks.h"
#include "pages/devicesetting/usb/UsbAlarmLevel.h"

#include <QWidget>

#include <array>
#include <optional>

class DeviceConfig;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QVPopUpButton;
class QVTextField;

// The alarm part of the USB advanced form: no alarm or multiple alarms, and the seven
// levels, each a row of check box, alarm type, limit and delay (hours, minutes, seconds).
// The rows' enabling always follows from the check boxes and the logger's capabilities.
class UsbAlarmLevels : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        QCheckBox *check = nullptr;
        QLabel *caption = nullptr;
        QVPopUpButton *type = nullptr;
        QVTextField *value = nullptr;
        QVPopUpButton *hours = nullptr;
        QVPopUpButton *minutes = nullptr;
        QVPopUpButton *seconds = nullptr;
    };

    explicit UsbAlarmLevels(QWidget *parent = nullptr);

    QRadioButton *alarmNo() const { return m_alarmNo; }
    QRadioButton *alarmMuli() const { return m_alarmMuli; }
    const Row &row(UsbAlarmLevel level) const { return m_rows[size_t(levelIndex(level))]; }

    // The logger whose capabilities and sentinels rule; fills the type and delay lists.
    void setDevice(DevicePtr device);

    // Applies the radio choice (the radios' action).
    void setAlarm();
    // Couples the first levels, cascades enabling and clears unchecked rows (the check
    // boxes' action); sender is the check box clicked, or nullptr.
    void setAlarmOn(QCheckBox *sender);

    // Loading: the levels held by `config` (whose protocol generation becomes the logger's),
    // then, once the rest of the form is loaded, the radio choice.
    void loadLevels(DeviceConfig &config);
    void loadChoice(const DeviceConfig &config);
    // Writes alarm types, limits, their types and delays.
    void writeLevels(DeviceConfig &config) const;

    // The alarm part of the check input.
    void fillCheckInput(UsbAdvancedCheckInput &input) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRow(UsbAlarmLevel level);
    // Lays the levels out one line each, or three lines each (narrow).
    void place(bool narrow);
    void fit();
    void setRowEnabled(const Row &row, bool enabled);
    double unusedLimit(UsbAlarmLevel level, const DeviceConfig &config) const;

    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_headers;
    bool m_narrow = false;
    DevicePtr m_device;
    QRadioButton *m_alarmNo = nullptr;
    QRadioButton *m_alarmMuli = nullptr;
    std::array<Row, 7> m_rows;
    // The alarm-type codes the logger held, written back while multiple alarms stay chosen:
    // loggers keep codes other than the form's own (1, 3) and must get them back unchanged.
    std::optional<qint64> m_loadedTempType;
    std::optional<qint64> m_loadedHumiType;
};
