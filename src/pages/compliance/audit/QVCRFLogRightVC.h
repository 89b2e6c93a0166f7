#pragma once

#include "pages/compliance/audit/AuditTrailFilter.h"
#include "toolkit/QVBaseViewController.h"

#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QVCustomButton;
class QVPopUpButton;

// The right panel of the audit-trail tab: the range, the three categories, the operation
// and the user to list, and the export button. Any change of a control calls
// changCallback.
class QVCRFLogRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCRFLogRightVC(QWidget *parent = nullptr);

    QDateTimeEdit *startTime() const { return m_startTime; }
    QDateTimeEdit *endTime() const { return m_endTime; }
    QCheckBox *check1() const { return m_check1; }
    QCheckBox *check2() const { return m_check2; }
    QCheckBox *check3() const { return m_check3; }
    QVPopUpButton *opttype() const { return m_opttype; }
    QVPopUpButton *username() const { return m_username; }
    QVCustomButton *exportButton() const { return m_exportButton; }

    std::function<void()> changCallback;

    // Sets both pickers without announcing a change.
    void setRange(const QDateTime &start, const QDateTime &end);
    // One item per row of the operation table, titled with its caption and carrying its code.
    void fillOperations();
    // "所有用户", the given users in their order, then "System"; the first is chosen.
    void fillUsers(const QStringList &usernames);
    // What the controls choose.
    AuditTrailFilter filter() const;

    void refresh();

private:
    QDateTimeEdit *m_startTime = nullptr;
    QDateTimeEdit *m_endTime = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QCheckBox *m_check3 = nullptr;
    QVPopUpButton *m_opttype = nullptr;
    QVPopUpButton *m_username = nullptr;
    QVCustomButton *m_exportButton = nullptr;
    bool m_settingControls = false;
};
