/*
 * Names the "SystemSetting" tab set and leaves everything else to the operator base controller.
 */
#include "app/systemsetting/QVSystemSettingViewController.h"

QVSystemSettingViewController::QVSystemSettingViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

QString QVSystemSettingViewController::storyboardName() const
{
    return QStringLiteral("SystemSetting");
}
