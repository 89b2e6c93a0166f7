#pragma once

#include "pages/settings/QVSystemSettingProtocol.h"
#include "toolkit/QVBaseViewController.h"

class QLabel;
class QVPopUpButton;

// The general tab of the system settings: how dates and times are shown. The two pop-ups
// list the "DateFormat" and "TimeFormat" option tables by pattern; each has an example line
// showing the current time in the pattern it shows. The choices are stored as the tables'
// values under the user defaults "dateFormat" and "timeFormat" when the page saves; a
// changed choice takes effect after a restart.
class QVSystemSettingBaseViewController : public QVBaseViewController, public QVSystemSettingProtocol
{
    Q_OBJECT
public:
    explicit QVSystemSettingBaseViewController(QWidget *parent = nullptr);

    QVPopUpButton *dateFormatBtn() const { return m_dateFormatBtn; }
    QVPopUpButton *timeFormatBtn() const { return m_timeFormatBtn; }
    QLabel *dateFormatLabel() const { return m_dateFormatLabel; }
    QLabel *timeFormatLabel() const { return m_timeFormatLabel; }

    // Selects the stored choices (a stored value no entry carries leaves none selected).
    void loadSetting();
    // Refresh the example line of the pop-up.
    void dateFormatChange();
    void timeFormatChange();

    // True when either pop-up's choice differs from the stored one (missing reads 0).
    // Both this and saveConfig fill the page first if it has never been shown, so that a
    // Save from another tab compares and stores the stored choices, not empty pop-ups.
    bool isChanged();
    // Stores both choices; false, after telling the user, when they could not be written.
    bool saveConfig() override;

protected:
    void viewDidLoad() override;

private:
    void buildView();

    QVPopUpButton *m_dateFormatBtn = nullptr;
    QVPopUpButton *m_timeFormatBtn = nullptr;
    QLabel *m_dateFormatLabel = nullptr;
    QLabel *m_timeFormatLabel = nullptr;
};
