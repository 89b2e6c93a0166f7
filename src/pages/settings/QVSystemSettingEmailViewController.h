#pragma once

#include "pages/settings/QVSystemSettingProtocol.h"
#include "toolkit/QVBaseViewController.h"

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
