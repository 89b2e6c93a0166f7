#include "pages/compliance/signing/SignatureListModel.h"

#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace Qt::StringLiterals;

void SignatureListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SignatureListModel::refreshTimes()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, CreateTime), index(int(m_rows.size()) - 1, CreateTime));
}

int SignatureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SignatureListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SignatureListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case Username:
        // The first thing read of a signature: who made it, and that it came from a file.
        return ImportedMark::markedName(row.username, row.imported);
    case Name:
        return PlainText::shownName(row.name);
    case CreateTime:
        return row.createTime ? format(*row.createTime) : QString();
    case Label:
        return PlainText::shownName(row.label);
    default:
        return QString();
    }
}

QVariant SignatureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList signatureListTitles{u"序号"_s, u"用户名"_s, u"真实姓名"_s, u"签名时间"_s, u"签注"_s};
    return section >= 0 && section < signatureListTitles.size() ? localizedString(signatureListTitles.at(section))
                                                                : QVariant();
}
