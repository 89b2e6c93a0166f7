#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVBaseViewController.h"

#include <QPointer>
#include <QSet>

class ComplianceUserTable;
class QListWidget;
class QListWidgetItem;
class QVAttachRightVC;
class QVTableView;

// Tab 4: the sign meanings, added, edited and deleted through the right panel, and which of
// them the selected user may sign with (a check box per meaning). Every change is committed
// before it is audited and shown; a change the store refused is reported and the list shows
// what is stored.
class QVCFRAttachViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRAttachViewController(QWidget *parent = nullptr);
    ~QVCFRAttachViewController() override;

    // The right panel whose buttons act on this page; set before the view loads.
    void setRightVC(QVAttachRightVC *rightVC) { m_rightVC = rightVC; }

    QVTableView *tableView() const;
    const QList<SystemUser> &userList() const;
    // One checkable row per meaning, in labelList() order.
    QListWidget *signTableView() const { return m_signTableView; }
    const QList<SignLabel> &labelList() const { return m_labelList; }

    // Reloads the users half a second later (as after "user_added").
    void loadUser();
    void loadLabel();
    void loadUserLabel();

    void addSignLabel();
    void editSignLabel();
    void delSignLabel();
    // The check box of the meaning at `row` was set to `on`.
    void checkClick(int row, bool on);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void showChecks();
    void updateMeaningButtons();
    std::optional<SignLabel> selectedMeaning() const;
    void meaningItemChanged(QListWidgetItem *item);

    ComplianceUserTable *m_tableView = nullptr;
    QListWidget *m_signTableView = nullptr;
    QPointer<QVAttachRightVC> m_rightVC;
    QList<SignLabel> m_labelList;
    QSet<QString> m_userLabel;
};
