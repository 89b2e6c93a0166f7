#include "frame/operator/QVContainerViewController.h"

#include "toolkit/PZColorManager.h"

#include <QPainter>
#include <QPainterPath>

QVContainerViewController::QVContainerViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
}

void QVContainerViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The cards carry no visible shadow: the theme's shadow colour is set on them with the
    // platform's default opacity, which is none.
    m_backgroundColor = PZColorManager::sharedManager().containerBackgroundColor();
    update();
}

void QVContainerViewController::paintEvent(QPaintEvent *)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(card, m_backgroundColor);
}
