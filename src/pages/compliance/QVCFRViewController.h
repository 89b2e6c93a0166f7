#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

// Page 3 of the operator area: users, rights, audit trail and sign meanings of the compliance
// mode. Its centre column takes the tab set "CFR".
class QVCFRViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRViewController(QWidget *parent = nullptr);

    QString storyboardName() const override;
};
