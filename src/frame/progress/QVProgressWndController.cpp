/*
 * Runs a frameless modal dialog that shows how far a transfer has come and lets the user stop it.
 * Reports enter through setProgress() or setShare(), are queued to the window's thread, and there
 * both refresh the display and set m_device. The cancel button, reject() and an unplug act on that
 * device by raising its flags; nothing here waits for the transfer, which has to look at them
 * itself. The title is read while the window loads, so it has to be set before showDialogWindow().
 */
#include "frame/progress/QVProgressWndController.h"

#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/ProgressLook.h"
#include "frame/progress/ProgressTexts.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVGGProgressBar.h"
#include "toolkit/WindowPlacement.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr double kBarThickness = 51.0;
// Room around the panel for its shadow.
constexpr int kShadowMargin = 16;

} // namespace

// The parts exist from construction on, so a report or an owner using the accessors reaches them
// before the window has loaded; windowDidLoad() styles and arranges them. They are children of the
// panel, itself a child of the window, so Qt deletes them with it.
QVProgressWndController::QVProgressWndController(QWidget *parent)
    : QVBaseWindowController(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without this the margin that holds the shadow, and the corners cut off by the panel's
    // radius, would be painted as an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    m_panel = new PZView(this);
    m_titleLabel = new QLabel(m_panel);
    m_progressView = new QVGGProgressBar(m_panel);
    m_progressLabel = new QLabel(m_panel);
    m_countLabel = new QLabel(m_panel);
    m_cancelButton = new QVCustomButton(QStringLiteral("取消"), m_panel);
}

void QVProgressWndController::windowDidLoad()
{
    QVBaseWindowController::windowDidLoad();
    // The panel's 480 by 190 plus 16 on each side gives a window of 512 by 222; placement() has to
    // reckon with the same margin.
    setFixedSize(kWidth + 2 * kShadowMargin, kHeight + 2 * kShadowMargin);
    m_panel->setGeometry(kShadowMargin, kShadowMargin, kWidth, kHeight);
    m_panel->setBackgroundColor(Qt::white);
    m_panel->setCornerRadius(12);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setColor(PZColorManager::sharedManager().shadowColor());
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(kShadowMargin);
    m_panel->setGraphicsEffect(shadow);

    const QColor text = PZColorManager::sharedManager().mainTextColor();
    m_titleLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium14());
    for (QLabel *label : {m_titleLabel, m_progressLabel, m_countLabel}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, text);
        label->setPalette(colours);
        if (label != m_titleLabel)
            label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    }
    m_progressView->setFixedHeight(10);
    // Keeps the percentage's column steady as long as the text fits, so the bar beside it does not
    // change length as digits are added.
    m_progressLabel->setMinimumWidth(56);
    m_progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cancelButton->setFixedSize(100, 38);
    // The bar draws half its thickness in from its ends; its row starts that much further
    // left, so the drawn bar lines up with the texts (as in the progress view).
    const int barInset = int(kBarThickness / 2);
    const auto indented = [barInset](QWidget *widget, Qt::Alignment alignment = {}) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(barInset, 0, 0, 0);
        row->addWidget(widget, 1, alignment);
        return row;
    };
    auto *column = new QVBoxLayout(m_panel);
    // barInset is 25 (51 / 2, cut to a whole number), so the column starts at 5. The bar's row
    // begins there and draws from about 30; the indented rows add 25 and begin at 30 too.
    column->setContentsMargins(30 - barInset, 24, 30, 20);
    column->setSpacing(14);
    column->addLayout(indented(m_titleLabel));
    auto *barRow = new QHBoxLayout;
    barRow->setSpacing(0);
    barRow->addWidget(m_progressView, 1);
    barRow->addWidget(m_progressLabel);
    column->addLayout(barRow);
    column->addLayout(indented(m_countLabel));
    column->addStretch(1);
    column->addLayout(indented(m_cancelButton, Qt::AlignRight));

    setWindowTitle(QString());
    styleProgressParts({m_titleLabel, m_progressLabel, m_countLabel, m_progressView}, m_titleString,
                       kBarThickness);
    m_cancelButton->setClickCallback([this] { cancel(); });
    NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDisconnect), this,
                                                 [this](const Notification &note) {
                                                     deviceUnplugged(note.object.toString());
                                                 });
}

