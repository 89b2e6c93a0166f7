/*
 * Shows a running transfer in a small fixed-size window with a bar, counts, an optional note and a
 * cancel button. Reports come in through setProgress, which also records the logger they belong
 * to; cancel and deviceUnplugged later raise the cancel flags on that logger. The window either
 * hides at once or, when a cancelling title is set, waits in a cancelling state until hideHud is
 * called. hideHud returns everything to idle, so one window can serve several transfers.
 */
#include "frame/progress/QVProgressViewController.h"

#include "frame/progress/ProgressLook.h"
#include "frame/progress/ProgressTexts.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVGGProgressBar.h"
#include "toolkit/WindowPlacement.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 480;
// The height without a note; setNote adds to it.
constexpr int kWindowHeight = 190;
constexpr int kRowSpacing = 14;
// The texts stand 30 points in from either side.
constexpr int kTextWidth = kWindowWidth - 2 * 30;

} // namespace

QVProgressViewController::QVProgressViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    build();
}

void QVProgressViewController::build()
{
    setFixedSize(kWindowWidth, kWindowHeight);
    // Without this Qt would not paint the white set in the palette below.
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, Qt::white);
    setPalette(face);

    const QColor text = PZColorManager::sharedManager().mainTextColor();
    m_titleLabel = new QLabel(this);
    m_titleLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium14());
    m_progressView = new QVGGProgressBar(this);
    m_progressView->setFixedHeight(10);
    m_progressLabel = new QLabel(this);
    // Keeps the bar's length steady while the percentage grows from one digit to three, as long as
    // the text fits this width.
    m_progressLabel->setMinimumWidth(56);
    m_progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel = new QLabel(this);
    m_noteLabel = new QLabel(this);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->hide();
    m_cancelButton = new QVCustomButton(QStringLiteral("取消"), this);
    m_cancelButton->setFixedSize(100, 38);
    for (QLabel *label : {m_titleLabel, m_progressLabel, m_countLabel, m_noteLabel}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, text);
        label->setPalette(colours);
        if (label != m_titleLabel)
            label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    }

    // The bar draws half its thickness in from its ends; its row starts that much further
    // left, so the drawn bar lines up with the texts.
    const int barInset = int(kBarThickness / 2);
    const auto indented = [barInset](QWidget *widget, Qt::Alignment alignment = {}) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(barInset, 0, 0, 0);
        row->addWidget(widget, 1, alignment);
        return row;
    };
    auto *column = new QVBoxLayout(this);
    // The margin gives up barInset and indented adds it back for every row but the bar's. With an
    // inset of 4, the bar's row starts at 26 and the texts at 26 + 4 = 30.
    column->setContentsMargins(30 - barInset, 24, 30, 20);
    column->setSpacing(kRowSpacing);
    column->addLayout(indented(m_titleLabel));
    auto *barRow = new QHBoxLayout;
    barRow->setSpacing(0);
    barRow->addWidget(m_progressView, 1);
    barRow->addWidget(m_progressLabel);
    column->addLayout(barRow);
    column->addLayout(indented(m_countLabel));
    column->addLayout(indented(m_noteLabel));
    // Takes up the spare height, which keeps the cancel button at the bottom.
    column->addStretch(1);
    column->addLayout(indented(m_cancelButton, Qt::AlignRight));
}

void QVProgressViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setWindowTitle(QString());
    styleProgressParts({m_titleLabel, m_progressLabel, m_countLabel, m_progressView}, m_titleString,
                       kBarThickness);
    m_cancelButton->setClickCallback([this] { cancel(); });
    // The notification carries the location of the unplugged device as text, which deviceUnplugged
    // compares with the logger being followed.
    NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDisconnect), this,
                                                 [this](const Notification &note) {
                                                     deviceUnplugged(note.object.toString());
                                                 });
}

void QVProgressViewController::display(const ProgressTexts &texts)
{
    showProgressTexts({m_titleLabel, m_progressLabel, m_countLabel, m_progressView}, texts);
}

void QVProgressViewController::setProgress(DevicePtr device, qint64 total, qint64 current)
{
    // Queued, so a transfer may report from its own thread while the widgets are touched only in
    // the window's thread. The call returns before anything is shown, and the captured pointer
    // keeps the logger alive until then. Qt drops the queued call if the window is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, device = std::move(device), total, current] {
            QVBaseViewController::setDevice(device);
            display(ProgressTexts::forReport(total, current));
        },
        Qt::QueuedConnection);
}

