#pragma once

#include "toolkit/QVBaseViewController.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QVBoxLayout;
class QVCustomButton;
class QVUpgradeCell;

// The device page's right column: the settings of the shown data set in words, one line per
// setting (ParameterRows), under the title "参数信息". The firmware line carries an upgrade
// button while another firmware is published for the connected logger's model; it leads
// into the firmware list's dialogs. In history mode every value reads "--" and a back button
// returns to the history ("GoBackHistory").
class QVDeviceInfoRightViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    // Between the confirmation of the new-firmware notice and the download dialog.
    static constexpr int kDownloadDelayMs = 1000;

    explicit QVDeviceInfoRightViewController(QWidget *parent = nullptr);
    ~QVDeviceInfoRightViewController() override;

    // Rebuilds the lines for the data set (or none) and decides the upgrade offer.
    void setDevice(DevicePtr device) override;

    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool showHistory);
    // In history mode sets every caption's value to "--".
    void showInHistoryStatus();
    // "system_setting_change": the lines again, for the current data set.
    void settingChange();

    // The firmware upgrade: the new-firmware notice, then the download.
    void upgradeButtonClicked();
    void updateFWWithURL(const QString &url);

    bool showUpgradeButton() const { return m_showUpgradeButton; }
    const QStringList &dataArray() const { return m_dataArray; }
    const QHash<QString, QString> &dataDic() const { return m_dataDic; }
    QList<QVUpgradeCell *> cells() const;
    QLabel *titleLabel() const { return m_titleLabel; }
    QVCustomButton *gobackButtpn() const { return m_gobackButtpn; }

protected:
    void viewDidLoad() override;

private:
    void buildView();
    void reloadTable();

    QLabel *m_titleLabel = nullptr;
    QVCustomButton *m_gobackButtpn = nullptr;
    QWidget *m_lines = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QList<QVUpgradeCell *> m_cells;
    QStringList m_dataArray;
    QHash<QString, QString> m_dataDic;
    bool m_showUpgradeButton = false;
    bool m_showHistory = false;
};
