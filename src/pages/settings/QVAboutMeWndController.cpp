/*
 * Builds a frameless modal window of fixed size and routes its two buttons. The constructor
 * creates all the widgets, but the version label stays empty until windowDidLoad() fills it.
 * showAboutMeWindow() loads the window, places it and then runs it, in that order. A click on help
 * passes through aboutMe() and showHelp() to an opener that all instances share and that
 * setHelpOpener() installs.
 */
#include "pages/settings/QVAboutMeWndController.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/PZView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/RoundedWindowMask.h"
#include "toolkit/ViewTag.h"
#include "toolkit/WindowPlacement.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAbout, "corvane.about")

namespace {

// One opener for the whole program, not one for each window. As a static inside a function it is
// created on first use, so it can be installed before any window exists and does not depend on the
// order in which globals are initialised.
QVAboutMeWndController::HelpOpener &helpOpener()
{
    static QVAboutMeWndController::HelpOpener opener;
    return opener;
}

QLabel *textLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    return label;
}

} // namespace

QVAboutMeWndController::QVAboutMeWndController(QWidget *parent)
    : QVBaseWindowController(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    // Lets whatever is behind the window show through where the rounded panel leaves the corners
    // empty.
    setAttribute(Qt::WA_TranslucentBackground);
    buildWindow();
}

void QVAboutMeWndController::buildWindow()
{
    setFixedSize(kWidth, kHeight);
    // The mask and the panel below use the same radius of 12; with different values the panel's
    // corners would be cut off or leave a gap.
    applyRoundedWindowMask(this, 12);
    auto *panel = new PZView(this);
    panel->setCornerRadius(12);
    auto *outer = new QVBoxLayout(this);
    // Without margins the panel covers the whole window, so its rounded outline is the window's.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    QLabel *name = textLabel(pz_systemFontOfSize(26, 0.3), panel);
    name->setText(QCoreApplication::applicationName());
    setViewTag(name, kLocalizationSkipTag);
    m_versionLabel = textLabel(OMBFontManeger::sharedInstance().fontPingfangRegular14(), panel);
    QLabel *copyright = textLabel(OMBFontManeger::sharedInstance().fontPingfangRegular12(), panel);
    copyright->setText(QStringLiteral("温湿度数据记录仪管理软件"));

    m_helpButton = new QVCustomButton(QStringLiteral("帮助文档"), panel);
    m_closeButton = new QVCustomButton(QStringLiteral("确定"), panel);
    m_closeButton->setCustomState(QVCustomButton::kPrimary);
    for (QVCustomButton *button : {m_helpButton, m_closeButton})
        button->setFixedSize(110, 38);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_helpButton);
    buttons->addSpacing(20);
    buttons->addWidget(m_closeButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(30, 40, 30, 30);
    // Free height is shared 2 to 3 between the space above the texts and the space below them,
    // which puts the texts a little above the middle. The buttons stay at the bottom.
    layout->addStretch(2);
    layout->addWidget(name);
    layout->addSpacing(12);
    layout->addWidget(m_versionLabel);
    layout->addSpacing(6);
    layout->addWidget(copyright);
    layout->addStretch(3);
    layout->addLayout(buttons);

    m_helpButton->setClickCallback([this] { aboutMe(); });
    m_closeButton->setClickCallback([this] { closeWnd(); });
}

void QVAboutMeWndController::windowDidLoad()
{
    QVBaseWindowController::windowDidLoad();
    // The arguments fill the placeholders in order: the translated word first, then the version.
    m_versionLabel->setText(formatText(QStringLiteral("%@ V%@"),
                                       {localizedString(QStringLiteral("版本")), getAppVersion()}));
}

QString QVAboutMeWndController::getAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QPoint QVAboutMeWndController::originOnScreen(const QRect &area)
{
    // An area of 1920 x 1040 at (0, 0) gives x = 960 - 240 = 720 and y = 520 - 180 = 340. Adding
    // the area's own origin keeps this right where a panel or menu bar shifts it. In an area only
    // 400 wide x would be -40, which is why the result still passes through keptWithin().
    const QRect centred(QPoint(area.x() + area.width() / 2 - kWidth / 2, area.y() + area.height() / 2 - kHeight / 2),
                        QSize(kWidth, kHeight));
    return WindowPlacement::keptWithin(centred, area).topLeft();
}

void QVAboutMeWndController::showAboutMeWindow()
{
    loadWindowIfNeeded();
    // Without a screen the pointer is null and the window keeps its position. The move has to come
    // before runModal(), which returns only after the window has closed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(originOnScreen(screen->availableGeometry()));
    runModal();
}

void QVAboutMeWndController::closeWnd()
{
    windowModelClose();
}

void QVAboutMeWndController::aboutMe()
{
    showHelp();
}

void QVAboutMeWndController::showHelp()
{
    // An empty std::function tests as false; calling it would throw, so that case only logs a
    // warning.
    if (const HelpOpener &opener = helpOpener()) {
        opener();
        return;
    }
    qCWarning(lcAbout) << "no help opener installed";
}

void QVAboutMeWndController::setHelpOpener(HelpOpener opener)
{
    // Replaces the opener for windows that already exist as well, since showHelp() looks it up at
    // each click.
    helpOpener() = std::move(opener);
}
