#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

// Page 2 of the operator area: the stored data sets and cloud records, on the three-column base.
class QVHistoryViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVHistoryViewController(QWidget *parent = nullptr);
};
