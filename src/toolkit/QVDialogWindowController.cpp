/*
 * Gives a frameless dialog its own title bar, close button, body area and row of one or two
 * buttons. The getters create each view on first use, and layoutFrame places whichever exist,
 * again after every resize and button title. A button appears once it has been given a title. The
 * close button, Escape, the cancel button and the window system's close all meet in
 * closeWindowClick, while Enter and the define button meet in defineButtonClick. Both decide from
 * the owner's callback and the auto-close flag whether the window closes, which ends a modal run.
 */
#include "toolkit/QVDialogWindowController.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/PZTextField.h"
#include "toolkit/PZView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/RoundedWindowMask.h"
#include "toolkit/TitleText.h"
#include "toolkit/ToolkitImages.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// At the initial 420 by 240 the body runs from 55 to 159, the lower line lies at 159, and the
// buttons stand from 180 to 218.
constexpr int kTitleHeight = 54;
constexpr int kTitleLeft = 30;
constexpr int kTitleRight = 50;
constexpr int kCloseSize = 20;
constexpr int kCloseTop = 18;
constexpr int kCloseRight = 30;
constexpr int kButtonRowHeight = 80;
constexpr int kButtonTopGap = 20;
constexpr int kButtonRight = 31;
constexpr int kButtonGap = 20;
constexpr int kCancelWidth = 68;
constexpr int kDefineWidth = 100;
constexpr int kButtonHeight = 38;
constexpr int kCornerRadius = 12;

// The button's width, or wider where its title needs more (longer translations): the
// title is centred with 5 points free on either side, a little more keeps it off the
// rounded corners.
int dialogButtonWidth(const QVCustomButton &button, int width)
{
    constexpr int kTitleMargin = 14;
    const double title = TitleText::measure(TitleText::displayTitle(button.text()), button.titleFont()).width();
    // A title measured at 61.2 counts as 62 and needs 62 + 28 = 90, so a button of 68 becomes 90
    // wide while one of 100 keeps its width.
    return std::max(width, int(std::ceil(title)) + 2 * kTitleMargin);
}

} // namespace

QVDialogWindowController::QVDialogWindowController(QWidget *parent)
    : QVBaseWindowController(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Leaves the window see-through outside the rounded corners of the content view.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(420, 240);
}

// The other views are children of this one, so asking for any of them first creates it. Qt's
// parent ownership deletes them all with the window.
PZView *QVDialogWindowController::contentView()
{
    if (!m_contentView) {
        m_contentView = new PZView(this);
        m_contentView->setGeometry(rect());
    }
    return m_contentView;
}

QWidget *QVDialogWindowController::bodyView()
{
    if (!m_bodyView) {
        m_bodyView = new QWidget(contentView());
        // A subclass may fill the body as soon as it gets it, so it has its real size at once; the
        // other getters leave placing to a later layoutFrame.
        layoutFrame();
    }
    return m_bodyView;
}

PZTextField *QVDialogWindowController::titleTF()
{
    if (!m_titleTF) {
        m_titleTF = new PZTextField(contentView());
        m_titleTF->setTextInteractionFlags(Qt::NoTextInteraction);
        m_titleTF->setFont(pz_systemFontOfSize(16, 0.3));
        m_titleTF->setTextColor(colorWithStringForMac(QStringLiteral("13161B"), 1.0));
    }
    return m_titleTF;
}

QPushButton *QVDialogWindowController::closeButton()
{
    if (!m_closeButton) {
        auto *button = new PZButton(contentView());
        button->setNorImage(pz_imageNamed(QStringLiteral("编组 6备份")));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, &QVDialogWindowController::closeWindowClick);
        m_closeButton = button;
    }
    return m_closeButton;
}

PZView *QVDialogWindowController::topLine()
{
    if (!m_topLine) {
        m_topLine = new PZView(contentView());
        m_topLine->setBackgroundColor(colorWithStringForMac(QStringLiteral("979797"), 0.5));
    }
    return m_topLine;
}

