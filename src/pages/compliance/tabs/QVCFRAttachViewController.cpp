/*
 * Joins the user table, the list of meanings and the right panel's buttons into one page.
 * Selecting a user reads the ids assigned to that user and sets the check boxes; a click on a box
 * is saved and then read back from the store. Rows of the list and entries of m_labelList match by
 * index, so both are rebuilt together. Signals of the list are blocked while code changes it, as
 * they would otherwise count as clicks.
 */
#include "pages/compliance/tabs/QVCFRAttachViewController.h"

#include "foundation/AuditCodes.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/windows/QVSignLabelWndController.h"
#include "toolkit/FormFields.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMeaningsTabReloadDelayMs = 500;
constexpr int kAttachMeaningRowHeight = 28;
// Six rows and a margin: 6 * 28 + 8 = 176.
constexpr int kMeaningListHeight = 6 * kAttachMeaningRowHeight + 8;

void showMeaningsFailure(const QString &format, const QString &error)
{
    QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(format, {error}), {});
}

} // namespace

QVCFRAttachViewController::QVCFRAttachViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"签注"_s);
    m_tableView = new ComplianceUserTable(this);
    m_signTableView = new QListWidget(this);
    m_signTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_signTableView->setMinimumHeight(kMeaningListHeight);
    m_signTableView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_signTableView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_signTableView->setPalette(palette);
}

QVCFRAttachViewController::~QVCFRAttachViewController()
{
    // The page registered itself as an observer when its view loaded, and the notification center
    // outlives it.
    NotificationCenter::sharedInstance().removeObserver(this);
}

QVTableView *QVCFRAttachViewController::tableView() const
{
    return m_tableView;
}

const QList<SystemUser> &QVCFRAttachViewController::userList() const
{
    return m_tableView->users();
}

void QVCFRAttachViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // On a low screen the tab scrolls rather than squeezing the users or the meanings out of
    // sight.
    auto *column = new QVBoxLayout(FormFields::makeVerticalScroll(this));
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(m_tableView, 3);
    auto *caption = new QLabel(u"所选用户可用的签注"_s, this);
    caption->setWordWrap(true); // a long translation goes on to a second line
    column->addWidget(caption);
    column->addWidget(m_signTableView, 2);

    // Connected once: reading the users again refills the same model, so its selection model
    // stays.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVCFRAttachViewController::loadUserLabel);
    connect(m_signTableView, &QListWidget::itemSelectionChanged, this, &QVCFRAttachViewController::updateMeaningButtons);
    // This signal comes for any change of an item, not only for a click on its box, hence the
    // blockers in loadLabel() and showChecks().
    connect(m_signTableView, &QListWidget::itemChanged, this, &QVCFRAttachViewController::meaningItemChanged);
    QPointer<QVCFRAttachViewController> page(this);
    NotificationCenter::sharedInstance().observe(u"user_added"_s, this, [page](const Notification &) {
        if (page)
            page->loadUser();
    });
    if (const StoreResult read = m_tableView->reloadUsers(); !read)
        showMeaningsFailure(u"无法读取用户:%@"_s, read.error);
    loadLabel();
    // Without a panel the page still works, only without buttons to add, edit or delete. The
    // callbacks hold a guarded pointer because the buttons belong to the panel and may outlive the
    // page.
    if (m_rightVC) {
        m_rightVC->addBtn()->setClickCallback([page] {
            if (page)
                page->addSignLabel();
        });
        m_rightVC->editBtn()->setClickCallback([page] {
            if (page)
                page->editSignLabel();
        });
        m_rightVC->delBtn()->setClickCallback([page] {
            if (page)
                page->delSignLabel();
        });
    }
}

void QVCFRAttachViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    m_tableView->applyColumnWidths();
    m_tableView->viewport()->update();
}

void QVCFRAttachViewController::loadUser()
{
    // With the page as its context, the timer does nothing once the page is destroyed. Each call
    // starts its own timer, so two quick notifications read the users twice.
    QTimer::singleShot(kMeaningsTabReloadDelayMs, this, [this] {
        if (const StoreResult read = m_tableView->reloadUsers(); !read)
            showMeaningsFailure(u"无法读取用户:%@"_s, read.error);
    });
}

void QVCFRAttachViewController::loadLabel()
{
    const StoreFetch<QList<SignLabel>> meanings = SignMeanings::all();
    // A failed read leaves the list empty as well, so that no row stands for a meaning that could
    // not be read.
    m_labelList = meanings ? meanings.value : QList<SignLabel>{};
    {
        // Setting flags and size hints on an item already in the list sends itemChanged, which
        // would reach checkClick() as if the user had unchecked the box.
        const QSignalBlocker quiet(m_signTableView);
        m_signTableView->clear();
        QStringList labels;
        for (const SignLabel &meaning : std::as_const(m_labelList))
            labels.append(meaning.label);
        // The shown texts may differ from the stored labels, so a row leads back to its meaning by
        // index, not by text.
        const QStringList shown = PlainText::shownNamesApart(labels);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            auto *item = new QListWidgetItem(shown.at(i), m_signTableView);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setSizeHint(QSize(0, kAttachMeaningRowHeight));
        }
    }
    showChecks();
    // Called by hand, since the blocker also held back the selection change that clearing the list
    // causes.
    updateMeaningButtons();
    if (!meanings)
        showMeaningsFailure(u"无法读取签注:%@"_s, meanings.error);
}

