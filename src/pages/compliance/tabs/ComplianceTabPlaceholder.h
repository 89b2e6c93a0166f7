#pragma once

#include "toolkit/QVBaseViewController.h"

// A tab of the compliance page whose content is not built yet: it keeps the tab's place,
// title and right panel so that the gate and the panels line up by index.
class ComplianceTabPlaceholder : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit ComplianceTabPlaceholder(const QString &title, QWidget *parent = nullptr);
};
