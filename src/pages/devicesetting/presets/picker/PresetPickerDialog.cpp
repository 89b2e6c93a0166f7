/*
 * Hosts the picker in a dialog and stands between it and the caller: the dialog is the picker's
 * delegate and passes a confirmed choice on to the callback.
 */
#include "pages/devicesetting/presets/picker/PresetPickerDialog.h"

#include <QVBoxLayout>

namespace {
constexpr int kPresetPickerWidth = 820;
constexpr int kPresetPickerHeight = 600;
} // namespace

PresetPickerDialog::PresetPickerDialog(bool fahrenheit, ChoiceCallback onChoice, QWidget *parent,
                                       const QString &cataloguePath)
    : QDialog(parent)
    , m_onChoice(std::move(onChoice))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new QVSelectVC(this, cataloguePath);
    // The unit must be set before the view loads, because loading fixes the unit and fills the
    // rows with it.
    m_picker->setTempUnit(fahrenheit ? 1 : 0);
    m_picker->setDelegate(this);
    layout->addWidget(m_picker);
    m_picker->loadViewIfNeeded();
    // The picker gets its title while loading, so it is read afterwards.
    setWindowTitle(m_picker->windowTitle());
    // The picker is laid out for one size; the user cannot resize it.
    setFixedSize(kPresetPickerWidth, kPresetPickerHeight);
}

PresetPickerDialog *PresetPickerDialog::present(QWidget *parent, bool fahrenheit, ChoiceCallback onChoice,
                                                const QString &cataloguePath)
{
    auto *dialog = new PresetPickerDialog(fahrenheit, std::move(onChoice), parent, cataloguePath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

void PresetPickerDialog::getdataWithInterval(const PresetChoice &choice)
{
    // Calling an empty std::function would throw, so a missing callback is skipped.
    if (m_onChoice)
        m_onChoice(choice);
}
