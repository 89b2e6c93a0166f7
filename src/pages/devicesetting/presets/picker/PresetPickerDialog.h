#pragma once

#include "pages/devicesetting/presets/picker/QVSelectVC.h"

#include <QDialog>

#include <functional>

// The window the sidebar picker is shown in: modal to its parent, of a fixed size, closed by
// the picker's confirm and cancel. The choice goes to `onChoice`, once, after a confirmation
// that passed; a cancel or a closed window calls nothing.
class PresetPickerDialog : public QDialog, private QVSelectVCDelegate
{
    Q_OBJECT
public:
    using ChoiceCallback = std::function<void(const PresetChoice &)>;

    PresetPickerDialog(bool fahrenheit, ChoiceCallback onChoice, QWidget *parent = nullptr,
                       const QString &cataloguePath = {});

    // Opens a picker that deletes itself when closed; returns at once.
    static PresetPickerDialog *present(QWidget *parent, bool fahrenheit, ChoiceCallback onChoice,
                                       const QString &cataloguePath = {});

    QVSelectVC *picker() const { return m_picker; }

private:
    void getdataWithInterval(const PresetChoice &choice) override;

    QVSelectVC *m_picker = nullptr;
    ChoiceCallback m_onChoice;
};
