#pragma once

#include "toolkit/QVBaseViewController.h"

class QVCustomButton;

// The right column of the system settings page: the one Save button. The page styles it
// and connects it.
class QVSystemSettingRightViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVSystemSettingRightViewController(QWidget *parent = nullptr);

    QVCustomButton *saveButton() const { return m_saveButton; }

private:
    QVCustomButton *m_saveButton = nullptr;
};
