/*
 * Assembles the compliance page and keeps its centre tabs and right panels in step. Both lists
 * share the index order of ComplianceTabGate::Tab, and one number selects from both. Header clicks
 * pass through headerTabClick(), which checks the account and then the tab before switching the
 * panel. A change of the current user runs the tab check again on whatever is shown, and falls
 * back to my information when it is refused.
 */
#include "pages/compliance/QVCFRViewController.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "frame/rights/RightGate.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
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

QVCFRViewController::~QVCFRViewController()
{
    // The observer was registered with this page as its key in viewDidLoad(), so it is removed
    // under the same key.
    NotificationCenter::sharedInstance().removeObserver(this);
}

QVTabViewController *QVCFRViewController::rightTabVC()
{
    // Created on first use, because buildTabs() adds the panels to it before viewDidLoad() places
    // it in the layout.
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
    auto *auditTrail = new QVCFRLogViewController;
    auto *auditTrailRight = new QVCRFLogRightVC;
    auditTrail->setRightVC(auditTrailRight);
    // The order must match ComplianceTabGate::Tab and m_rightPanels below. Index 4, for example,
    // is the sign meanings page here, its panel there and SignMeanings in the gate; moving one
    // entry alone would check one tab's rights and open another.
    m_centerTabs = {enter,
                    new QVUserInfoViewController,
                    users,
                    rights,
                    meanings,
                    safe,
                    auditTrail};
    m_rightPanels = {new QVEnterRightVC,
                     new QVUserInfoRightVC,
                     usersRight,
                     rightsRight,
                     meaningsRight,
                     safeRight,
                     auditTrailRight};
    for (QVBaseViewController *panel : std::as_const(m_rightPanels))
        rightTabVC()->addChildViewController(panel);
}

void QVCFRViewController::viewDidLoad()
{
    QVOperatorBaseViewController::viewDidLoad();
    // Read once and kept for the life of the page, so the listed tabs and the gate agree on the
    // mode.
    m_modeOn = QVUserManager::shareInstance()->fdaEnable();
    buildTabs();

    QStringList titles;
    for (QVBaseViewController *tab : std::as_const(m_centerTabs)) {
        // With the mode off, only the first tab finds the list empty, so one title is collected to
        // match the single page passed below.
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
    // The guarded pointer makes a click after the page is gone count as refused.
    centerContainerVC()->setHeaderTabClickCallback([page](qint64 index) {
        return page && page->headerTabClick(index);
    });
    addEvent();
    NotificationCenter::sharedInstance().observe(QString(NotificationName::CurrentUserChanged), this,
                                                 [page](const Notification &) {
                                                     if (page)
                                                         page->closeWhatUserMayNotSee();
                                                 });
}

void QVCFRViewController::closeWhatUserMayNotSee()
{
    // The panel index stands for the open tab, since headerTabClick() moves the panel only when it
    // lets a tab open.
    const int shown = rightTabVC()->selectedTabViewItemIndex();
    // If an administrator leaves tab 3 open and an ordinary user logs in, the gate refuses 3 and
    // tab 1 is selected. The gate does not refuse tab 1 while the mode is on, so the fallback
    // cannot be turned down by the same rule. With the mode off everything is refused, hence the
    // test of m_modeOn first.
    if (m_modeOn && ComplianceTabGate::refusal(shown, m_modeOn, RightGate::actingUser()))
        selectTab(ComplianceTabGate::MyInformation);
}

void QVCFRViewController::addEvent()
{
    QPointer<QVCFRViewController> page(this);
    // Needs buildTabs() to have run: value() gives null for an absent panel, and the button would
    // then stay unconnected.
    if (auto *enter = qobject_cast<QVEnterRightVC *>(m_rightPanels.value(ComplianceTabGate::Enable))) {
        enter->configFDAButton()->setClickCallback([page] {
            if (page)
                page->selectTab(ComplianceTabGate::MyInformation);
        });
    }
}

bool QVCFRViewController::headerTabClick(qint64 index)
{
    // The account first, for every tab: a locked or disabled account reads nothing more.
    if (m_modeOn && index >= 0 && index < m_centerTabs.size()) {
        // The title goes into the description of the action handed to the account check; the range
        // test above protects this lookup.
        const QString tab = localizedString(m_centerTabs.at(index)->title());
        if (RightGate::refusedAccount(
                {AuditOperation::SystemEvent, AuditCategory::Administration, localizedFormat(u"打开%@"_s, {tab})}))
            return false;
    }
    const ComplianceTabGate::Refusal refused =
        ComplianceTabGate::refusal(int(index), m_modeOn, RightGate::actingUser());
    if (refused.modeOff) {
        OrvHud::showMessage(localizedFormat(u"请先启用FDA模块"_s, {}), this, 1.5);
        return false;
    }
    // An ordinary user without the audit-trail right who clicks index 6 ends here: the warning
    // names them, and returning false leaves the previous tab and panel in place.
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
