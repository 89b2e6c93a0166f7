#pragma once

#include "toolkit/QVBaseViewController.h"

class QVTableView;
class SignatureListModel;

// The device page's tab of the electronic signatures of the data set it shows, oldest
// first: those the store holds for it, and only when it holds none, those a data set from a
// file carries (DataSetEntries::signaturesShown(), as every export lists them). Read-only:
// nothing here changes or removes a signature.
class QVSignListViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVSignListViewController(QWidget *parent = nullptr);
    ~QVSignListViewController() override;

    void setDevice(DevicePtr device) override;

    QVTableView *tableView() const { return m_tableView; }
    SignatureListModel *model() const { return m_model; }

    void loadData();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void signedDataSet(const QString &logid);
    void applyColumnWidths();

    QVTableView *m_tableView = nullptr;
    SignatureListModel *m_model = nullptr;
};
