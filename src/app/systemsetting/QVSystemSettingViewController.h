#pragma once

#include "app/operator/QVOperatorBaseViewController.h"

// Page 4 of the operator area: the preferences. Its centre column takes the tab set
// "SystemSetting".
class QVSystemSettingViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVSystemSettingViewController(QWidget *parent = nullptr);

    QString storyboardName() const override;
};
