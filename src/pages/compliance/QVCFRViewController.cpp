#include "pages/compliance/QVCFRViewController.h"

#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/tabs/ComplianceTabPlaceholder.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/tabs/QVCFREnterViewController.h"
#include "pages/compliance/tabs/QVCFRLimitViewController.h"
#include "pages/compliance/tabs/QVCFRSafeViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/QVUserInfoViewController.h"
#include "toolkit/OrvHud.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTabViewController.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVCFRViewController::QVCFRViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
}

QVTabViewController *QVCFRViewController::rightTabVC()
{
    if (!m_rightTabVC)
        m_rightTabVC = new QVTabViewController(rightContainerVC());
    return m_rightTabVC;
}

void QVCFRViewController::buildTabs()
{
    auto *enter = new QVCFREnterViewController;
    auto *safe = new QVCFRSafeViewController;
    auto *safeRight = new QVSafeRightVC;
    safe->setRightVC(safeRight);
    auto *users = new QVCFRUserViewController;
    auto *usersRight = new QVUserAndLimitRightVC;
    users->setRightVC(usersRight);
    auto *rights = new QVCFRLimitViewController;
    auto *rightsRight = new QVUserAndLimitRightVC;
    rights->setRightVC(rightsRight);
    auto *meanings = new QVCFRAttachViewController;
    auto *meaningsRight = new QVAttachRightVC;
    meanings->setRightVC(meaningsRight);
    m_centerTabs = {enter,
                    new QVUserInfoViewController,
                    users,
                    rights,
                    meanings,
                    safe,
                    new ComplianceTabPlaceholder(u"审计追踪"_s)};
    m_rightPanels = {new QVEnterRightVC,
                     new QVUserInfoRightVC,
                     usersRight,
                     rightsRight,
                     meaningsRight,
                     safeRight,
                     new ComplianceTabPlaceholder(QString())};
    for (QVBaseViewController *panel : std::as_const(m_rightPanels))
        rightTabVC()->addChildViewController(panel);
}

void QVCFRViewController::viewDidLoad()
{
    QVOperatorBaseViewController::viewDidLoad();
    m_modeOn = QVUserManager::shareInstance()->fdaEnable();
    buildTabs();

    QStringList titles;
    for (QVBaseViewController *tab : std::as_const(m_centerTabs)) {
        if (m_modeOn || titles.isEmpty())
            titles.append(tab->title());
    }
    // With the mode off the other tabs are not listed at all.
    centerContainerVC()->setTabVCArray(m_modeOn ? m_centerTabs : m_centerTabs.mid(0, 1));
    centerContainerVC()->setTitlesArray(titles);

    auto *pin = new QVBoxLayout(rightContainerVC());
    pin->setContentsMargins(0, 0, 0, 0);
    pin->addWidget(rightTabVC());
    rightTabVC()->setSelectedTabViewItemIndex(0);

    QPointer<QVCFRViewController> page(this);
    centerContainerVC()->setHeaderTabClickCallback([page](qint64 index) {
        return page && page->headerTabClick(index);
    });
    addEvent();
}

void QVCFRViewController::addEvent()
{
    QPointer<QVCFRViewController> page(this);
    if (auto *enter = qobject_cast<QVEnterRightVC *>(m_rightPanels.value(ComplianceTabGate::Enable))) {
        enter->configFDAButton()->setClickCallback([page] {
            if (page)
                page->selectTab(ComplianceTabGate::MyInformation);
        });
    }
}

bool QVCFRViewController::headerTabClick(qint64 index)
{
    const ComplianceTabGate::Refusal refused =
        ComplianceTabGate::refusal(int(index), m_modeOn, Constants::getInstance()->currentUser());
    if (refused.modeOff) {
        OrvHud::showMessage(localizedFormat(u"请先启用FDA模块"_s, {}), this, 1.5);
        return false;
    }
    if (refused) {
        const std::optional<SystemUser> user = Constants::getInstance()->currentUser();
        QVAlertWndController::showWarningWithTitle(
            u"提示"_s, localizedFormat(refused.message, {user ? user->username : QString()}), {});
        return false;
    }
    rightTabVC()->setSelectedTabViewItemIndex(int(index));
    return true;
}

void QVCFRViewController::selectTab(qint64 index)
{
    centerContainerVC()->pzTabView()->selectAtIndex(quint64(index), true);
}
