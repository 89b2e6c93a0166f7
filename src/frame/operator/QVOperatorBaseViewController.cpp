#include "frame/operator/QVOperatorBaseViewController.h"

#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "toolkit/PZColorManager.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

QVOperatorBaseViewController::QVOperatorBaseViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
}

QVOperatorBaseViewController::~QVOperatorBaseViewController() = default;

void QVOperatorBaseViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    m_backgroundColor = PZColorManager::sharedManager().mainBackgroundColor();
    // With the columns' cards the page paints every one of its pixels: what lies behind it
    // (the window's background) is not painted for nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, m_backgroundColor.alpha() == 255);
    setupView();
    addBusinessVC();
}

void QVOperatorBaseViewController::paintEvent(QPaintEvent *event)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    // The background shows only between the columns and at their rounded corners: the cards
    // cover the rest opaque, and filling the whole page under them wrote most of its pixels
    // twice, a few milliseconds at every showing of a large window.
    QRegion background = event->region() & rect();
    for (const QVContainerViewController *card :
         {static_cast<const QVContainerViewController *>(m_leftContainerVC),
          static_cast<const QVContainerViewController *>(m_centerContainerVC),
          static_cast<const QVContainerViewController *>(m_rightContainerVC)}) {
        if (card && card->isVisible() && card->parentWidget() == this)
            background -= card->opaqueRegion().translated(card->pos());
    }
    QPainter painter(this);
    for (const QRect &part : background)
        painter.fillRect(part, m_backgroundColor);
}

void QVOperatorBaseViewController::setupView()
{
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(kColumnSpacing, kColumnSpacing, kColumnSpacing, kColumnSpacing);
    columns->setSpacing(kColumnSpacing);
    leftContainerVC()->setFixedWidth(kSideColumnWidth);
    rightContainerVC()->setFixedWidth(kSideColumnWidth);
    // The device and settings pages hide the centre and right columns while no logger is
    // shown; the columns keep their places, so the status column stays at the left edge.
    for (QWidget *column : {static_cast<QWidget *>(centerContainerVC()), static_cast<QWidget *>(rightContainerVC())}) {
        QSizePolicy policy = column->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        column->setSizePolicy(policy);
    }
    columns->addWidget(leftContainerVC());
    columns->addWidget(centerContainerVC(), 1);
    columns->addWidget(rightContainerVC());
}

void QVOperatorBaseViewController::addBusinessVC()
{
    auto *pin = new QVBoxLayout(leftContainerVC());
    pin->setContentsMargins(0, 0, 0, 0);
    pin->addWidget(leftVC());
}

void QVOperatorBaseViewController::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(device);
    leftVC()->setDevice(std::move(device));
}

QString QVOperatorBaseViewController::storyboardName() const
{
    return QString();
}

QVLeftContainerViewController *QVOperatorBaseViewController::leftContainerVC()
{
    if (!m_leftContainerVC)
        m_leftContainerVC = new QVLeftContainerViewController(this);
    return m_leftContainerVC;
}

QVCenterContainerViewController *QVOperatorBaseViewController::centerContainerVC()
{
    if (!m_centerContainerVC) {
        m_centerContainerVC = new QVCenterContainerViewController(this);
        m_centerContainerVC->setStoryboardName(storyboardName());
    }
    return m_centerContainerVC;
}

QVRightContainerViewaController *QVOperatorBaseViewController::rightContainerVC()
{
    if (!m_rightContainerVC)
        m_rightContainerVC = new QVRightContainerViewaController(this);
    return m_rightContainerVC;
}

QVDeviceInfoLeftViewController *QVOperatorBaseViewController::leftVC()
{
    if (!m_leftVC)
        m_leftVC = new QVDeviceInfoLeftViewController(this);
    return m_leftVC;
}
