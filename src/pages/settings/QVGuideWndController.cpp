/*
 * Shows a welcome window at start-up that closes by itself after a set time. showGuideFinish()
 * creates it, hands it the callback and runs it modally. Loading the window starts a timer, and
 * both its timeout and the skip button go through endGuide(). All ways of closing meet in done(),
 * which stops the timer and then runs the callback. The display time is shared by all instances.
 */
#include "pages/settings/QVGuideWndController.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The getter and the setter both work on this one value. It is read when a window loads, so a
// change leaves a timer that is already running as it is.
std::chrono::milliseconds &duration()
{
    static std::chrono::milliseconds value = QVGuideWndController::kDefaultDisplayDuration;
    return value;
}

} // namespace

QVGuideWndController::QVGuideWndController(QWidget *parent)
    : QVBaseWindowController(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    buildWindow();
}

QVGuideWndController::~QVGuideWndController() = default;

std::chrono::milliseconds QVGuideWndController::displayDuration()
{
    return duration();
}

void QVGuideWndController::setDisplayDuration(std::chrono::milliseconds value)
{
    duration() = value;
}

void QVGuideWndController::buildWindow()
{
    setFixedSize(560, 340);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PZColorManager::sharedManager().blueBackgroundColor());
    // The labels inherit white text from the window's palette. A push button takes its text colour
    // from another palette role, so the skip button gets white from its style sheet.
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto *welcome = new QLabel(QStringLiteral("欢迎使用"), this);
    welcome->setFont(pz_systemFontOfSize(16, 0.0));
    welcome->setAlignment(Qt::AlignCenter);
    m_appNameLabel = new QLabel(this);
    m_appNameLabel->setFont(pz_systemFontOfSize(30, 0.3));
    m_appNameLabel->setAlignment(Qt::AlignCenter);

    m_notShowButton = new QCheckBox(QStringLiteral("下次启动不再显示"), this);
    m_notShowButton->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    // Starts from the stored choice. setChecked() does not emit clicked(), the signal notShow() is
    // connected to, so building the window never writes the setting back.
    m_notShowButton->setChecked(QVUserManager::shareInstance()->skipGuide());
    m_skipButton = new QPushButton(QStringLiteral("跳过"), this);
    m_skipButton->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    m_skipButton->setCursor(Qt::PointingHandCursor);
    m_skipButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                               " border: 1px solid rgba(255,255,255,160); border-radius: 12px;"
                                               " padding: 4px 16px; }"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_notShowButton);
    bottom->addStretch();
    bottom->addWidget(m_skipButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 24);
    layout->addStretch(2);
    layout->addWidget(welcome);
    layout->addSpacing(10);
    layout->addWidget(m_appNameLabel);
    layout->addStretch(3);
    layout->addLayout(bottom);

    connect(m_skipButton, &QPushButton::clicked, this, &QVGuideWndController::skipPage);
    connect(m_notShowButton, &QCheckBox::clicked, this, &QVGuideWndController::notShow);
}

void QVGuideWndController::windowDidLoad()
{
    QVBaseWindowController::windowDidLoad();
    auto *timer = new QTimer(this);
    // One timeout is enough to close the window. The timer is a child of the window and is
    // destroyed with it even if it never fires.
    timer->setSingleShot(true);
    timer->setInterval(displayDuration());
    connect(timer, &QTimer::timeout, this, &QVGuideWndController::endGuide);
    timer->start();
    m_timer = timer;
    m_appNameLabel->setText(getAppName());
}

QString QVGuideWndController::getAppName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? localizedString(QStringLiteral("Haldervorn数据中心")) : name;
}

void QVGuideWndController::showGuideFinish(Callback callback)
{
    // The window lives on the stack, which works because showGuideWindow() returns only after it
    // has closed. The callback runs inside done(), while the object still exists.
    QVGuideWndController guide;
    guide.setCallback(std::move(callback));
    guide.showGuideWindow();
}

void QVGuideWndController::showGuideWindow()
{
    runModal();
}

void QVGuideWndController::skipPage()
{
    endGuide();
}

void QVGuideWndController::notShow()
{
    // Stored at each click instead of on closing, so the choice is kept even when the timer ends
    // the guide.
    QVUserManager::shareInstance()->setSkipGuide(m_notShowButton->isChecked());
}

void QVGuideWndController::endGuide()
{
    windowModelClose();
}

void QVGuideWndController::stopTimer()
{
    // The check allows repeated calls, and calls before the window has loaded a timer.
    if (m_timer) {
        m_timer->stop();
        // This can run inside the timer's own timeout signal, where deleting the sender at once
        // would be unsafe; deleteLater() waits for the event loop.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void QVGuideWndController::done(int result)
{
    // Every way the window closes (timer, skip, Escape, the window manager) ends the guide
    // and hands start-up on, once.
    stopTimer();
    // The base class finishes closing first, so start-up continues with the guide out of the way.
    QVBaseWindowController::done(result);
    // The member is emptied before the call, so a callback that leads back into done() finds
    // nothing left to run. The local copy keeps the function alive while it executes.
    if (Callback callback = std::exchange(m_callback, {}))
        callback();
}
