/*
 * Places a 38-pixel-high save button at the top of the column; the stretch below it takes up the
 * remaining height, so the button stays there.
 */
#include "pages/settings/QVSystemSettingRightViewController.h"

#include "toolkit/QVCustomButton.h"

#include <QVBoxLayout>

QVSystemSettingRightViewController::QVSystemSettingRightViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
    m_saveButton = new QVCustomButton(QStringLiteral("保存"), this);
    m_saveButton->setFixedHeight(38);
    layout->addWidget(m_saveButton);
    layout->addStretch();
}
