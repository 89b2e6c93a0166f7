/*
 * Feeds a table with audit entries that it reads from the local store in blocks of kPageRows.
 * setQuery counts the matches and empties the cache; from then on a cell travels from data through
 * entry to page, which fetches a block the first time one of its rows is asked for. The row count
 * stays as counted until the next setQuery, so the query itself has to shut out later entries, or
 * the offsets would shift between two reads.
 */
#include "pages/compliance/audit/AuditTrailModel.h"

#include "foundation/AuditDetails.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"

#include <QColor>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuditTrailModel, "corvane.compliance.audittrail")

using namespace Qt::StringLiterals;

namespace {

// Enough pages for a few screens up and down; a jump across the list starts afresh.
constexpr int kAuditTrailPagesKept = 16;

} // namespace

StoreResult AuditTrailModel::setQuery(const StoreQuery &query)
{
    beginResetModel();
    m_query = query;
    m_pages.clear();
    // Read once per list, so that each row's details are marked against the same names.
    m_namesShownApart = AuditDetails::namesShownApart();
    const StoreFetch<qint64> counted = LocalStore::shared().count<UserLog>(query);
    // A failed count leaves no rows, so entry never goes on to read a page for it.
    m_rows = counted ? int(counted.value) : 0;
    endResetModel();
    return counted ? StoreResult::success() : StoreResult::failure(counted.error);
}

// The pointer leads into the cache and holds only until pages are next added or cleared; entry
// therefore hands out a copy of the row.
const QList<UserLog> *AuditTrailModel::page(int number) const
{
    const auto found = m_pages.constFind(number);
    if (found != m_pages.cend())
        return &found.value();
    StoreQuery query = m_query;
    // Page 2 skips 2 * 200 = 400 rows and reads rows 400 to 599.
    query.limit(kPageRows).offset(number * kPageRows);
    const StoreFetch<QList<UserLog>> fetched = LocalStore::shared().findAll<UserLog>(query);
    // A failed read is not cached: the next cell that needs the page asks the store again.
    if (!fetched) {
        qCWarning(lcAuditTrailModel).noquote() << "audit entries could not be read:" << fetched.error;
        return nullptr;
    }
    // Cleared before the insert, so that the page about to be returned is never among those
    // dropped.
    if (m_pages.size() >= kAuditTrailPagesKept)
        m_pages.clear();
    return &m_pages.insert(number, fetched.value).value();
}

std::optional<UserLog> AuditTrailModel::entry(int row) const
{
    if (row < 0 || row >= m_rows)
        return std::nullopt;
    // Row 450 is entry 50 of page 2.
    const QList<UserLog> *rows = page(row / kPageRows);
    const int at = row % kPageRows;
    // A page may come back shorter than the count promised; such rows show blank cells.
    if (!rows || at >= rows->size())
        return std::nullopt;
    return rows->at(at);
}

QString AuditTrailModel::dotImageName(std::optional<qint16> category)
{
    // An entry without a category counts as 0 and gets the administration dot.
    switch (category.value_or(0)) {
    case 1:
        return u"point-red"_s;
    case 2:
        return u"point-blued"_s;
    default:
        return u"point-blue"_s;
    }
}

QColor AuditTrailModel::dotColor(const QString &imageName)
{
    if (imageName == u"point-red"_s)
        return QColor(0xF0, 0x4B, 0x4B);
    if (imageName == u"point-blued"_s)
        return QColor(0x1E, 0x3A, 0x8A);
    return QColor(0x3D, 0x8B, 0xFF);
}

QString AuditTrailModel::operationCaption(std::optional<qint16> code)
{
    if (!code)
        return QString();
    for (const LogOperation &operation : Constants::getInstance()->userLogOpt()) {
        if (operation.value == *code)
            return operation.name;
    }
    return QString();
}

int AuditTrailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int AuditTrailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AuditTrailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::DecorationRole))
        return {};
    const std::optional<UserLog> shown = entry(index.row());
    if (!shown)
        return {};
    // The category has no text, just a colour under the decoration role for the dot delegate; the
    // other columns answer the display role alone.
    if (index.column() == Category) {
        const QString image = dotImageName(shown->type);
        return role == Qt::DecorationRole ? QVariant(dotColor(image)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case CreateTime:
        return shown->createTime ? format(*shown->createTime) : QString();
    case Username:
        // Who acted: shown as a name, so that no two accounts read alike.
        return PlainText::shownName(shown->username);
    case Operation:
        return operationCaption(shown->opttype);
    case Detail:
        // Running text the program wrote: it keeps its spaces (a number the locale writes may
        // hold a narrow no-break space). Who acted is the user column's.
        return ImportedMark::markedDetail(shown->detail, shown->imported.value_or(false), m_namesShownApart);
    default:
        return {};
    }
}

QVariant AuditTrailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum and are translated at each call.
    static const QStringList titles{u"类型"_s, u"时间"_s, u"用户名"_s, u"操作"_s, u"详情"_s};
    return section >= 0 && section < titles.size() ? localizedString(titles.at(section)) : QVariant();
}

Qt::ItemFlags AuditTrailModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
