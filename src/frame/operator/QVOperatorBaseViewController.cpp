#include "frame/operator/QVOperatorBaseViewController.h"

#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "toolkit/PZColorManager.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"

#include <QHBoxLayout>
#include <QPainter>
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
    setupView();
    addBusinessVC();
}

void QVOperatorBaseViewController::paintEvent(QPaintEvent *)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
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
