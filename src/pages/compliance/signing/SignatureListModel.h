#pragma once

#include "foundation/store/StoreEntities.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// The rows of a data set's signature list: number, user name, full name, time of signing
// and meaning. Rows that are not the data set's signatures come last, marked as such.
class SignatureListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Username, Name, CreateTime, Label, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // A signature as listed, for those who read the list whole.
    struct Row
    {
        QString username;
        QString name;
        std::optional<QDateTime> createTime;
        QString label;
        bool imported = false; // taken over from a data file, not made here
        bool notItsOwn = false;
    };

    // The data set's signatures, then the rows stored under its id that are bound to
    // something else (made on other data and copied here): listed after them, marked, never
    // as its signatures. Held as read: a row's texts are made only when it is shown.
    // `meanings`: the meanings stored now, which a signature's meaning must not pass for
    // either (PlainText::shownNamesApart).
    void setRows(QList<DeviceLabel> own, QList<DeviceLabel> notItsOwn, const QStringList &meanings = {});
    QList<Row> rows() const;
    // The times are rendered anew (the date pattern changed).
    void refreshTimes();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row at `index` (own first, then those that are not its own).
    const DeviceLabel &signatureAt(int index) const;
    bool isItsOwn(int index) const { return index < m_own.size(); }

    QList<DeviceLabel> m_own;
    QList<DeviceLabel> m_notItsOwn;
    // Each meaning listed, as it is shown beside the others and the stored meanings.
    QHash<QString, QString> m_shownLabels;
};
