#include "pages/compliance/QVCFRViewController.h"

QVCFRViewController::QVCFRViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

QString QVCFRViewController::storyboardName() const
{
    return QStringLiteral("CFR");
}
