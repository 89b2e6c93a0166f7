#pragma once

#include "pages/settings/QVSystemSettingProtocol.h"
#include "toolkit/QVBaseViewController.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class QVPopUpButton;
class QVTextField;

// The cloud tab of the system settings: the cloud server (from the server list), its port,
// automatic or manual upload of finished readings and, for manual upload, whether to ask
// after each reading. Kept in the settings dictionary of QVUserManager ("ip", "port",
// "auto", "showAD", "showUploadAlert"; other keys are kept as they are) and handed to the
// cloud session. Choosing a server, a mode or a check box stores everything at once; the
// page's Save stores it again. The tab is filled from the stored settings every time it
// shows, so an unsaved port edit is dropped when the user leaves it.
//
// The port must be empty or a whole number from 1 to 65535: the field takes no other
// digits, and a port it still holds from elsewhere (an edited settings file, a lone "0")
// is refused with a message saying why, both by the Save and by a change stored at once;
// after such a refusal the controls show what is stored again.
class QVSystemSettingCloundViewController : public QVBaseViewController, public QVSystemSettingProtocol
{
    Q_OBJECT
public:
    // Tags of the controls, as the handlers tell them apart.
    static constexpr int kUploadAutoTag = 1000;
    static constexpr int kUploadSelfTag = 2000;
    static constexpr int kUploadAlertTag = 11111;
    static constexpr int kShowADTag = 12000;

    explicit QVSystemSettingCloundViewController(QWidget *parent = nullptr);

    QVPopUpButton *addressPopButton() const { return m_addressPopButton; }
    QLabel *addressLabel() const { return m_addressLabel; }
    QVTextField *portTF() const { return m_portTF; }
    QRadioButton *uploadAutoButton() const { return m_uploadAutoButton; }
    QRadioButton *uploadSelfButton() const { return m_uploadSelfButton; }
    QCheckBox *upAlertBtn() const { return m_upAlertBtn; }
    // The box with its caption, shown for manual upload only.
    QWidget *upAlertRow() const { return m_upAlertRow; }
    // Whether the account pop-over shows the platform's advert ("showAD"): the one way back
    // after its "不再显示" was ticked.
    QCheckBox *showADBtn() const { return m_showADBtn; }

    bool isAuto() const { return m_isAuto; }
    bool showAD() const { return m_showAD; }
    bool showUploadAlert() const { return m_showUploadAlert; }

    // Fills the controls from the stored settings and the server list.
    void loadSetting();
    // A server was chosen in the pop-up.
    void handlePopBtn();
    // One of the two upload radios was clicked.
    void uploadSettings(QAbstractButton *sender);
    // The ask-before-upload check box was clicked.
    void changeAlert(QAbstractButton *sender);

    // Stores the page and hands the server to the cloud session. False when the port is
    // not acceptable or the settings could not be written; with `alert` the user is told.
    bool saveConfigWithAlert(bool alert);
    bool saveConfig() override { return saveConfigWithAlert(true); }

protected:
    void viewWillAppear() override;

private:
    void buildView();
    void applyUploadMode();
    void refuse(bool alert, const QString &message);
    // Stores a change made on the page; when that is refused, the page shows the stored
    // settings again.
    void storeAtOnce();

    QVPopUpButton *m_addressPopButton = nullptr;
    QLabel *m_addressLabel = nullptr;
    QVTextField *m_portTF = nullptr;
    QRadioButton *m_uploadAutoButton = nullptr;
    QRadioButton *m_uploadSelfButton = nullptr;
    QCheckBox *m_upAlertBtn = nullptr;
    QWidget *m_upAlertRow = nullptr;
    QCheckBox *m_showADBtn = nullptr;
    bool m_isAuto = false;
    bool m_showAD = false;
    bool m_showUploadAlert = false;
    bool m_filled = false;
};
