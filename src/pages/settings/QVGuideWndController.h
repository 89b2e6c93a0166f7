#pragma once

#include "toolkit/QVBaseWindowController.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The start guide: a small splash window with the application's name, shown modally once
// launching has finished. It ends by itself after displayDuration (5 s), or when the user
// skips it or closes it; ending closes the window and then runs the callback, exactly once,
// which carries start-up on. The do-not-show-again check box is stored at once
// (QVUserManager::setSkipGuide) and takes effect at the next launch.
class QVGuideWndController : public QVBaseWindowController
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit QVGuideWndController(QWidget *parent = nullptr);
    ~QVGuideWndController() override;

    // Creates the guide, keeps the callback and runs the guide modally; returns when it has
    // ended (the callback has run by then).
    static void showGuideFinish(Callback callback);

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void showGuideWindow();

    // The application's name; the translated fallback when the application has none (Qt
    // falls back to the program file's name first, so only an empty one gets there).
    static QString getAppName();

    // The one-shot timer that ends the guide; none before the window loads and after the
    // guide has ended.
    QTimer *timer() const { return m_timer; }
    QLabel *appNameLabel() const { return m_appNameLabel; }
    QPushButton *skipButton() const { return m_skipButton; }
    QCheckBox *notShowButton() const { return m_notShowButton; }

    void skipPage();
    void notShow();
    void endGuide();

    // How long the guide stays; tests shorten it.
    static std::chrono::milliseconds displayDuration();
    static void setDisplayDuration(std::chrono::milliseconds duration);
    static constexpr std::chrono::milliseconds kDefaultDisplayDuration{5000};

    void done(int result) override;

protected:
    void windowDidLoad() override;

private:
    void buildWindow();
    void stopTimer();

    QPointer<QTimer> m_timer;
    Callback m_callback;
    QLabel *m_appNameLabel = nullptr;
    QPushButton *m_skipButton = nullptr;
    QCheckBox *m_notShowButton = nullptr;
};
