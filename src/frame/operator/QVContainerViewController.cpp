#include "frame/operator/QVContainerViewController.h"

#include "toolkit/PZColorManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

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

QRegion QVContainerViewController::opaqueRegion() const
{
    if (m_backgroundColor.alpha() != 255)
        return {};
    // The card's straight edges lie on whole pixels: between the corners every pixel is
    // covered fully, antialiased or not.
    const int corner = int(std::ceil(kCornerRadius));
    const QRect all = rect();
    QRegion opaque(all.adjusted(corner, 0, -corner, 0));
    opaque += all.adjusted(0, corner, 0, -corner);
    return opaque;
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
