#include "pages/devicepage/QVDeviceInfoViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

QVDeviceInfoViewController::QVDeviceInfoViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

void QVDeviceInfoViewController::goBackHistory()
{
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
}
