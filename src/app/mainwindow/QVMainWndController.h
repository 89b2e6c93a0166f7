#pragma once

#include <QMainWindow>

class QVMainViewController;

// The program's one main window, titled "CorvaneLog V<version>" in every language. Its
// content, the main view controller, is made when the window is first needed. It opens
// 1450 x 1000 on screens larger than 1280 x 800 and 1200 x 700 otherwise, never larger than
// the screen's available area, cannot be made smaller than 1200 x 700 (where the screen
// allows it) and offers no full-screen mode.
class QVMainWndController : public QMainWindow
{
    Q_OBJECT
public:
    // Windows with exactly this title are closed when the main window is shown.
    static const QString kCompanyWindowTitle;

    explicit QVMainWndController(QWidget *parent = nullptr);
    ~QVMainWndController() override;

    void loadWindowIfNeeded();
    // Shows the window in front with the keyboard focus, then closes the company's windows.
    void showMainPageWindow();
    // Sizes and places the window for its screen.
    void initWindow();

    QVMainViewController *mainVC() const { return m_mainVC; }
    void setMainVC(QVMainViewController *controller);

protected:
    void changeEvent(QEvent *event) override;

private:
    QVMainViewController *m_mainVC = nullptr;
    bool m_windowLoaded = false;
};