PZView *QVDialogWindowController::bottonLine()
{
    if (!m_bottonLine) {
        m_bottonLine = new PZView(contentView());
        m_bottonLine->setBackgroundColor(colorWithStringForMac(QStringLiteral("979797"), 0.5));
    }
    return m_bottonLine;
}

QVCustomButton *QVDialogWindowController::cancelButton()
{
    if (!m_cancelButton) {
        m_cancelButton = new QVCustomButton(contentView());
        m_cancelButton->setCustomState(QVCustomButton::kSecondary);
        // Hidden until setCancelTitle gives it a title.
        m_cancelButton->hide();
        // The button hands out copies of its callback, and a copy that outlives the window then
        // does nothing.
        QPointer<QVDialogWindowController> self(this);
        m_cancelButton->setClickCallback([self] {
            if (self)
                self->closeWindowClick();
        });
    }
    return m_cancelButton;
}

QVCustomButton *QVDialogWindowController::defineButton()
{
    if (!m_defineButton) {
        m_defineButton = new QVCustomButton(contentView());
        m_defineButton->setCustomState(QVCustomButton::kPrimary);
        m_defineButton->hide();
        QPointer<QVDialogWindowController> self(this);
        m_defineButton->setClickCallback([self] {
            if (self)
                self->defineButtonClick();
        });
    }
    return m_defineButton;
}

void QVDialogWindowController::windowDidLoad()
{
    // The base translates the widgets that exist by now. Titles set later are translated by their
    // setters.
    QVBaseWindowController::windowDidLoad();
    // Loading sets this whatever it was before, so a different choice has to be made after the
    // window has loaded.
    m_autoCloseWithDefineButton = true;
    contentView()->setBackgroundColor(Qt::white);
    contentView()->setCornerRadius(kCornerRadius);
    titleTF();
    closeButton();
    topLine();
    bottonLine();
    cancelButton();
    defineButton();
    bodyView();
    layoutFrame();
}

void QVDialogWindowController::setDialogTitle(const QString &title)
{
    titleTF()->setText(localizedString(title));
}

void QVDialogWindowController::setCancelTitle(const QString &title)
{
    const QString translated = localizedString(title);
    // An empty title changes nothing, so it cannot take away a button that is already shown.
    if (translated.isEmpty())
        return;
    // Loading comes first so that its translation walk is over before the translated text is on
    // the button.
    loadWindowIfNeeded();
    m_cancelTitle = translated;
    cancelButton()->setText(translated);
    cancelButton()->show();
    layoutFrame();
}

void QVDialogWindowController::setDefineTitle(const QString &title)
{
    const QString translated = localizedString(title);
    if (translated.isEmpty())
        return;
    loadWindowIfNeeded();
    m_defineTitle = translated;
    defineButton()->setText(translated);
    defineButton()->show();
    // A new title can change this button's width, and the define button stands to its left.
    layoutFrame();
}

void QVDialogWindowController::setWindowLevel(int level)
{
    m_windowLevel = level;
    // Zero and negative levels clear the hint. Qt hides a visible window when its flags change, so
    // the level belongs before the showing.
    setWindowFlag(Qt::WindowStaysOnTopHint, level > 0);
}