void QVProgressWndController::display(const ProgressTexts &texts)
{
    showProgressTexts({m_titleLabel, m_progressLabel, m_countLabel, m_progressView}, texts);
}

void QVProgressWndController::setProgress(DevicePtr device, qint64 total, qint64 current)
{
    // Queued even when called on the window's own thread, so reports keep their order and m_device
    // is written on one thread. With the window as context object, Qt drops reports still pending
    // when it is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, device = std::move(device), total, current] {
            m_device = device;
            display(ProgressTexts::forReport(total, current));
        },
        Qt::QueuedConnection);
}

void QVProgressWndController::setShare(DevicePtr device, double share, qint64 total, qint64 current)
{
    QMetaObject::invokeMethod(
        this,
        [this, device = std::move(device), share, total, current] {
            m_device = device;
            display(ProgressTexts::forShare(share, total, current));
        },
        Qt::QueuedConnection);
}

QPoint QVProgressWndController::placement(const QRect &area)
{
    // Centred across, its panel's bottom edge 100 points above the middle of the area's
    // height; on a screen too low for that (a small one, or one scaled up), as high as the
    // area lets it stand.
    const int x = area.x() + area.width() / 2 - kWidth / 2;
    // In an area of 1920 by 1040 at the origin the panel goes to (720, 230) and the window to
    // (704, 214). In an area lower than 612 the window's top would lie above the area, and
    // keptWithin() has to move it.
    const int y = area.y() + area.height() / 2 - 100 - kHeight;
    const QRect window(QPoint(x - kShadowMargin, y - kShadowMargin),
                       QSize(kWidth + 2 * kShadowMargin, kHeight + 2 * kShadowMargin));
    return WindowPlacement::keptWithin(window, area).topLeft();
}

int QVProgressWndController::showDialogWindow()
{
    loadWindowIfNeeded();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    move(placement(screen ? screen->availableGeometry() : QRect()));
    return runModal();
}

void QVProgressWndController::cancel()
{
    // The device comes with the first report; until then there is no flag to set, and the window
    // stays open.
    if (!m_device)
        return;
    m_device->cancelReadData = true;
    // Firmware mode closes at once even with a cancelling title set, since that title is looked at
    // in the other branch only. For a device that is no UsbDevice just the read flag is set.
    if (m_isUpdateDevice) {
        if (auto *usb = dynamic_cast<UsbDevice *>(m_device.get()))
            usb->cancelFwDown = true;
    } else if (!m_cancellingTitle.isEmpty()) {
        m_titleLabel->setText(localizedString(m_cancellingTitle));
        m_cancelButton->setEnabled(false);
        return;
    }
    windowModelClose();
}

// Runs whatever callback the button holds at that moment, even while the button is greyed; a
// second run of cancel() then merely repeats the flag and the title. The base class's reject() is
// not called, so the window closes only if the callback closes it.
void QVProgressWndController::reject()
{
    // Closed any other way than by its owner, the window would leave the work running
    // unseen: it is the cancel button's, whatever its owner made it do.
    if (const auto cancelClicked = m_cancelButton->clickCallback())
        cancelClicked();
}

void QVProgressWndController::deviceUnplugged(const QString &location)
{
    // Before the first report the followed location counts as 0, so a notification for "0" passes
    // the comparison; hence the second test of m_device below. Locations are compared as decimal
    // text.
    const quint32 followed = m_device ? quint32(m_device->location) : 0;
    if (location != QString::number(followed))
        return;
    if (m_device) {
        m_device->cancelReadData = true;
        // Unlike cancel(), this raises the firmware flag in read mode too, and the window then
        // closes even if a cancelling title is set.
        if (auto *usb = dynamic_cast<UsbDevice *>(m_device.get()))
            usb->cancelFwDown = true;
    }
    windowModelClose();
}
