/*
 * Shows the stored users in a table and keeps its columns wide enough for the texts that have been
 * on screen. A full read replaces the model's rows and drops both the selection and the measured
 * widths; the refreshing calls build on it and find their user again by user name. The widths are
 * worked out anew after a read, a replaced row, a scroll or a resize.
 */
#include "pages/compliance/tabs/ComplianceUserTable.h"

#include "foundation/store/LocalStore.h"
#include "pages/compliance/tabs/UserListModel.h"
#include "toolkit/QVTableHeaderView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kUserTableHeaderHeight = 41;
constexpr int kUserTableRowHeight = 42;
// The least height comes to 41 + 3 * 42 = 167, plus room for a horizontal scroll bar.
constexpr int kUserTableLeastRows = 3;
constexpr int kUserTableColumnWidths[UserListModel::ColumnCount] = {150, 180, 180, 120, 120};

} // namespace

ComplianceUserTable::ComplianceUserTable(QWidget *parent)
    : QVTableView(parent)
{
    auto *header = new QVTableHeaderView(Qt::Horizontal, this);
    header->setFixedHeight(kUserTableHeaderHeight);
    // Fixed sections cannot be dragged by the user, so applyColumnWidths() decides the widths.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    setHorizontalHeader(header);
    // The model stays for the table's lifetime and reads only refill it, so connections to the
    // selection model made by the tabs hold. The casts to UserListModel rest on this too.
    setModel(new UserListModel(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kUserTableRowHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Never lower than its header and a few rows: a tab too low for it scrolls instead.
    setMinimumHeight(kUserTableHeaderHeight + kUserTableLeastRows * kUserTableRowHeight
                     + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    // Rows scrolled into view may hold longer texts than those measured so far.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { applyColumnWidths(); });
    applyColumnWidths();
}

StoreResult ComplianceUserTable::reloadUsers()
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    // Cleared while the old rows are still there, so whoever hears of the selection change finds
    // no user selected rather than a row of the new list.
    clearSelection();
    static_cast<UserListModel *>(model())->setUsers(users ? users.value : QList<SystemUser>{});
    // A long name that is no longer stored must not keep its column wide.
    m_neededWidths.clear();
    applyColumnWidths();
    return users;
}

StoreResult ComplianceUserTable::refreshUsers()
{
    // Taken as a copy first, since the read clears the selection. If the user is gone or the read
    // fails, nothing is selected afterwards.
    const std::optional<SystemUser> selected = selectedUser();
    const StoreResult read = reloadUsers();
    if (selected)
        selectUser(selected->username);
    return read;
}

std::optional<SystemUser> ComplianceUserTable::refreshSelectedUser()
{
    const std::optional<SystemUser> shown = selectedUser();
    if (!shown)
        return shown;
    const StoreFetch<std::optional<SystemUser>> stored =
        LocalStore::shared().findFirst<SystemUser>(QStringLiteral("username"), shown->username);
    if (!stored)
        return shown;
    // The read went well but found no such user; a failed read has already returned above.
    if (!stored.value) {
        reloadUsers();
        return std::nullopt;
    }
    if (*stored.value != *shown)
        replaceUser(*stored.value);
    return stored.value;
}

const QList<SystemUser> &ComplianceUserTable::users() const
{
    return static_cast<const UserListModel *>(model())->users();
}

std::optional<SystemUser> ComplianceUserTable::selectedUser() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    // A selected row beyond the list counts as no selection.
    if (rows.isEmpty() || rows.constFirst().row() >= users().size())
        return std::nullopt;
    return users().at(rows.constFirst().row());
}

void ComplianceUserTable::selectUser(const QString &username)
{
    for (int row = 0; row < users().size(); ++row) {
        if (users().at(row).username == username)
            selectRow(row);
    }
}

void ComplianceUserTable::replaceUser(const SystemUser &user)
{
    static_cast<UserListModel *>(model())->replaceUser(user);
    applyColumnWidths();
}

void ComplianceUserTable::applyColumnWidths()
{
    // Wider where a title or a cell needs it (longer translations, long names): the table
    // scrolls sideways rather than cutting a text.
    if (m_neededWidths.size() != UserListModel::ColumnCount)
        m_neededWidths = QList<int>(UserListModel::ColumnCount, 0);
    const auto [first, shown] = shownRows();
    for (int column = 0; column < UserListModel::ColumnCount; ++column) {
        // Needs only grow between reads, so columns do not jump while scrolling: a first column
        // that needed 170 stays at 170 when the next rows need 160, and one that needs 100 keeps
        // its least width of 150.
        m_neededWidths[column] = std::max(m_neededWidths[column], neededColumnWidth(column, first, shown));
        const int width = std::max(kUserTableColumnWidths[column], m_neededWidths[column]);
        // This runs at every scroll step and resize, so an unchanged width is left alone to spare
        // a new layout.
        if (columnWidth(column) != width)
            setColumnWidth(column, width);
    }
}

void ComplianceUserTable::resizeEvent(QResizeEvent *event)
{
    QVTableView::resizeEvent(event);
    // A taller table brings more rows on screen, whose texts are not measured yet.
    applyColumnWidths();
}
