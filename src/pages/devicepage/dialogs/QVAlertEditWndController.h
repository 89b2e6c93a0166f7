#pragma once

#include "toolkit/QVDialogWindowController.h"
#include "pages/devicepage/dialogs/ThresholdValidation.h"
#include "devices/Device.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QVTextField;

// The alarm threshold editor of the device page. It shows the limits of the logger on the
// graph in seven rows (a checkbox telling whether the limit is in force and a field with its
// value) and lets the user change the values of the limits in force, never switch a limit on
// or off. Serial loggers (ComDevice, ComToUsbDevice) use four rows, USB loggers all seven.
//
// The editor works on a display copy of the logger: saving changes what the graph and the
// tables show, never the settings of the logger object the device manager holds (which a
// later write to the logger would send). The copy shares the records and carries the same
// identifier, so the page can show it in the logger's place.
//
// Confirm checks the rows in force, shows the first failure and stays open; when every check
// passes it writes the rows in force into the copy, closes, and hands the copy to the save
// callback. Cancel and close write nothing.
class QVAlertEditWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    using SaveCallback = std::function<void(DevicePtr edited)>;

    enum Row { H1, H2, H3, L1, L2, HH, HL, RowCount };

    QVAlertEditWndController(const DevicePtr &device, SaveCallback saveCallback, QWidget *parent = nullptr);

    // Shows the editor for the device and returns when it has closed (after the save
    // callback when the user saved).
    static void showWithDevice(const DevicePtr &device, SaveCallback saveCallback);

    // The copy being edited.
    const DevicePtr &device() const { return m_device; }
    bool isSerial() const { return m_serial; }

    QCheckBox *checkBox(Row row) const { return m_boxes[row]; }
    QVTextField *valueField(Row row) const { return m_fields[row]; }

    // The row rules: a second or third level is off when the level below it is off; fields
    // of rows in force are editable, the others empty and disabled; checkboxes only show.
    void setAlarmOn();
    // The confirm action.
    void save();
    // The first failing check's message, translated, or nothing.
    std::optional<QString> checkErrorString() const;
    // Writes the rows in force into the copy's settings.
    void getConfig();

    // Whether a stored limit is in force for the editor: present and its whole part short of
    // the sentinel S on either side.
    static bool isLimitOn(const DeviceConfig &config, const std::optional<double> &limit);

protected:
    void windowDidLoad() override;

private:
    void buildRows();
    std::optional<double> &configField(Row row) const;
    ThresholdRow formRow(Row row) const;
    QList<Row> rowsInOrder() const;

    DevicePtr m_device;
    SaveCallback m_saveCallback;
    bool m_serial = false;
    std::array<QCheckBox *, RowCount> m_boxes{};
    std::array<QVTextField *, RowCount> m_fields{};
};