void QVDialogWindowController::layoutFrame()
{
    // A resize can arrive before any view has been created, and the checks below allow for a
    // window that has only some of them.
    if (!m_contentView)
        return;
    const int w = width();
    const int h = height();
    m_contentView->setGeometry(0, 0, w, h);
    if (m_titleTF)
        m_titleTF->setGeometry(kTitleLeft, 0, std::max(0, w - kTitleLeft - kTitleRight), kTitleHeight);
    if (m_closeButton)
        m_closeButton->setGeometry(w - kCloseRight - kCloseSize, kCloseTop, kCloseSize, kCloseSize);
    if (m_topLine)
        m_topLine->setGeometry(0, kTitleHeight, w, 1);
    const int bottomLineTop = h - kButtonRowHeight - 1;
    if (m_bottonLine)
        m_bottonLine->setGeometry(0, bottomLineTop, w, 1);
    // Below a window height of 136 nothing is left between the two lines, and the body gets height
    // 0 rather than a negative one.
    if (m_bodyView)
        m_bodyView->setGeometry(0, kTitleHeight + 1, w, std::max(0, bottomLineTop - kTitleHeight - 1));
    const int buttonTop = bottomLineTop + 1 + kButtonTopGap;
    // The stored title decides, not the button's visibility, which is also false while the window
    // itself is hidden.
    const bool hasCancel = !m_cancelTitle.isEmpty();
    const int cancelWidth = m_cancelButton ? dialogButtonWidth(*m_cancelButton, kCancelWidth) : kCancelWidth;
    if (m_cancelButton && hasCancel)
        m_cancelButton->setGeometry(w - kButtonRight - cancelWidth, buttonTop, cancelWidth, kButtonHeight);
    if (m_defineButton && !m_defineTitle.isEmpty()) {
        // At width 420 with a cancel button of 68, that one starts at 321 and the define button
        // ends at 301, starting at 201. Without a cancel button it moves into the corner and ends
        // at 389.
        const int right = hasCancel ? w - kButtonRight - cancelWidth - kButtonGap : w - kButtonRight;
        const int defineWidth = dialogButtonWidth(*m_defineButton, kDefineWidth);
        m_defineButton->setGeometry(right - defineWidth, buttonTop, defineWidth, kButtonHeight);
    }
}

void QVDialogWindowController::resizeEvent(QResizeEvent *event)
{
    QVBaseWindowController::resizeEvent(event);
    layoutFrame();
    // The mask is cut for one size, so each resize needs a new one.
    applyRoundedWindowMask(this, kCornerRadius);
}

int QVDialogWindowController::showDialogWindow()
{
    loadWindowIfNeeded();
    // Loading centred the window once; its size may have changed since, or this may be a later
    // showing.
    centerOnScreen();
    return runModal();
}

void QVDialogWindowController::defineButtonClick()
{
    // The callback may delete the window. The guard is tested before the flag, because reading a
    // member of a deleted window would be undefined.
    QPointer<QVDialogWindowController> self(this);
    if (m_defineClickCallback) {
        // A copy, so that the callback may replace itself while it runs.
        const std::function<void()> callback = m_defineClickCallback;
        callback();
        if (!self || !m_autoCloseWithDefineButton)
            return;
    }
    // Reached without a callback too, whatever the auto-close flag says.
    windowModelClose();
}

void QVDialogWindowController::closeWindowClick()
{
    if (!m_cancelClickCallback) {
        windowModelClose();
        return;
    }
    // Unlike the define button, the window closes before its callback runs, so the callback finds
    // it closed and may open another. The local copy means that no member is needed after closing.
    // With auto-close off the callback has to close the window itself.
    const std::function<void()> callback = m_cancelClickCallback;
    if (m_autoCloseWithDefineButton)
        windowModelClose();
    callback();
}

void QVDialogWindowController::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // QDialog would reject the dialog on Escape and pass by the cancel callback.
        event->accept();
        closeWindowClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted even when nothing happens, so that QDialog does not look for a default button
        // to press.
        event->accept();
        // This path does not go through the button's click, so its checks for being shown, enabled
        // and active are made here.
        if (m_defineButton && !m_defineTitle.isEmpty() && m_defineButton->isEnabled()
            && m_defineButton->customState() != QVCustomButton::kInactive)
            defineButtonClick();
        return;
    default:
        QVBaseWindowController::keyPressEvent(event);
    }
}

void QVDialogWindowController::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4) is the close button.
    if (event->spontaneous()) {
        // Refused first, because closeWindowClick may leave the window open when auto-close is
        // off. A close made by the program goes on to the base.
        event->ignore();
        closeWindowClick();
        return;
    }
    QVBaseWindowController::closeEvent(event);
}

void QVDialogWindowController::showEvent(QShowEvent *event)
{
    QVBaseWindowController::showEvent(event);
    activateWindow();
    // The dialog's custom buttons take no focus. With no focused child the window takes it, so
    // that Escape and Enter reach keyPressEvent.
    if (!focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
}
