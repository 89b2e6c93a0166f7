#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"

#include <QList>
#include <QStringList>

class PZView;
class QStackedWidget;
class QVSystemSettingRightViewController;
class SettingsTabStrip;

// The system settings page, the fifth page of the main window. Its centre column shows the
// preference tabs (general, cloud, e-mail) under a strip of their titles, its right column
// the Save button (rightVC), its left column holds the status panel of every page.
//
// Save asks every tab that takes part (QVSystemSettingProtocol) to store its settings, in
// order; the first refusal ends it with nothing more written. When all stored, one audit
// entry (15, category 0) is written and either
//  - the general tab's date or time format had changed: "保存成功,应用重启后生效" is shown
//    and, when the user confirms, the program restarts through QVUserManager's relauncher
//    (by then the settings and the audit entry are on disk); or
//  - otherwise "保存成功" is shown and "system_setting_change" posted once it is closed,
//    so that the pages re-read the settings.
class QVSystemSettingViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    // The page with its standard tabs.
    explicit QVSystemSettingViewController(QWidget *parent = nullptr);
    // The page with the given tabs, in order (taken over as children).
    explicit QVSystemSettingViewController(const QList<QVBaseViewController *> &tabs, QWidget *parent = nullptr);

    // Where the standard tabs and their order come from.
    QString storyboardName() const override { return QStringLiteral("SystemSetting"); }

    const QList<QVBaseViewController *> &tabViewControllers() const { return m_tabs; }
    // The tabs' titles in order; a tab without a title has no entry, so the strip can have
    // fewer titles than there are tabs.
    QStringList tabTitles() const;
    SettingsTabStrip *tabStrip() const { return m_tabStrip; }
    int currentTabIndex() const;
    void selectTab(int index);

    QVSystemSettingRightViewController *rightVC();

    void saveSystemConfig();

protected:
    void viewDidLoad() override;
    // The page lays out its own columns (built with the page, so the tabs exist before it
    // is shown); the status panel goes into its left column.
    void setupView() override {}
    void addBusinessVC() override;

private:
    void buildColumns();
    void addEvent();

    QList<QVBaseViewController *> m_tabs;
    PZView *m_leftColumn = nullptr;
    PZView *m_centerColumn = nullptr;
    PZView *m_rightColumn = nullptr;
    SettingsTabStrip *m_tabStrip = nullptr;
    QStackedWidget *m_tabView = nullptr;
    QVSystemSettingRightViewController *m_rightVC = nullptr;
};
