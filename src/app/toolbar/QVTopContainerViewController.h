#pragma once

#include "toolkit/QVBaseViewController.h"

#include <QHash>
#include <QUrl>

#include <functional>
#include <optional>

class PZButton;
class QHBoxLayout;

// The 80-point band across the top of the main window: five page buttons (tags 0 to 4,
// the operator area's page indexes), three commands (5 calibration web page, hidden; 6 the
// help manual; 7 About) and the cloud account button.
//
// A page button selects itself and reports its tag through selectCallback. Before the
// parameter settings (1) and the preferences (4) it checks the rights of a logged-in
// ordinary user of the compliance mode, and before the parameter settings it asks for the
// password of a protected logger. Without a logger the device and settings buttons are
// disabled; a connected logger brings the device page to the front.
class QVTopContainerViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    enum Tag : qint64 {
        TagInfo = 0,
        TagSetting = 1,
        TagHistory = 2,
        TagCompliance = 3,
        TagSystem = 4,
        TagCheck = 5,
        TagHelp = 6,
        TagAbout = 7,
    };
    using SelectCallback = std::function<void(qint64 tag)>;

    static constexpr int kHeight = 80;
    // Page and command buttons never grow wider than this for their titles: room for the
    // longest translated title in the bold selected look, so none is cut when selected.
    static constexpr double kMaxButtonWidth = 120;

    explicit QVTopContainerViewController(QWidget *parent = nullptr);
    ~QVTopContainerViewController() override;

    // Stores the logger, then updates the buttons for it.
    void setDevice(DevicePtr device) override;
    void updateUIWithDevice(const DevicePtr &device);
    // Exactly a click on the settings button, checks included.
    void changeToSetting();
    void toolbarDidClick(PZButton *button);
    void disselectAllToolbarItem();
    void clickClouldLogin();

    SelectCallback selectCallback() const { return m_selectCallback; }
    void setSelectCallback(SelectCallback callback) { m_selectCallback = std::move(callback); }
    qint64 selectIndex() const { return m_selectIndex; }
    void setSelectIndex(qint64 index) { m_selectIndex = index; }
    bool isLogin() const { return m_isLogin; }
    // Whether the connected logger may be used with the password typed so far: the device
    // manager's checkLocalPassword unless replaced (tests).
    void setPasswordCheck(std::function<bool()> check) { m_passwordCheck = std::move(check); }

    // The button of a tag (0 to 7), null for any other.
    PZButton *buttonWithTag(qint64 tag) const;
    PZButton *loginButton() const { return m_loginButton; }
    // The width a button is given (its constraint); absent for buttons not in the band.
    double widthConstraint(const PZButton *button) const { return m_widths.value(button, 0); }

    // The width a button takes for a title of `titleWidth`: wider when title + 10 does not
    // fit, up to `limit` (none for the account button).
    static double fittedWidth(double current, double titleWidth, std::optional<double> limit);

    // The address of the calibration service's page (tag 5).
    static QUrl calibrationPageUrl();

protected:
    void viewDidLoad() override;
    void paintEvent(QPaintEvent *event) override;

private:
    PZButton *makeButton(qint64 tag, const QString &title, const QString &image, double width);
    void fitButtonWidths();
    void setWidth(PZButton *button, double width);
    void selectPage(PZButton *button, qint64 tag);
    void loginSuccess();
    void closePop();
    void autoLogin();

    QHash<qint64, PZButton *> m_buttons;
    PZButton *m_loginButton = nullptr;
    QWidget *m_toolbarView = nullptr;
    QHash<const PZButton *, double> m_widths;
    SelectCallback m_selectCallback;
    std::function<bool()> m_passwordCheck;
    qint64 m_selectIndex = 0;
    bool m_isLogin = false;
};
