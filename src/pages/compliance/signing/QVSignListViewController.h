#pragma once

#include "foundation/store/StoreResult.h"
#include "reports/files/DataSetEntries.h"
#include "toolkit/QVBaseViewController.h"

#include <QList>

class QLabel;
class QVTableView;
class SignatureListModel;

// The device page's tab of the electronic signatures of the data set it shows, oldest
// first (DataSetEntries::signatureRows(), as every export lists them): a stored reading's
// signatures made here on it, a data set from a file the ones the file carries. Rows stored
// under its id that are bound to something else (a signature made on other data and copied
// here) follow, marked, under a notice saying so: they are never its signatures. Read-only:
// nothing here changes or removes a signature.
//
// A file's reading that carries thousands of signatures has them listed on a thread of its
// own (DataSetEntries::listsManySignatures()): meanwhile the list is empty and says it is
// loading, and the rows are shown all at once when they have all been read, never a part of
// them as the whole. Any other reading's signatures are listed at once. A failed read, either
// way, says so with the reason over an empty list: no rows of the reading shown before stay.
class QVSignListViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVSignListViewController(QWidget *parent = nullptr);
    ~QVSignListViewController() override;

    void setDevice(DevicePtr device) override;

    QVTableView *tableView() const { return m_tableView; }
    // The notice above the list, shown while rows that are not the data set's are listed.
    QLabel *notice() const { return m_notice; }
    SignatureListModel *model() const { return m_model; }

    void loadData();
    // The rows of the reading shown are still being read: the list holds none of them.
    bool isLoading() const { return m_loading; }

signals:
    // The list shows the rows of the reading last given, whole (or their read failed).
    void rowsListed();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void signedDataSet(const QString &logid);
    void showRows(StoreFetch<DataSetEntries::SignatureRows> signatures, const Device &shown);
    // Widens the columns to the texts of the rows on screen (`fresh`: for rows just loaded,
    // forgetting what earlier rows needed). Only what is shown is measured: a list of tens of
    // thousands of signatures is sized in well under a frame.
    void measureColumns(bool fresh);
    void applyColumnWidths();

    QVTableView *m_tableView = nullptr;
    QLabel *m_notice = nullptr;
    SignatureListModel *m_model = nullptr;
    // What the texts measured so far need, by column.
    QList<int> m_neededWidths;
    // Counts the lists asked for: rows read for an earlier one are dropped.
    quint64 m_asked = 0;
    bool m_loading = false;
};
