/*
 * Shows one compliance user's rights as two lists, not held and held, and grants or revokes them
 * singly or all together. Selecting a user in the table refreshes that record, updates the shared
 * right panel and rebuilds both lists from the user's authority value. A click first passes the
 * action gate, then calls UserRightsChanges with the username; applyChange puts the returned
 * record into the table and rebuilds the lists. The rows of the lists mirror m_auth1 and m_auth2,
 * so list and member have to change together.
 */
#include "pages/compliance/tabs/QVCFRLimitViewController.h"

#include "foundation/AccountType.h"
#include "foundation/AuditCodes.h"
#include "foundation/NotificationCenter.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/UserAdministrationActions.h"
#include "toolkit/FormFields.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/TitleText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRightsTabReloadDelayMs = 500;
constexpr int kRightsListRowHeight = 21;
constexpr int kRightsListMinimumWidth = 150;
// Room for five rows and 12 pixels over: 5 * 21 + 12 = 117. A longer list scrolls.
constexpr int kRightsListHeight = 5 * kRightsListRowHeight + 12;
constexpr int kRightsButtonHeight = 30;
constexpr int kRightsSpacing = 8;
constexpr int kRightsSideGap = 24;
constexpr int kRightsMargin = 20;
// An item's text stands this far in from the list's edges, together.
constexpr int kRightsItemMargins = 12;
constexpr int kRightsButtonWidth = 80;
// Free on either side of a button's title, clear of its rounded corners.
constexpr int kRightsButtonTitleMargin = 14;

QListWidget *makeRightsList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumWidth(kRightsListMinimumWidth);
    list->setFixedHeight(kRightsListHeight);
    list->setFrameShape(QFrame::StyledPanel);
    // With the viewport unfilled and a transparent Base, the page's background shows through the
    // list.
    list->viewport()->setAutoFillBackground(false);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(palette);
    return list;
}

// Adds the rights in the order given, so row n of the list is entry n of `rights`. The click
// handlers rely on this when they index m_auth1 and m_auth2 by row.
void fillRightsList(QListWidget *list, const QList<UserRightsChanges::RightDescriptor> &rights)
{
    list->clear();
    for (const UserRightsChanges::RightDescriptor &right : rights) {
        auto *item = new QListWidgetItem(right.name, list);
        item->setSizeHint(QSize(0, kRightsListRowHeight));
    }
    // Neither a selected nor a current row remains, which agrees with rebuildRights turning off
    // the two buttons that need a selected right.
    list->clearSelection();
    list->setCurrentRow(-1);
}

// One side of the rights: its caption, its list and the list's two buttons (the one for the
// selected right, then all), `width` wide; the buttons side by side where that width has room
// for their titles, else one under the other.
QWidget *rightsSide(const QString &title, QListWidget *list, QVCustomButton *one, QVCustomButton *all, int width,
                    QWidget *parent)
{
    auto *side = new QWidget(parent);
    side->setFixedWidth(width);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRightsSpacing);
    column->addWidget(new QLabel(title, side));
    column->addWidget(list);
    // Starts with the gap between the buttons and then adds both widths. Two buttons of 80 need 8
    // + 80 + 80 = 168, so a side of 170 puts them in a row and one of 150 stacks them.
    int buttons = kRightsSpacing;
    for (QVCustomButton *button : {one, all}) {
        button->setTitleColor(Qt::black);
        button->setTitleFont(OMBFontManeger::sharedInstance().fontPingfangMedium13());
        // A title 60 wide gives a button of 60 + 2 * 14 = 88; one 40 wide gives 68 and so gets the
        // minimum of 80. viewDidLoad measures titles with the same font and margin to find the
        // side's width, so the two have to be kept in step.
        const double titleWidth =
            TitleText::measure(TitleText::displayTitle(button->text()), button->titleFont()).width();
        button->setFixedSize(std::max(kRightsButtonWidth, int(std::ceil(titleWidth)) + 2 * kRightsButtonTitleMargin),
                             kRightsButtonHeight);
        buttons += button->width();
    }
    // The casts give both branches one type, as neither layout pointer converts to the other.
    QBoxLayout *row = buttons <= width ? static_cast<QBoxLayout *>(new QHBoxLayout)
                                       : static_cast<QBoxLayout *>(new QVBoxLayout);
    row->setSpacing(kRightsSpacing);
    row->addWidget(one, 0, Qt::AlignLeft);
    row->addWidget(all, 0, Qt::AlignLeft);
    row->addStretch(1);
    column->addLayout(row);
    return side;
}

