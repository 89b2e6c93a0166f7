#pragma once

#include "toolkit/QVBaseWindowController.h"

#include <QPoint>
#include <QRect>

#include <functional>

class QLabel;
class QVCustomButton;

// The About window: the application's name and version and a button for the help
// document. Runs modally; the toolbar keeps one and shows it again on later clicks.
class QVAboutMeWndController : public QVBaseWindowController
{
    Q_OBJECT
public:
    explicit QVAboutMeWndController(QWidget *parent = nullptr);

    QLabel *versionLabel() const { return m_versionLabel; }
    QVCustomButton *closeButton() const { return m_closeButton; }
    QVCustomButton *helpButton() const { return m_helpButton; }

    // Places the window on the primary screen and runs it modally; returns when it has
    // closed.
    void showAboutMeWindow();
    // Where the 480 x 360 window's top left corner goes to be centred in a screen's available
    // area `area`, within it where the area is smaller (a screen scaled up).
    static QPoint originOnScreen(const QRect &area);

    // The application's version (one build constant for the program), "1.0.0" when the
    // application has none.
    static QString getAppVersion();

    void closeWnd();
    void aboutMe();
    // Opens the help document. The program installs how (it is shared with the toolbar's
    // Help button); without an opener the button does nothing.
    void showHelp();
    using HelpOpener = std::function<void()>;
    static void setHelpOpener(HelpOpener opener);

    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

protected:
    void windowDidLoad() override;

private:
    void buildWindow();

    QLabel *m_versionLabel = nullptr;
    QVCustomButton *m_closeButton = nullptr;
    QVCustomButton *m_helpButton = nullptr;
};
