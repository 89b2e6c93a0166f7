#include "pages/compliance/tabs/ComplianceUserTable.h"

#include "foundation/store/LocalStore.h"
#include "pages/compliance/tabs/UserListModel.h"
#include "toolkit/QVTableHeaderView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kUserTableHeaderHeight = 41;
constexpr int kUserTableRowHeight = 42;
constexpr int kUserTableLeastRows = 3;
constexpr int kUserTableColumnWidths[UserListModel::ColumnCount] = {150, 180, 180, 120, 120};

} // namespace

ComplianceUserTable::ComplianceUserTable(QWidget *parent)
    : QVTableView(parent)
{
    auto *header = new QVTableHeaderView(Qt::Horizontal, this);
    header->setFixedHeight(kUserTableHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    setHorizontalHeader(header);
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
    applyColumnWidths();
}

StoreResult ComplianceUserTable::reloadUsers()
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    clearSelection();
    static_cast<UserListModel *>(model())->setUsers(users ? users.value : QList<SystemUser>{});
    applyColumnWidths();
    return users;
}

StoreResult ComplianceUserTable::refreshUsers()
{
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
}

void ComplianceUserTable::applyColumnWidths()
{
    // Wider where a title or a cell needs it (longer translations, long names): the table
    // scrolls sideways rather than cutting a text.
    for (int column = 0; column < UserListModel::ColumnCount; ++column)
        setColumnWidth(column, std::max(kUserTableColumnWidths[column], neededColumnWidth(column)));
}