void setRightsButton(QVCustomButton *button, bool available)
{
    button->setCustomState(available ? QVCustomButton::kSecondary : QVCustomButton::kInactive);
}

} // namespace

QVCFRLimitViewController::QVCFRLimitViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"权限"_s);
    // The widgets exist from construction on, so the accessors and userList() can be used before
    // the view loads. Layout and signal connections follow in viewDidLoad.
    m_tableView = new ComplianceUserTable(this);
    m_permissionTableView = makeRightsList(this);
    m_hadPermissionTableView = makeRightsList(this);
    m_hadOneButton = new QVCustomButton(u"添加权限"_s, this);
    m_hadAllButton = new QVCustomButton(u"添加全部"_s, this);
    m_delOneButton = new QVCustomButton(u"移除权限"_s, this);
    m_delAllButton = new QVCustomButton(u"移除全部"_s, this);
}

QVCFRLimitViewController::~QVCFRLimitViewController()
{
    // Ends the "user_added" subscription that viewDidLoad registers under this same pointer.
    NotificationCenter::sharedInstance().removeObserver(this);
}

// Rearranges the rights when the scrolled content changes size, then passes the event on, so the
// resize still takes its normal course.
bool QVCFRLimitViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rightsContent && event->type() == QEvent::Resize)
        arrangeRights();
    return QVBaseViewController::eventFilter(watched, event);
}

// Moves only the held side: the missing side stays in cell (0, 0), and the held one goes to row 0,
// column 1 or to row 1, column 0.
void QVCFRLimitViewController::arrangeRights()
{
    if (!m_rightsGrid)
        return;
    // With sides of 200, both together need 2 * 200 + 24 = 424. The margins take another 40, so
    // the content has to be at least 464 wide for them to stand side by side.
    const int room = m_rightsContent->width() - 2 * kRightsMargin;
    const bool sideBySide = 2 * m_sideWidth + kRightsSideGap <= room;
    // A resize that leaves the arrangement as it is stops here. The indexOf test lets the first
    // call through, when the held side is not in the grid yet and the flag alone could not tell.
    if (sideBySide == m_sideBySide && m_rightsGrid->indexOf(m_heldSide) >= 0)
        return;
    m_sideBySide = sideBySide;
    m_rightsGrid->removeWidget(m_heldSide);
    m_rightsGrid->addWidget(m_heldSide, sideBySide ? 0 : 1, sideBySide ? 1 : 0, Qt::AlignLeft | Qt::AlignTop);
    m_heldSide->show();
}

QVTableView *QVCFRLimitViewController::tableView() const
{
    return m_tableView;
}

const QList<SystemUser> &QVCFRLimitViewController::userList() const
{
    return m_tableView->users();
}

void QVCFRLimitViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Each list with its two buttons under it: grant from the rights not held, revoke from
    // the rights held. Both sides as wide as the longest right, caption or buttons need in
    // the interface language.
    const QFontMetricsF metrics(m_permissionTableView->font());
    // What a row needs besides its text: the frame on both sides, a vertical scroll bar and the
    // item margins. Counting the scroll bar keeps the longest name readable when the list has to
    // scroll.
    const int chrome = 2 * m_permissionTableView->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_permissionTableView)
                       + kRightsItemMargins;
    double widest = 0;
    // Measured over the whole authList() rather than one user's rights, because a right changes
    // lists when granted or revoked and the width is not computed again.
    for (const UserRightsChanges::RightDescriptor &right : UserRightsChanges::authList())
        widest = std::max(widest, metrics.horizontalAdvance(right.name) + chrome);
    for (const QString &title : {u"未拥有的权限"_s, u"已拥有的权限"_s})
        widest = std::max(widest, QFontMetricsF(font()).horizontalAdvance(localizedString(title)));
    // Each button counts alone here, so it fits the side even when rightsSide has to stack the
    // pair.
    for (QVCustomButton *button : {m_hadOneButton, m_hadAllButton, m_delOneButton, m_delAllButton})
        widest = std::max(widest, TitleText::measure(TitleText::displayTitle(button->text()),
                                                     OMBFontManeger::sharedInstance().fontPingfangMedium13())
                                          .width()
                                      + 2 * kRightsButtonTitleMargin);
    // Rounded up so that no fraction of a pixel is cut off: 173.2 becomes 174.
    m_sideWidth = std::max(kRightsListMinimumWidth, int(std::ceil(widest)));
    m_missingSide = rightsSide(u"未拥有的权限"_s, m_permissionTableView, m_hadOneButton, m_hadAllButton, m_sideWidth, this);
    m_heldSide = rightsSide(u"已拥有的权限"_s, m_hadPermissionTableView, m_delOneButton, m_delAllButton, m_sideWidth, this);
    // No user is selected yet, so there is nothing to grant or revoke.
    for (QVCustomButton *button : {m_hadOneButton, m_hadAllButton, m_delOneButton, m_delAllButton})
        setRightsButton(button, false);
    m_rightsGrid = new QGridLayout;
    m_rightsGrid->setHorizontalSpacing(kRightsSideGap);
    m_rightsGrid->setVerticalSpacing(kRightsSideGap);
    // The empty third column takes the spare width, which keeps both sides together at the left.
    m_rightsGrid->setColumnStretch(2, 1);
    // On a low screen the tab scrolls rather than squeezing the users out of sight or the
    // lists into their buttons.
    m_rightsContent = FormFields::makeVerticalScroll(this);
    m_rightsContent->installEventFilter(this);
    auto *column = new QVBoxLayout(m_rightsContent);
    column->setContentsMargins(kRightsMargin, kRightsMargin, kRightsMargin, kRightsMargin);
    column->setSpacing(16);
    column->addWidget(m_tableView, 1);
    column->addLayout(m_rightsGrid);
    // The held side is not in the grid at this point, so the arrangeRights() call below places it
    // whatever this flag says.
    m_sideBySide = false;
    m_rightsGrid->addWidget(m_missingSide, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    arrangeRights();

    // Has to exist before the selection signal is connected, since userSelectionChanged uses
    // m_actions without a null check, and before the first reload, which goes through it. It
    // receives m_rightVC as it is now, so setRightVC has to come earlier.
    m_actions = new UserAdministrationActions(m_tableView, m_rightVC, ComplianceTabGate::Rights, this);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVCFRLimitViewController::userSelectionChanged);
    connect(m_permissionTableView, &QListWidget::itemSelectionChanged, this,
            &QVCFRLimitViewController::rightsSelectionChanged);
    connect(m_hadPermissionTableView, &QListWidget::itemSelectionChanged, this,
            &QVCFRLimitViewController::rightsSelectionChanged);
    // The notification and button callbacks hold this guarded pointer, so one that runs after the
    // page is gone does nothing.
    QPointer<QVCFRLimitViewController> page(this);
    NotificationCenter::sharedInstance().observe(u"user_added"_s, this, [page](const Notification &) {
        if (page)
            page->loadUser();
    });
    reloadUsersNow();
    m_actions->wirePanel();
    const auto wire = [page](QVCustomButton *button, void (QVCFRLimitViewController::*handler)()) {
        button->setClickCallback([page, handler] {
            if (page)
                (page.data()->*handler)();
        });
    };
    wire(m_hadOneButton, &QVCFRLimitViewController::hadOneClick);
    wire(m_hadAllButton, &QVCFRLimitViewController::hadAllClick);
    wire(m_delOneButton, &QVCFRLimitViewController::delOneClick);
    wire(m_delAllButton, &QVCFRLimitViewController::delAllClick);
}

void QVCFRLimitViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    // The accounts as stored now, as on the users tab.
    if (m_actions) {
        // The rebuild comes after the refresh, so the lists show the selected user's refreshed
        // rights.
        m_actions->refreshUsers();
        rebuildRights(m_tableView->selectedUser());
    }
    m_tableView->applyColumnWidths();
    m_tableView->viewport()->update();
}

// Each call starts its own timer; two calls in a row reload twice. With the page as context, a
// pending reload is dropped when the page is destroyed.
void QVCFRLimitViewController::loadUser()
{
    QTimer::singleShot(kRightsTabReloadDelayMs, this, [this] { reloadUsersNow(); });
}

// Reloads through m_actions once viewDidLoad has made it, and straight through the table before
// that. Passing no user empties both lists and turns off their four buttons.
void QVCFRLimitViewController::reloadUsersNow()
{
    if (m_actions)
        m_actions->reloadUsers();
    else
        m_tableView->reloadUsers();
    rebuildRights(std::nullopt);
}

// Fetches the selected user once and gives the same record to the right panel and to the lists, so
// the two cannot disagree.
void QVCFRLimitViewController::userSelectionChanged()
{
    const std::optional<SystemUser> user = m_tableView->refreshSelectedUser();
    m_actions->updateButtonStatusWithUser(user);
    rebuildRights(user);
}

