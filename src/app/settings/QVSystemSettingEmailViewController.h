#pragma once

#include "app/settings/QVSystemSettingProtocol.h"
#include "app/toolkit/QVBaseViewController.h"

// The e-mail tab of the system settings. It has no settings of its own yet; it takes part
// in the Save and always succeeds.
class QVSystemSettingEmailViewController : public QVBaseViewController, public QVSystemSettingProtocol
{
    Q_OBJECT
public:
    explicit QVSystemSettingEmailViewController(QWidget *parent = nullptr);

    void loadSetting() {}
    bool saveConfig() override { return true; }
};
