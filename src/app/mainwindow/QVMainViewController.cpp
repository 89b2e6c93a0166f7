#include "app/mainwindow/QVMainViewController.h"

#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "frame/progress/QVProgressViewController.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "toolkit/OrvHud.h"
#include "devices/manager/QVDeviceManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

QVMainViewController::QVMainViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
}

QVMainViewController::~QVMainViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVMainViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    loadAndUpdateSubviews();
    QTimer::singleShot(kMonitorDelayMs, this, [this] { startMonitor(); });
}

void QVMainViewController::loadAndUpdateSubviews()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topContainerVC());
    column->addWidget(operatorContainerVC(), 1);
    QPointer<QVMainViewController> self(this);
    topContainerVC()->setSelectCallback([self](qint64 tag) {
        if (self)
            self->operatorContainerVC()->toolbarSelectIndex(tag);
    });
}

QVTopContainerViewController *QVMainViewController::topContainerVC()
{
    if (!m_topContainerVC)
        m_topContainerVC = new QVTopContainerViewController(this);
    return m_topContainerVC;
}

QVOperatorContainerViewController *QVMainViewController::operatorContainerVC()
{
    if (!m_operatorContainerVC)
        m_operatorContainerVC = new QVOperatorContainerViewController(this);
    return m_operatorContainerVC;
}

QVProgressViewController *QVMainViewController::readHud()
{
    if (!m_readHud) {
        m_readHud = new QVProgressViewController(this);
        m_readHud->setTitleString(QStringLiteral("正在读取数据"));
        m_readHud->hide();
    }
    return m_readHud;
}

void QVMainViewController::startMonitor()
{
    QVDeviceManager &manager = m_deviceManager ? *m_deviceManager : QVDeviceManager::shareInstance();
    QPointer<QVMainViewController> self(this);
    manager.setStatusChangeCallback([self](std::shared_ptr<Device> device) {
        if (self)
            self->deviceStatusChanged(device);
    });
    manager.start();
}

void QVMainViewController::deviceStatusChanged(const DevicePtr &device)
{
    NotificationCenter &center = NotificationCenter::sharedInstance();
    const QString name(NotificationName::DeviceConnectionChanged);
    if (device) {
        m_forbidUploadPDF = false;
        setDevice(device);
        operatorContainerVC()->setDevice(device);
        topContainerVC()->setDevice(device);
        center.post(name, {}, {{QStringLiteral("connect"), true}, {QStringLiteral("device"), QVariant::fromValue(device)}});
        return;
    }
    setDevice(nullptr);
    operatorContainerVC()->setDevice(nullptr);
    topContainerVC()->setDevice(nullptr);
    OrvHud::showSuccess(localizedString(QStringLiteral("设备已断开")), this, 1.5);
    center.post(name, {}, {{QStringLiteral("connect"), false}});
}

void QVMainViewController::readDataProgress(qint64 total, qint64 current)
{
    // The window and the logger belong to the main thread; the report goes there in order.
    QMetaObject::invokeMethod(
        this,
        [this, total, current] {
            QVProgressViewController *hud = readHud();
            hud->setProgress(device(), total, current);
            if (total == current)
                QMetaObject::invokeMethod(hud, [hud] { hud->hideHud(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QString QVMainViewController::GetUUID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString QVMainViewController::formatterTime(const std::optional<QDateTime> &date)
{
    return formatterTime(date, QStringLiteral("yyyyMMddHHmmss"));
}

QString QVMainViewController::formatterTime(const std::optional<QDateTime> &date, const QString &pattern)
{
    return formatDate(date ? *date : QDateTime::currentDateTime(), pattern);
}