// Serves both lists and sets only the buttons for a single right. For any account but an ordinary
// user it returns early, leaving them off as rebuildRights set them.
void QVCFRLimitViewController::rightsSelectionChanged()
{
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    if (!user || AccountType::kindOf(*user) != AccountType::Kind::OrdinaryUser)
        return;
    setRightsButton(m_hadOneButton, !m_permissionTableView->selectedItems().isEmpty());
    setRightsButton(m_delOneButton, !m_hadPermissionTableView->selectedItems().isEmpty());
}

// Redraws everything that depends on the selected user. Without a user both lists end up empty; an
// administrator's rights are still listed, but with the buttons off.
void QVCFRLimitViewController::rebuildRights(const std::optional<SystemUser> &user)
{
    m_auth1.clear();
    m_auth2.clear();
    if (user) {
        // An account with no stored authority is split as 0.
        const UserRightsChanges::SplitRights rights = UserRightsChanges::split(user->authority.value_or(0));
        m_auth1 = rights.missing;
        m_auth2 = rights.held;
    }
    // Without an ordinary user nothing here can change: no button offers to (an account whose
    // type cannot be read holds no right until its type is set).
    const bool ordinary = user && AccountType::kindOf(*user) == AccountType::Kind::OrdinaryUser;
    // All four go off first. Only the "all" buttons can come back on here, each when its list has
    // something to move; the other two wait for a selection in rightsSelectionChanged.
    for (QVCustomButton *button : {m_hadOneButton, m_hadAllButton, m_delOneButton, m_delAllButton})
        setRightsButton(button, false);
    setRightsButton(m_hadAllButton, ordinary && !m_auth1.isEmpty());
    setRightsButton(m_delAllButton, ordinary && !m_auth2.isEmpty());
    // Clearing and filling would otherwise emit itemSelectionChanged and run
    // rightsSelectionChanged in the middle of the rebuild. The blockers lift when the function
    // returns.
    const QSignalBlocker quietMissing(m_permissionTableView);
    const QSignalBlocker quietHeld(m_hadPermissionTableView);
    fillRightsList(m_permissionTableView, m_auth1);
    fillRightsList(m_hadPermissionTableView, m_auth2);
}

// Common end of the four click handlers. On failure it shows the error and redraws from the
// table's own record, which this change has not touched; on success the returned record replaces
// the table's before the lists are rebuilt.
void QVCFRLimitViewController::applyChange(const StoreFetch<SystemUser> &changed)
{
    if (!changed) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存用户:%@"_s, {changed.error}),
                                                 {});
        rebuildRights(m_tableView->selectedUser());
        return;
    }
    m_tableView->replaceUser(changed.value);
    rebuildRights(changed.value);
}

void QVCFRLimitViewController::hadOneClick()
{
    // The gate comes first: when it refuses, neither the selection is read nor anything stored.
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights,
                                      {AuditOperation::ChangeRights, AuditCategory::Administration}))
        return;
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    const int row = m_permissionTableView->currentRow();
    // A list can have a current row with nothing selected, so both are checked. The range test
    // protects m_auth1.at(): with three rights missing, rows 0 to 2 pass.
    if (!user || m_permissionTableView->selectedItems().isEmpty() || row < 0 || row >= m_auth1.size())
        return;
    applyChange(UserRightsChanges::grantRight(user->username, m_auth1.at(row).id));
}

void QVCFRLimitViewController::hadAllClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights,
                                      {AuditOperation::ChangeRights, AuditCategory::Administration}))
        return;
    // Needs only a selected user; the selection in the rights list plays no part.
    if (const std::optional<SystemUser> user = m_tableView->selectedUser())
        applyChange(UserRightsChanges::grantAll(user->username));
}

void QVCFRLimitViewController::delOneClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights,
                                      {AuditOperation::ChangeRights, AuditCategory::Administration}))
        return;
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    const int row = m_hadPermissionTableView->currentRow();
    // The same checks as in hadOneClick, here against the held list and m_auth2.
    if (!user || m_hadPermissionTableView->selectedItems().isEmpty() || row < 0 || row >= m_auth2.size())
        return;
    applyChange(UserRightsChanges::revokeRight(user->username, m_auth2.at(row).id));
}

void QVCFRLimitViewController::delAllClick()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::Rights,
                                      {AuditOperation::ChangeRights, AuditCategory::Administration}))
        return;
    if (const std::optional<SystemUser> user = m_tableView->selectedUser())
        applyChange(UserRightsChanges::revokeAll(user->username));
}