void QVCFRAttachViewController::loadUserLabel()
{
    // With no user selected the set stays empty and every box is shown unchecked.
    m_userLabel.clear();
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    if (user) {
        const StoreFetch<QSet<QString>> assigned = SignMeanings::assignedIds(user->username);
        if (!assigned)
            showMeaningsFailure(u"无法读取签注:%@"_s, assigned.error);
        m_userLabel = assigned.value;
    }
    showChecks();
}

void QVCFRAttachViewController::showChecks()
{
    // Unblocked, each box set here would come back through checkClick() and be saved as the user's
    // change.
    const QSignalBlocker quiet(m_signTableView);
    for (int row = 0; row < m_signTableView->count() && row < m_labelList.size(); ++row) {
        // Compared by id, so two meanings with similar texts are not mixed up.
        const bool on = m_userLabel.contains(m_labelList.at(row).labelid);
        m_signTableView->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void QVCFRAttachViewController::updateMeaningButtons()
{
    if (!m_rightVC)
        return;
    const quint64 state = selectedMeaning() ? QVCustomButton::kSecondary : QVCustomButton::kInactive;
    m_rightVC->editBtn()->setCustomState(state);
    m_rightVC->delBtn()->setCustomState(state);
}

std::optional<SignLabel> QVCFRAttachViewController::selectedMeaning() const
{
    const QList<QListWidgetItem *> selected = m_signTableView->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = m_signTableView->row(selected.constFirst());
    if (row < 0 || row >= m_labelList.size())
        return std::nullopt;
    // Returned as a copy, which stays valid when loadLabel() rebuilds the list.
    return m_labelList.at(row);
}

void QVCFRAttachViewController::meaningItemChanged(QListWidgetItem *item)
{
    checkClick(m_signTableView->row(item), item->checkState() == Qt::Checked);
}

void QVCFRAttachViewController::checkClick(int row, bool on)
{
    // The box has already changed on screen by now. The gate is asked last, so a click with no
    // user selected or with a row outside the list is undone without asking it.
    const std::optional<SystemUser> user = m_tableView->selectedUser();
    if (user && row >= 0 && row < m_labelList.size()
        && ComplianceActionGate::allows(ComplianceTabGate::SignMeanings,
                                        {AuditOperation::ChangeUserMeaning, AuditCategory::Administration})) {
        const StoreResult saved = SignMeanings::setAssigned(user->username, m_labelList.at(row), on);
        if (!saved)
            showMeaningsFailure(u"无法保存签注:%@"_s, saved.error);
    }
    // The boxes show what is stored: with no user selected, or after a refused change, the
    // click is undone.
    loadUserLabel();
}

void QVCFRAttachViewController::addSignLabel()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::SignMeanings,
                                      {AuditOperation::AddMeaning, AuditCategory::Administration}))
        return;
    // The page may be destroyed while the dialog is open, so the callback checks for it before
    // reloading. The dialog itself is a local and ends with this method.
    QPointer<QVCFRAttachViewController> page(this);
    QVSignLabelWndController dialog;
    dialog.setSuccessCallback([page] {
        if (page)
            page->loadLabel();
    });
    dialog.showDialogWindow();
}

void QVCFRAttachViewController::editSignLabel()
{
    // The selection is checked before the gate, so without one nothing is asked. The copy keeps
    // the edited meaning the one selected at the start, even if the list is reloaded meanwhile.
    const std::optional<SignLabel> meaning = selectedMeaning();
    if (!meaning
        || !ComplianceActionGate::allows(ComplianceTabGate::SignMeanings,
                                         {AuditOperation::EditMeaning, AuditCategory::Administration}))
        return;
    QPointer<QVCFRAttachViewController> page(this);
    QVSignLabelWndController dialog;
    dialog.setLabel(meaning);
    dialog.setSuccessCallback([page] {
        if (page)
            page->loadLabel();
    });
    dialog.showDialogWindow();
}

void QVCFRAttachViewController::delSignLabel()
{
    const std::optional<SignLabel> meaning = selectedMeaning();
    if (!meaning
        || !ComplianceActionGate::allows(ComplianceTabGate::SignMeanings,
                                         {AuditOperation::DeleteMeaning, AuditCategory::Administration}))
        return;
    QPointer<QVCFRAttachViewController> page(this);
    // The callback carries its own copy: the answer deletes the meaning named in the question,
    // whatever is selected by then.
    const SignLabel doomed = *meaning;
    QVAlertWndController::showWithTitle(
        u"提示"_s, localizedString(u"是否要删除签注"_s) + doomed.label, u"取消"_s, {}, u"确认"_s,
        [page, doomed] {
            // Asked again: the question may have waited through a re-login by somebody else.
            if (!ComplianceActionGate::allows(ComplianceTabGate::SignMeanings,
                                              {AuditOperation::DeleteMeaning, AuditCategory::Administration}))
                return;
            // Removing does not depend on the page, which may be gone by the time of the answer;
            // only the reloads below do.
            const StoreResult removed = SignMeanings::remove(doomed.labelid);
            if (!removed)
                showMeaningsFailure(u"无法删除签注:%@"_s, removed.error);
            if (page) {
                // Both are read again after a refusal too. The meanings come first, because
                // loadUserLabel() sets the boxes of the rows that loadLabel() has just built.
                page->loadLabel();
                page->loadUserLabel();
            }
        },
        QVAlertWndController::kQuestion);
}
