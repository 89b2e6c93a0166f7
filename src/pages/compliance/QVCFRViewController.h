#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

#include <QList>

class QVTabViewController;

// Page 3 of the operator area: the compliance mode. Seven tabs, each with a page in the
// centre column and a panel in the right column at the same index: 0 enable the mode, 1 my
// information, 2 users, 3 rights, 4 sign meanings, 5 security policy, 6 audit trail.
//
// With the mode off only the enable tab is listed. A click on a tab header goes through the
// gate (ComplianceTabGate): a refused tab leaves the shown tab and panel in place.
class QVCFRViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFRViewController(QWidget *parent = nullptr);
    ~QVCFRViewController() override;

    // The right panels, one per tab; selected together with the centre tab.
    QVTabViewController *rightTabVC();
    QList<QVBaseViewController *> centerTabs() const { return m_centerTabs; }
    QList<QVBaseViewController *> rightPanels() const { return m_rightPanels; }

    // The gate, as the tab strip calls it: true lets the tab at `index` open.
    bool headerTabClick(qint64 index);
    // Selects a tab as a click on its header would, through the gate.
    void selectTab(qint64 index);
    // After a re-login: a tab the logged-in user may not open gives way to my information.
    void closeWhatUserMayNotSee();

protected:
    void viewDidLoad() override;

private:
    void buildTabs();
    void addEvent();

    bool m_modeOn = false;
    QVTabViewController *m_rightTabVC = nullptr;
    QList<QVBaseViewController *> m_centerTabs;
    QList<QVBaseViewController *> m_rightPanels;
};
