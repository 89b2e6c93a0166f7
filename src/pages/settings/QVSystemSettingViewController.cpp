/*
 * Puts the settings tabs into a three-column page and runs their common save. The constructor
 * builds the columns and the stack of tabs; viewDidLoad then fills the tab strip, selects the
 * first tab and places the save button. Clicks on the strip come back through selectTab, which
 * sets stack and strip to the same index. The save button leads to saveSystemConfig, which checks
 * the user's right, lets the tabs store in list order, and then either asks for a restart, when
 * the general tab had changed, or posts a notification of the change.
 */
#include "pages/settings/QVSystemSettingViewController.h"

#include "foundation/AuditCodes.h"
#include "pages/settings/QVSystemSettingBaseViewController.h"
#include "pages/settings/QVSystemSettingCloundViewController.h"
#include "pages/settings/QVSystemSettingEmailViewController.h"
#include "pages/settings/QVSystemSettingProtocol.h"
#include "pages/settings/QVSystemSettingRightViewController.h"
#include "pages/settings/SettingsTabStrip.h"
#include "frame/rights/RightGate.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Audit operation "preferences changed", category administration.
constexpr int kSettingsMargin = 14;
constexpr int kSideColumnWidth = 246;

// The tabs are created without a parent; the stack takes ownership when buildColumns adds them.
// This order is both the order on screen and the order of saving.
QList<QVBaseViewController *> standardTabs()
{
    return {new QVSystemSettingBaseViewController, new QVSystemSettingCloundViewController,
            new QVSystemSettingEmailViewController};
}

PZView *column(QWidget *parent)
{
    auto *view = new PZView(parent);
    view->setBackgroundColor(PZColorManager::sharedManager().containerBackgroundColor());
    view->setCornerRadius(8);
    return view;
}

} // namespace

QVSystemSettingViewController::QVSystemSettingViewController(QWidget *parent)
    : QVSystemSettingViewController(standardTabs(), parent)
{
}

// m_tabs is filled before buildColumns runs, which loops over it. Entries must not be null, since
// tabTitles calls title() on each without a check.
QVSystemSettingViewController::QVSystemSettingViewController(const QList<QVBaseViewController *> &tabs,
                                                             QWidget *parent)
    : QVOperatorBaseViewController(parent)
    , m_tabs(tabs)
{
    buildColumns();
}

void QVSystemSettingViewController::buildColumns()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PZColorManager::sharedManager().mainBackgroundColor());
    setPalette(palette);

    m_leftColumn = column(this);
    m_leftColumn->setFixedWidth(kSideColumnWidth);
    m_centerColumn = column(this);
    m_rightColumn = column(this);
    m_rightColumn->setFixedWidth(kSideColumnWidth);

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(kSettingsMargin, kSettingsMargin, kSettingsMargin, kSettingsMargin);
    columns->setSpacing(kSettingsMargin);
    columns->addWidget(m_leftColumn);
    columns->addWidget(m_centerColumn, 1);
    columns->addWidget(m_rightColumn);

    m_tabStrip = new SettingsTabStrip(m_centerColumn);
    m_tabView = new QStackedWidget(m_centerColumn);
    for (QVBaseViewController *tab : std::as_const(m_tabs))
        m_tabView->addWidget(tab);
    auto *center = new QVBoxLayout(m_centerColumn);
    center->setContentsMargins(35, 25, 35, 25);
    center->setSpacing(0);
    center->addWidget(m_tabStrip);
    center->addWidget(m_tabView, 1);
    m_tabStrip->setClickCallback([this](int index) { selectTab(index); });
}

QStringList QVSystemSettingViewController::tabTitles() const
{
    QStringList titles;
    for (const QVBaseViewController *tab : m_tabs) {
        if (!tab->title().isNull())
            titles.append(tab->title());
    }
    return titles;
}

int QVSystemSettingViewController::currentTabIndex() const
{
    // Gives -1 when the page was built with an empty tab list.
    return m_tabView->currentIndex();
}

