#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rows of a data set's signature list: number, user name, full name, time of signing
// and meaning. Rows that are not the data set's signatures come last, marked as such.
class SignatureListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Username, Name, CreateTime, Label, ColumnCount };

    struct Row
    {
        QString username;
        QString name;
        std::optional<QDateTime> createTime;
        QString label;
        bool imported = false; // taken over from a data file, not made here
        // Stored under the data set's id but bound to something else (made on other data
        // and copied here): listed apart, never as its signature.
        bool notItsOwn = false;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // `meanings`: the meanings stored now, which a signature's meaning must not pass for
    // either (PlainText::shownNamesApart).
    void setRows(QList<Row> rows, const QStringList &meanings = {});
    const QList<Row> &rows() const { return m_rows; }
    // The times are rendered anew (the date pattern changed).
    void refreshTimes();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Row> m_rows;
    QStringList m_shownLabels;
};
