#pragma once

#include "toolkit/QVBaseViewController.h"

class QCheckBox;
class QVCustomButton;

// The right-hand panel of the parameter settings page: two switches that change how the
// program treats every logger (continuous configuration, and following the computer's time
// zone), and the buttons for the industry presets and the firmware upgrade, whose actions
// the page installs. The switches keep no state of their own: the settings object is their
// store, and the panel reads it again every time it is about to show.
class QVDeviceSettingRightViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceSettingRightViewController(QWidget *parent = nullptr);

    QCheckBox *alwaysConfigButton() const { return m_alwaysConfigButton; }
    QCheckBox *syncLocalTimeZoneButton() const { return m_syncLocalTimeZoneButton; }
    QVCustomButton *categoryButton() const { return m_categoryButton; }
    QVCustomButton *deviceUpdateButton() const { return m_deviceUpdateButton; }

    // Continuous configuration follows the check box; switching it on warns what it does.
    void alwaysConfigClick();
    // Inverts the stored setting, whatever the check box shows, and tells the forms.
    void syncLocalTimeZoneClick();

protected:
    void viewWillAppear() override;

private:
    void build();

    QCheckBox *m_alwaysConfigButton = nullptr;
    QCheckBox *m_syncLocalTimeZoneButton = nullptr;
    QVCustomButton *m_categoryButton = nullptr;
    QVCustomButton *m_deviceUpdateButton = nullptr;
};