void QVSystemSettingViewController::selectTab(int index)
{
    // With an empty tab list even the selectTab(0) of viewDidLoad ends here.
    if (index < 0 || index >= m_tabs.size())
        return;
    m_tabView->setCurrentIndex(index);
    // A call from code, such as the one on loading, has no click behind it, so the strip is told
    // the index here.
    m_tabStrip->selectAtIndex(index);
}

QVSystemSettingRightViewController *QVSystemSettingViewController::rightVC()
{
    // Created on first use as a child of the right column, so buildColumns must have run; later
    // calls return the same object.
    if (!m_rightVC)
        m_rightVC = new QVSystemSettingRightViewController(m_rightColumn);
    return m_rightVC;
}

void QVSystemSettingViewController::addBusinessVC()
{
    // Run this once only: a widget holds a single layout, and Qt refuses a second one with a
    // warning.
    auto *pin = new QVBoxLayout(m_leftColumn);
    pin->setContentsMargins(0, 0, 0, 0);
    pin->addWidget(leftVC());
}

void QVSystemSettingViewController::viewDidLoad()
{
    QVOperatorBaseViewController::viewDidLoad();
    setAutoFillBackground(true);
    // The titles go in before selectTab, so that the strip has its entries when the first is
    // marked.
    m_tabStrip->setTitles(tabTitles());
    selectTab(0);

    auto *right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(rightVC());
    rightVC()->show();
    rightVC()->saveButton()->setCustomState(QVCustomButton::kPrimary);
    addEvent();
}

void QVSystemSettingViewController::addEvent()
{
    // The QPointer turns null when the page is destroyed, so a callback that outlives the page
    // does nothing.
    QPointer<QVSystemSettingViewController> page(this);
    rightVC()->saveButton()->setClickCallback([page] {
        if (page)
            page->saveSystemConfig();
    });
}

void QVSystemSettingViewController::saveSystemConfig()
{
    // The page may still be up for whoever logged in at an idle re-login.
    if (!RightGate::allows(UserRights::AuthorityModifyPreferences,
                           {AuditOperation::ChangeSystemOptions, AuditCategory::Administration}))
        return;
    // Only the general tab can set this, because its formats are what need a restart; a changed
    // cloud setting alone leaves it false.
    bool changed = false;
    for (QVBaseViewController *tab : std::as_const(m_tabs)) {
        // Read before the general tab stores its choices.
        if (auto *general = qobject_cast<QVSystemSettingBaseViewController *>(tab))
            changed = general->isChanged();
        // The protocol is a plain C++ class without Qt's meta-object data, hence dynamic_cast; a
        // tab that does not implement it is passed over.
        if (auto *saving = dynamic_cast<QVSystemSettingProtocol *>(tab)) {
            if (!saving->saveConfig())
                return; // that tab has told the user why; later tabs keep their values
        }
    }

    // Reached only when no tab has refused, so the log entry stands for a completed save.
    const QString detail = localizedString(QStringLiteral("修改了偏好设置"));
    if (changed) {
        // Logged ahead of the alert, because a confirmed restart may end this run before a later
        // line is reached.
        Constants::addLog(AuditOperation::ChangeSystemOptions, AuditCategory::Administration, detail);
        // The callback captures this local by reference and only sets it, which relies on the
        // alert call returning after the alert has closed.
        bool confirmed = false;
        QVAlertWndController::showInfoWithTitle(localizedString(QStringLiteral("提示")),
                                                localizedString(QStringLiteral("保存成功,应用重启后生效")),
                                                [&confirmed] { confirmed = true; });
        // Restart only once the alert has gone, so nothing of this run waits on it.
        if (confirmed && !QVUserManager::shareInstance()->restartOurselves()) {
            // The choices are already stored at this point, so opening the application by hand is
            // enough to apply them.
            QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("提示")),
                                                     localizedString(QStringLiteral("应用无法自动重启,请手动重新打开")),
                                                     {});
        }
        // Whether or not the restart was confirmed, this path ends without posting the
        // notification below.
        return;
    }
    QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("保存成功")));
    Constants::addLog(AuditOperation::ChangeSystemOptions, AuditCategory::Administration, detail);
    // Posted after the tabs have stored, so a receiver that reads the settings finds the new
    // values.
    NotificationCenter::sharedInstance().post(QString(NotificationName::SystemSettingChange));
}