void QVProgressViewController::setNote(const QString &note)
{
    m_noteLabel->setText(note);
    m_noteLabel->setVisible(!note.isEmpty());
    // Measured at the fixed text width of 480 - 60 = 420, so it does not depend on the layout
    // having run. A note 34 high makes the window 190 + 34 + 14 = 238 high; an empty one brings it
    // back to 190.
    const int extra = note.isEmpty() ? 0 : m_noteLabel->heightForWidth(kTextWidth) + kRowSpacing;
    setFixedSize(kWindowWidth, kWindowHeight + extra);
    // Grown under the bottom of a low screen, its cancel button would be out of reach.
    if (isWindow() && isVisible())
        WindowPlacement::keepOnScreen(*this);
}

void QVProgressViewController::hideHud()
{
    display(ProgressTexts::idle());
    setNote(QString());
    // The saved title is valid only in the cancelling state; restoring it at other times would put
    // a stale or empty title on the window.
    if (m_cancelling) {
        // Shown again for the next transfer, the window reads as it did before this one.
        m_cancelling = false;
        m_titleLabel->setText(m_titleBeforeCancel);
        m_cancelButton->setEnabled(true);
    }
    hide();
}

// Decides how the window reacts to a cancelled transfer. Without a cancelling title it hides at
// once; with one it stays up, its button disabled, until hideHud ends that state.
void QVProgressViewController::transferCancelled()
{
    if (m_cancellingTitle.isEmpty()) {
        hideHud();
        return;
    }
    // A second call, such as an unplug after a click on cancel, would otherwise save the
    // cancelling text as the title to restore.
    if (m_cancelling)
        return;
    m_cancelling = true;
    m_titleBeforeCancel = m_titleLabel->text();
    m_titleLabel->setText(localizedString(m_cancellingTitle));
    m_cancelButton->setEnabled(false);
}

void QVProgressViewController::presentAsModalWindow(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    // These flags ask for a title bar without a close button. Changing the parent also hides the
    // window, so it has to be shown again below.
    setParent(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Set while the window is hidden, because Qt applies a new modality only at the next showing.
    setWindowModality(Qt::ApplicationModal);
    // Loading fills in the title and idle texts and connects the button before the window appears.
    loadViewIfNeeded();
    if (window) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(window->geometry().center());
        move(frame.topLeft());
    }
    // Over the middle of its owner, as far as the screen goes: an owner larger than the
    // screen, or partly off it, would take the window's title and cancel button along.
    WindowPlacement::keepOnScreen(*this);
    QWidget::show();
    // Repeated because the size of the title bar and borders is not known to Qt until the window
    // is shown.
    WindowPlacement::keepOnScreen(*this);
    raise();
    activateWindow();
}

void QVProgressViewController::closeEvent(QCloseEvent *event)
{
    // The window goes away with its transfer (hideHud, cancel, unplug); closing it from the
    // window manager would leave a running transfer without its cancel button.
    event->ignore();
}

void QVProgressViewController::cancel()
{
    // This copy keeps the logger alive for the whole method, even if the handler lets go of it
    // elsewhere.
    const DevicePtr followed = device();
    // Before the first report, and with no handler set, there is nothing to cancel and the button
    // has no effect.
    if (!followed && !m_cancelHandler)
        return;
    // Raised before the handler runs, so the handler already finds the transfer marked as
    // cancelled.
    if (followed)
        followed->cancelReadData = true;
    if (m_cancelHandler)
        m_cancelHandler();
    // In the other mode the window is left as it is here, and stays up until hideHud is called.
    if (!m_isUpdateDevice)
        return;
    // The cast gives null both for a logger of another kind and for no logger at all, so either
    // case skips the flag.
    if (auto *usb = dynamic_cast<UsbDevice *>(followed.get()))
        usb->cancelFwDown = true;
    transferCancelled();
}

// Reacts only to the followed logger. The location is expected in decimal digits: one at
// 0x14100000 matches the text "336592896".
void QVProgressViewController::deviceUnplugged(const QString &location)
{
    const DevicePtr followed = device();
    // Before the first report there is no logger, whose location reads as 0.
    const quint32 followedLocation = followed ? quint32(followed->location) : 0;
    if (location != QString::number(followedLocation))
        return;
    // Raises the same flags as cancel, but calls the handler only when a logger is followed.
    if (followed) {
        followed->cancelReadData = true;
        if (auto *usb = dynamic_cast<UsbDevice *>(followed.get()))
            usb->cancelFwDown = true;
        if (m_cancelHandler)
            m_cancelHandler();
    }
    // Only an update with a known logger may wait in the cancelling state; any other match closes
    // the window at once.
    if (m_isUpdateDevice && followed)
        transferCancelled();
    else
        hideHud();
}
