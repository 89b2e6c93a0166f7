#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreQuery.h"
#include "foundation/store/StoreResult.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <optional>

// The rows of the audit-trail tab, read from the store a page at a time as the table shows
// them, so that a long trail costs what is on screen rather than what is in the range.
// Entries are shown, never edited: no cell is editable and the model has no way to change
// or drop an entry.
class AuditTrailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Category, CreateTime, Username, Operation, Detail, ColumnCount };
    static constexpr int kPageRows = 200;

    using QAbstractTableModel::QAbstractTableModel;

    // Lists the entries `query` matches, in its order. On a store failure the list is empty
    // and the reason is returned.
    StoreResult setQuery(const StoreQuery &query);
    const StoreQuery &query() const { return m_query; }

    // The entry of a row; read from the store when its page is not at hand.
    std::optional<UserLog> entry(int row) const;

    // The dot image of a category: "point-red" for data, "point-blued" for device, and
    // "point-blue" for user administration and anything else.
    static QString dotImageName(std::optional<qint16> category);
    // The colour the dot of that image is drawn in.
    static QColor dotColor(const QString &imageName);
    // The caption of an operation code in the operation table; empty for a code not in it.
    static QString operationCaption(std::optional<qint16> code);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QList<UserLog> *page(int number) const;

    StoreQuery m_query;
    QStringList m_namesShownApart; // names the details may hold, read with the query
    int m_rows = 0;
    // Pages read so far, by number; dropped as a whole once too many are kept.
    mutable QHash<int, QList<UserLog>> m_pages;
};
