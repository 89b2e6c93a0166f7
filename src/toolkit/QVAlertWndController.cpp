/*
 * Builds a message box on top of the dialog frame and offers static calls that show one and wait
 * for it. The static calls all go through present, which hops to the main thread, builds a local
 * alert there and runs it. The constructor creates the widgets first, then hands titles and
 * callbacks to the frame, and places the message last. showMessage derives the whole geometry from
 * the wrapped height of the text, so the dialog's size follows the message.
 */
#include "toolkit/QVAlertWndController.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/ToolkitImages.h"
#include "toolkit/WindowPlacement.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kAlertWidth = 420;
constexpr int kIconSize = 40;
constexpr int kSideMargin = 30;
constexpr int kIconTextGap = 16;
constexpr int kBodyMinHeight = 100;
constexpr int kBodyVerticalMargin = 24;
// Title line and top line above the body, bottom line and button row below it.
constexpr int kFrameHeight = 55 + 81;

// Runs work on the main thread and waits for it.
void onMainThread(const std::function<void()> &work)
{
    // A blocking queued call to the caller's own thread would deadlock, so on the main thread the
    // work runs directly. From another thread the call returns after the main event loop has run
    // the work.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
        return;
    }
    work();
}

void present(const QString &title, const QString &message, const QString &cancelTitle,
             QVAlertWndController::Callback cancelCallback, const QString &defineTitle,
             QVAlertWndController::Callback defineCallback, quint64 alertType)
{
    // Capturing by reference, and moving the callbacks out from inside, is sound because
    // onMainThread does not return before the work is done. The alert is a local, so it is
    // destroyed as soon as showDialogWindow returns.
    onMainThread([&] {
        QVAlertWndController alert(title, message, cancelTitle, std::move(cancelCallback), defineTitle,
                                   std::move(defineCallback), alertType);
        alert.setWindowLevel(QVDialogWindowController::kStatusWindowLevel);
        alert.showDialogWindow();
    });
}

// Translated here as well as by the alert, so that the texts are found with the others.
QString confirmTitle()
{
    return localizedString(QStringLiteral("确定"));
}

} // namespace

QVAlertWndController::QVAlertWndController(const QString &title, const QString &message,
                                           const QString &cancelTitle, Callback cancelCallback,
                                           const QString &defineTitle, Callback defineCallback,
                                           quint64 alertType, QWidget *parent)
    : QVDialogWindowController(parent)
{
    // Must come first: the pixmap and the message below are put into labels that this creates.
    buildContents();
    setDialogTitle(title);
    setCancelTitle(cancelTitle);
    setDefineTitle(defineTitle);
    setCancelClickCallback(std::move(cancelCallback));
    setDefineClickCallback(std::move(defineCallback));
    loadWindowIfNeeded();
    setAutoCloseWithDefineButton(true);
    styleConfirmButton(alertType);
    m_iconView->setPixmap(pz_imageNamed(iconNameForType(alertType)));
    // Set once the window is built, so that its translation walk leaves the message as given.
    showMessage(message);
}

QString QVAlertWndController::iconNameForType(quint64 alertType)
{
    switch (alertType) {
    case kWarning: return QStringLiteral("dialog_warning");
    case kError: return QStringLiteral("dialog_error");
    case kQuestion: return QStringLiteral("dialog_ask");
    default: return QStringLiteral("dialog_info");
    }
}

void QVAlertWndController::buildContents()
{
    QWidget *body = bodyView();
    m_iconView = new QLabel(body);
    m_iconView->setScaledContents(true);
    // The message scrolls where the alert would be higher than the screen (a long message on
    // a small or scaled-up screen), so that its buttons stay on the screen.
    m_infoScroll = new QScrollArea(body);
    m_infoScroll->setFrameShape(QFrame::NoFrame);
    m_infoScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_infoScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_infoScroll->setAutoFillBackground(false);
    m_infoScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget takes ownership of it. The scroll area is not set
    // to resize its widget, so showMessage has to give the label its size.
    m_infoView = new QLabel;
    m_infoScroll->setWidget(m_infoView);
    // The scroll area fills its widget's background; the panel shows through instead.
    m_infoView->setAutoFillBackground(false);
    m_infoView->setWordWrap(true);
    m_infoView->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps markup in a message from being interpreted: a quoted name holding angle brackets shows
    // as typed.
    m_infoView->setTextFormat(Qt::PlainText);
    m_infoView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_infoView->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    QPalette palette = m_infoView->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    m_infoView->setPalette(palette);
}

