#include "pages/history/QVHistoryViewController.h"

QVHistoryViewController::QVHistoryViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

