/*
 * Joins the list of stored data sets, its side panel and a device page that covers both when data
 * sets are opened. viewDidLoad builds panel and list and links them; a selection in the list then
 * goes through the select callback to showDetails, and the GoBackHistory notification leads to
 * gobackHistory, which takes the device page away again. List and panel are created on first use,
 * by whichever caller asks first.
 */
#include "pages/history/QVHistoryViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
// The history embeds the device page to show what it opens: the one page that includes
// another (see docs/architecture.md).
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "toolkit/OrvHud.h"

#include <QVBoxLayout>

QVHistoryViewController::QVHistoryViewController(QWidget *parent, DelayScheduler *scheduler)
    : QVOperatorBaseViewController(parent)
    , m_scheduler(scheduler)
{
}

QVHistoryRightViewController *QVHistoryViewController::rightVC()
{
    if (!m_rightVC)
        m_rightVC = new QVHistoryRightViewController(this, m_scheduler);
    return m_rightVC;
}

QVHistoryCenterViewController *QVHistoryViewController::centerVC()
{
    if (!m_centerVC) {
        m_centerVC = new QVHistoryCenterViewController(this, m_scheduler);
        m_centerVC->setTitle(QStringLiteral("历史数据"));
    }
    return m_centerVC;
}

QVDeviceInfoViewController *QVHistoryViewController::deviceInfoVC() const
{
    return m_deviceInfoVC;
}

void QVHistoryViewController::viewDidLoad()
{
    QVOperatorBaseViewController::viewDidLoad();
    // The panel exists before the list, which reads and resets its controls as it loads.
    auto *rightLayout = new QVBoxLayout(rightContainerVC());
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(rightVC());
    centerVC()->setRightVC(rightVC());
    centerContainerVC()->setTabVCArray({centerVC()});
    centerContainerVC()->setTitlesArray({localizedString(QStringLiteral("历史数据"))});
    centerVC()->setDevice(device());

    // The guarded pointer turns the callback into a no-op if it is called after this page is gone.
    QPointer<QVHistoryViewController> self(this);
    centerVC()->setSelectCallback([self](const QList<DevicePtr> &devices, const QString &toast) {
        if (!self)
            return;
        self->centerVC()->enableTableView(false);
        self->showDetails(devices, toast);
    });
    NotificationCenter::sharedInstance().observe(QString(NotificationName::GoBackHistory), this,
                                                 [this](const Notification &) { gobackHistory(); });
}

void QVHistoryViewController::setDevice(DevicePtr device)
{
    QVOperatorBaseViewController::setDevice(std::move(device));
    // Posted last, so that the base class has already been given the new device when the reload is
    // announced.
    NotificationCenter::sharedInstance().post(QString(NotificationName::HistoryReload));
}

void QVHistoryViewController::showDetails(const QList<DevicePtr> &devices, const QString &toast)
{
    if (devices.isEmpty())
        return;
    // A page that is still open is reused and given the new devices.
    if (!m_deviceInfoVC) {
        m_deviceInfoVC = new QVDeviceInfoViewController(this);
        m_deviceInfoVC->setShowHistory(true);
    }
    m_deviceInfoVC->setDevice(devices.first());
    m_deviceInfoVC->setShowHistory(true);
    m_deviceInfoVC->setDeviceList(devices);
    // The page is sized by hand, here and in resizeEvent, to keep covering the whole area.
    m_deviceInfoVC->setGeometry(rect());
    m_deviceInfoVC->show();
    m_deviceInfoVC->raise();
    if (!toast.isEmpty())
        OrvHud::showError(localizedString(toast), m_deviceInfoVC, 2);
}

void QVHistoryViewController::gobackHistory()
{
    // Tests the member instead of calling centerVC(), which would create the list just to enable
    // it.
    if (m_centerVC)
        m_centerVC->enableTableView(true);
    if (m_deviceInfoVC) {
        m_deviceInfoVC->hide();
        m_deviceInfoVC->deleteLater();
        // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared
        // by hand; otherwise a showDetails right after this would reuse a page about to be
        // deleted.
        m_deviceInfoVC = nullptr;
    }
}

void QVHistoryViewController::resizeEvent(QResizeEvent *event)
{
    QVOperatorBaseViewController::resizeEvent(event);
    if (m_deviceInfoVC)
        m_deviceInfoVC->setGeometry(rect());
}