void QVAlertWndController::showMessage(const QString &message)
{
    // Messages quote names (users, signers, sign meanings, files); a character in them that is
    // not seen shows as its code, as wherever those names are shown, so that a direction
    // override cannot turn the message round or make one account's name pass for another's.
    m_infoView->setText(PlainText::shownLines(message));

    const int textLeft = kSideMargin + kIconSize + kIconTextGap;
    // 30 + 40 + 16 puts the text at x = 86, which leaves 420 - 86 - 30 = 304 for its width.
    const int textWidth = kAlertWidth - textLeft - kSideMargin;
    int textHeight = m_infoView->heightForWidth(textWidth);
    // A text 20 high needs 20 + 48 = 68 and gets the minimum body of 100; one 200 high gets a body
    // of 248, and the dialog becomes 248 + 136 = 384 high.
    int bodyHeight = std::max(kBodyMinHeight, textHeight + 2 * kBodyVerticalMargin);
    int labelWidth = textWidth;
    const QRect area = WindowPlacement::availableAreaOf(*this);
    // The limit never falls below the minimum body, even on a very low screen. An available height
    // of 600 allows a body of 600 - 136 = 464.
    const int highestBody = std::max(kBodyMinHeight, area.height() - kFrameHeight);
    // An empty area gives no usable screen height, so the body is then left unlimited.
    if (!area.isEmpty() && bodyHeight > highestBody) {
        bodyHeight = highestBody;
        // The scroll bar takes its width from the text. The narrower label may wrap into more
        // lines, so its height has to be measured again, or the end of the message could be cut
        // off.
        labelWidth = textWidth - m_infoScroll->verticalScrollBar()->sizeHint().width();
        textHeight = m_infoView->heightForWidth(labelWidth);
    }
    resize(kAlertWidth, bodyHeight + kFrameHeight);
    m_iconView->setGeometry(kSideMargin, (bodyHeight - kIconSize) / 2, kIconSize, kIconSize);
    // This is the visible part of the text. At the limit of 464 it is 416, and a label 1000 high
    // scrolls inside it.
    const int shownHeight = bodyHeight - 2 * kBodyVerticalMargin;
    m_infoScroll->setGeometry(textLeft, kBodyVerticalMargin, textWidth, shownHeight);
    // A short text gets a label as high as the visible part, so that its vertical centring lines
    // it up with the icon: a text 20 high in the minimum body sits in a label of 52. A longer text
    // keeps its full height and scrolls.
    m_infoView->resize(labelWidth, std::max(textHeight, shownHeight));
    m_infoScroll->verticalScrollBar()->setValue(0);
}

// Recolours the confirm button for warnings and errors; with other types it keeps the colours it
// already has.
void QVAlertWndController::styleConfirmButton(quint64 alertType)
{
    QVCustomButton *button = defineButton();
    const auto hex = [](const char *digits) { return colorWithStringForMac(QString::fromLatin1(digits), 1.0); };
    if (alertType == kWarning) {
        button->setBackgroundGradient(QVCustomButton::gradient(hex("E99F7D"), hex("E67E5B")));
        button->setTitleColor(hex("ffffff"));
        button->setBoardColor(hex("E37643"));
    } else if (alertType == kError) {
        button->setBackgroundGradient(QVCustomButton::gradient(hex("#E97D7D"), hex("#E65B5B")));
        button->setTitleColor(hex("ffffff"));
        button->setBoardColor(hex("#E34343"));
    }
    button->update();
}

void QVAlertWndController::showWithTitle(const QString &title, const QString &message, const QString &cancelTitle,
                                         Callback cancelCallback, const QString &defineTitle,
                                         Callback defineCallback, quint64 alertType)
{
    present(title, message, cancelTitle, std::move(cancelCallback), defineTitle, std::move(defineCallback),
            alertType);
}

void QVAlertWndController::showInfoWithTitle(const QString &title, const QString &message)
{
    present(title, message, {}, {}, confirmTitle(), {}, kInformation);
}

void QVAlertWndController::showInfoMessage(const QString &message)
{
    // The title is looked up here, while the message is passed on as the caller gave it.
    present(localizedString(QStringLiteral("提示")), message, {}, {}, confirmTitle(), {}, kInformation);
}

void QVAlertWndController::showInfoWithTitle(const QString &title, const QString &message, Callback defineCallback)
{
    present(title, message, {}, {}, confirmTitle(), std::move(defineCallback), kInformation);
}

void QVAlertWndController::showWarningWithTitle(const QString &title, const QString &message,
                                                Callback defineCallback)
{
    present(title, message, {}, {}, confirmTitle(), std::move(defineCallback), kWarning);
}

// The button titles come before the message here, unlike in showWithTitle. All four are strings,
// so the compiler does not notice a swap. The cancel button gets a title but no callback.
void QVAlertWndController::showWarningWithTitle(const QString &title, const QString &defineString,
                                                const QString &cancelString, const QString &message,
                                                Callback defineCallback)
{
    present(title, message, cancelString, {}, defineString, std::move(defineCallback), kWarning);
}

void QVAlertWndController::showErrorWithTitle(const QString &title, const QString &message, Callback defineCallback)
{
    present(title, message, {}, {}, confirmTitle(), std::move(defineCallback), kError);
}
