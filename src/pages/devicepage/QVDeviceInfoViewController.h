#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

// Page 0 of the operator area: the connected logger, or stored data sets opened from the
// history, as status, parameters, graph and tables. Its tabs and panels are built on the
// three-column base.
class QVDeviceInfoViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoViewController(QWidget *parent = nullptr);

    // History mode: the page shows stored data sets inside the history page (the first with
    // setDevice, all of them with setDeviceList) and offers the way back.
    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool showHistory) { m_showHistory = showHistory; }

    // Leaves history mode's page: posts "GoBackHistory", on which the history removes it.
    void goBackHistory();

private:
    bool m_showHistory = false;
};
