#include "pages/compliance/tabs/UserListModel.h"

#include "foundation/AccountStatus.h"
#include "foundation/AccountType.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace Qt::StringLiterals;

void UserListModel::setUsers(QList<SystemUser> users)
{
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

void UserListModel::replaceUser(const SystemUser &user)
{
    for (int row = 0; row < m_users.size(); ++row) {
        if (m_users.at(row).username == user.username) {
            m_users[row] = user;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
}

int UserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_users.size())
        return {};
    const SystemUser &user = m_users.at(index.row());
    switch (index.column()) {
    // Names are shown as names (a character or space that is not seen as it is shows as its
    // code), as everywhere: two accounts must never look like one. A position says what
    // someone does, not who: it keeps its spaces, as running text does.
    case Username:
        return PlainText::shownName(user.username);
    case Name:
        return PlainText::shownName(user.name);
    case Position:
        return PlainText::shown(user.position);
    case Type:
        // A type another program wrote in a form that is neither is named so, for an
        // administrator to set (it holds no right until then).
        switch (AccountType::kindOf(user)) {
        case AccountType::Kind::Administrator:
            return localizedString(u"管理员"_s);
        case AccountType::Kind::OrdinaryUser:
            return localizedString(u"普通用户"_s);
        case AccountType::Kind::Unreadable:
            return localizedString(u"类型无法读取"_s);
        }
        return QString();
    case Status:
        // Every state but a lock that another program may have written (or none at all) is
        // named as what it is here: disabled, which only that program lifts.
        switch (AccountStatus::stateOf(user)) {
        case AccountStatus::State::Normal:
            return localizedString(u"正常"_s);
        case AccountStatus::State::Locked:
            return localizedString(u"锁定"_s);
        case AccountStatus::State::Disabled:
            return localizedString(u"停用"_s);
        }
        return QString();
    default:
        return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{u"用户名"_s, u"姓名"_s, u"职位"_s, u"类型"_s, u"状态"_s};
    return section >= 0 && section < titles.size() ? localizedString(titles.at(section)) : QVariant();
}
