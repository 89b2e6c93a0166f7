/*
 * Presents signatures as a read-only table made of two lists laid end to end: the data set's own,
 * then those that are not its own. setRows replaces both and prepares one display text for each
 * distinct label; data() makes the other cell texts on request, finding its row through
 * signatureAt. A row's position thus decides its number, its colour and its mark.
 */
#include "pages/compliance/signing/SignatureListModel.h"

#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QColor>
#include <QSet>

using namespace Qt::StringLiterals;

void SignatureListModel::setRows(QList<DeviceLabel> own, QList<DeviceLabel> notItsOwn, const QStringList &meanings)
{
    beginResetModel();
    m_own = std::move(own);
    m_notItsOwn = std::move(notItsOwn);
    // A signature made with a meaning that looks like another one is never listed as that one.
    // Each meaning is weighed once: a list of many signatures holds few meanings.
    QStringList labels;
    QSet<QString> seen;
    for (const QList<DeviceLabel> *part : {&m_own, &m_notItsOwn}) {
        for (const DeviceLabel &signature : *part) {
            if (!seen.contains(signature.label)) {
                seen.insert(signature.label);
                labels.append(signature.label);
            }
        }
    }
    // The labels in use go in ahead of the assigned meanings, so their results come first. With
    // two labels and three meanings, five names are compared and only results 0 and 1 are kept;
    // the meanings just influence how those two are shown.
    const QStringList shown = PlainText::shownNamesApart(labels + meanings);
    m_shownLabels.clear();
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_shownLabels.insert(labels.at(i), shown.at(i));
    endResetModel();
}

QList<SignatureListModel::Row> SignatureListModel::rows() const
{
    // Hands out the values as stored, without the display changes data() makes. A missing imported
    // flag counts as false.
    QList<Row> rows;
    rows.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) {
        const DeviceLabel &signature = signatureAt(i);
        rows.append({signature.username, signature.name, signature.createTime, signature.label,
                     signature.imported.value_or(false), !isItsOwn(i)});
    }
    return rows;
}

const DeviceLabel &SignatureListModel::signatureAt(int index) const
{
    // With three own signatures and two others, index 3 becomes index 0 of the second list.
    // Nothing is checked here: the caller must keep the index from 0 to rowCount() - 1.
    return isItsOwn(index) ? m_own.at(index) : m_notItsOwn.at(index - m_own.size());
}

void SignatureListModel::refreshTimes()
{
    // An empty list has no last row to name, as rows - 1 would be -1. Otherwise views read the
    // time column again, and data() formats each time anew.
    if (const int rows = rowCount(); rows > 0)
        emit dataChanged(index(0, CreateTime), index(rows - 1, CreateTime));
}

int SignatureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_own.size() + m_notItsOwn.size());
}

int SignatureListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SignatureListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceLabel &row = signatureAt(index.row());
    const bool notItsOwn = !isItsOwn(index.row());
    // Answered before the other roles are turned away, so the colour applies to the whole row,
    // whatever the column.
    if (role == Qt::ForegroundRole)
        return notItsOwn ? QVariant(QColor(0xB0, 0x30, 0x30)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // Own signatures come first, so row + 1 numbers them without gaps: three of them get 1 to 3.
    case Number:
        // Only the data set's own signatures are numbered.
        return notItsOwn ? QString() : QString::number(index.row() + 1);
    case Username: {
        // The first thing read of a signature: who made it, that it came from a file, and
        // whether it is this data set's at all.
        const QString name = ImportedMark::markedName(row.username, row.imported.value_or(false));
        return notItsOwn ? name + u' ' + localizedString(u"[非此数据的签名]"_s) : name;
    }
    case Name:
        return PlainText::shownName(row.name);
    case CreateTime:
        return row.createTime ? format(*row.createTime) : QString();
    case Label:
        // setRows enters the label of each listed row; the fallback covers one that is not in the
        // map.
        return m_shownLabels.value(row.label, PlainText::shownName(row.label));
    default:
        return QString();
    }
}

QVariant SignatureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles must keep the order of the columns in data(). They are held untranslated and
    // looked up at each request.
    static const QStringList signatureListTitles{u"序号"_s, u"用户名"_s, u"真实姓名"_s, u"签名时间"_s, u"签注"_s};
    return section >= 0 && section < signatureListTitles.size() ? localizedString(signatureListTitles.at(section))
                                                                : QVariant();
}
