/*
 * Runs a firmware upgrade as a chain of callbacks. The constructor starts the download, its finish
 * callback keeps the local file and sets a pause timer, the timer starts the worker thread, and
 * queued calls bring the worker's progress and result back to the dialog's thread. m_outcome and
 * m_cancelRequested are shared by these steps: the finish callback and the timer check them before
 * going on. Outcomes are settled in end(), which closes the dialog.
 */
#include "pages/firmware/QVFirmWareDownLoadVC.h"

#include "cloud/QVFileNet.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/firmware/FirmwareRing.h"
#include "toolkit/PZTextField.h"
#include "toolkit/QVCustomButton.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFirmware, "corvane.firmware")

namespace {

constexpr int kDownloadWidth = 420;
// The 140 is kRingSide and the 20 before it is the gap layoutBody() leaves above the ring, so
// these have to change together.
constexpr int kDownloadHeight = 54 + 1 + 20 + 140 + 20 + 81;
constexpr int kRingSide = 140;
constexpr int kCancelSide = 31;
// Shared by all dialogs and read when a download finishes, so a change made before then still
// counts.
int g_flashPauseMs = 1000;

} // namespace

QVFirmWareDownLoadVC::QVFirmWareDownLoadVC(const QString &title, const QString &url, DevicePtr device,
                                           const QString &cancelTitle, std::function<void()> cancelCallback,
                                           const QString &defineTitle, std::function<void()> defineCallback,
                                           QWidget *parent)
    : QVDialogWindowController(parent)
    , m_device(std::move(device))
    , m_cancelClickCallback(std::move(cancelCallback))
{
    m_circleView = new FirmwareRing(bodyView());
    // A finished download fills the ring as well; the check mark stays off until onFlashEnded()
    // knows the flash is done.
    m_circleView->setShowsCheckMark(false);
    loadWindowIfNeeded();
    setDialogTitle(title);
    setType(0);
    setCancelTitle(cancelTitle);
    setDefineTitle(defineTitle);
    // The confirm button exists but is never offered: the only choice is to cancel.
    defineButton()->hide();
    setDefineClickCallback(std::move(defineCallback));
    // Closing is decided here, not by the frame: a running flash must end first.
    setCancelClickCallback([this] { cancelUpgrade(); });
    setAutoCloseWithDefineButton(false);

    NotificationCenter::sharedInstance().observe(NotificationName::DeviceConnectionChanged, this,
                                                 [this](const Notification &notification) {
                                                     // A missing "connect" value reads as false and
                                                     // counts as a disconnect. Later notices have no
                                                     // effect, as cancelUpgrade() returns once an outcome
                                                     // is set.
                                                     if (!notification.userInfo.value(QStringLiteral("connect")).toBool())
                                                         cancelUpgrade();
                                                 });
    m_fwURL = url;
    startDownloadFW();
}

QVFirmWareDownLoadVC::~QVFirmWareDownLoadVC()
{
    // The worker reports to this object: it must have ended before the object goes.
    if (m_worker) {
        // Asks the transfer to stop, so that wait() need not last for the rest of the image. Calls
        // already queued to this object are dropped by Qt when it is destroyed.
        if (auto *usb = dynamic_cast<UsbDevice *>(m_device.get()))
            usb->cancelFwDown = true;
        m_worker->wait();
        delete m_worker;
    }
}

void QVFirmWareDownLoadVC::setFlashPauseMs(int ms)
{
    g_flashPauseMs = ms;
}

void QVFirmWareDownLoadVC::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kDownloadWidth, kDownloadHeight);
    layoutBody();
}

void QVFirmWareDownLoadVC::resizeEvent(QResizeEvent *event)
{
    QVDialogWindowController::resizeEvent(event);
    layoutBody();
}

void QVFirmWareDownLoadVC::layoutBody()
{
    if (!m_circleView)
        return;
    m_circleView->setGeometry((bodyView()->width() - kRingSide) / 2, 20, kRingSide, kRingSide);
    // Cancel spans the dialog.
    if (!cancelTitle().isEmpty()) {
        // Only x and width are changed: a dialog 420 wide gets a button of 420 - 62 = 358. The y
        // and height are taken as they stand, which is why the base class handles a resize first.
        const QRect button = cancelButton()->geometry();
        cancelButton()->setGeometry(kCancelSide, button.y(), width() - 2 * kCancelSide, button.height());
    }
}

void QVFirmWareDownLoadVC::setType(quint64 type)
{
    m_type = type;
    // Another value is stored but leaves the heading as it is.
    if (type == 0)
        titleTF()->setText(localizedString(QStringLiteral("正在下载固件")));
    else if (type == 1)
        titleTF()->setText(localizedString(QStringLiteral("正在更新固件")));
}

void QVFirmWareDownLoadVC::startDownloadFW()
{
    qCInfo(lcFirmware) << "startDownloadFW......";
    m_downloadFWTask = QVFileNet::downloadFW(m_fwURL);
    m_downloadFWTask->setProgressCallback([this](double fraction) {
        qCDebug(lcFirmware, "==>downloadFirmWare: fractionCompleted:%.2f", fraction);
        m_circleView->setFraction(fraction);
    });
    m_downloadFWTask->setFinishedCallback([this](const FileDownload::Result &result) {
        // The dialog may have ended before this result arrives; it must not end twice.
        if (m_outcome != Outcome::Running)
            return;
        if (!result.ok()) {
            // cancelUpgrade() ends the dialog itself. Should this callback run inside its cancel()
            // call, m_outcome is still Running, so the test above would not catch it.
            if (result.cancelled)
                return;
            const QString reason = result.error ? result.error->message : QString();
            qCWarning(lcFirmware).noquote() << "firmware download failed:" << reason;
            end(Outcome::DownloadFailed,
                localizedString(QStringLiteral("固件下载失败，记录仪未被改动。")) + QLatin1Char('\n') + reason);
            return;
        }
        qCInfo(lcFirmware).noquote() << "==>downloadFirmWare: URL:" << result.filePath;
        m_circleView->setFraction(1.0);
        m_fwPathURL = QUrl::fromLocalFile(result.filePath);
        setType(1);
        // With this object as context, the timer does not fire once the dialog is destroyed.
        // During the pause m_worker is still null, so a cancel ends the dialog at once.
        QTimer::singleShot(g_flashPauseMs, this, [this] {
            if (m_outcome != Outcome::Running || m_cancelRequested)
                return;
            m_circleView->setFraction(0.0);
            startRootFW();
        });
    });
    // Started only after both callbacks are set, so no result can come without a handler.
    m_downloadFWTask->start();
}

void QVFirmWareDownLoadVC::startRootFW()
{
    // The cast also gives null for a null device, which then ends the same way.
    auto usb = std::dynamic_pointer_cast<UsbDevice>(m_device);
    if (!usb) {
        end(Outcome::FlashFailed, localizedString(QStringLiteral("该记录仪不能通过USB升级固件。")));
        return;
    }
    // A data set from the history or a file stands for no logger that could take the image.
    if (!usb->isConnecting) {
        end(Outcome::FlashFailed, localizedString(QStringLiteral("记录仪未连接，固件未升级。")));
        return;
    }
    // Cleared before the worker starts: a flag left from an earlier cancel would stop this flash,
    // and clearing it on the worker could wipe out a new cancel.
    usb->cancelFwDown = false;
    const QUrl image = m_fwPathURL;
    // The worker keeps the logger alive; this object outlives the worker (see the destructor).
    m_worker = QThread::create([this, usb, image] {
        // Widgets may be touched only on their own thread, so progress is queued to it. The result
        // is queued after the transfer returns and so arrives behind the progress sent before it.
        const UsbDevice::FirmwareOutcome outcome = usb->FWDownLoader(image, [this](bool ok, double progress) {
            QMetaObject::invokeMethod(this, [this, ok, progress] { onFlashProgress(ok, progress); }, Qt::QueuedConnection);
        });
        const QString reason = usb->lastError();
        QMetaObject::invokeMethod(this, [this, outcome, reason] { onFlashEnded(int(outcome), reason); },
                                  Qt::QueuedConnection);
    });
    m_worker->start();
}

void QVFirmWareDownLoadVC::onFlashProgress(bool ok, double progress)
{
    // A failed step leaves the ring where it stands; the failure is reported by onFlashEnded().
    if (ok)
        m_circleView->setFraction(progress);
}

void QVFirmWareDownLoadVC::onFlashEnded(int outcome, const QString &reason)
{
    // This call was queued from inside the thread's function, which may still be returning, and a
    // running QThread must not be deleted.
    m_worker->wait();
    delete m_worker;
    // Null again means that no flash is running, for isFlashing(), cancelUpgrade() and the
    // destructor.
    m_worker = nullptr;
    using O = UsbDevice::FirmwareOutcome;
    // The worker's answer decides, not m_cancelRequested: if it reports Done after a late cancel,
    // the upgrade counts as done.
    switch (O(outcome)) {
    case O::Done:
        m_circleView->setShowsCheckMark(true);
        m_circleView->setFraction(1.0);
        end(Outcome::FlashDone, localizedString(QStringLiteral("固件升级完成。")));
        return;
    case O::Cancelled:
        end(Outcome::FlashCancelled, localizedString(QStringLiteral("固件升级已取消，记录仪可能需要重新升级。")));
        return;
    case O::Failed:
        break;
    }
    qCWarning(lcFirmware).noquote() << "firmware flash failed:" << reason;
    end(Outcome::FlashFailed, localizedString(QStringLiteral("固件升级失败，记录仪可能需要重新升级。"))
                                  + QLatin1Char('\n') + reason);
}

void QVFirmWareDownLoadVC::cancelUpgrade()
{
    if (m_outcome != Outcome::Running)
        return;
    if (m_worker) {
        // The transfer stops before its next chunk; the dialog closes when it has.
        if (!m_cancelRequested) {
            m_cancelRequested = true;
            if (auto *usb = dynamic_cast<UsbDevice *>(m_device.get()))
                usb->cancelFwDown = true;
            cancelButton()->setEnabled(false);
            titleTF()->setText(localizedString(QStringLiteral("正在取消固件升级")));
        }
        // No outcome is set yet; onFlashEnded() sets it when the worker reports.
        return;
    }
    m_cancelRequested = true;
    if (m_downloadFWTask && m_downloadFWTask->isRunning()) {
        m_downloadFWTask->cancel();
        qCInfo(lcFirmware) << "下载任务已取消";
    }
    end(Outcome::ClosedBeforeFlash, QString());
}

void QVFirmWareDownLoadVC::end(Outcome outcome, const QString &message)
{
    // Outcome and message are set before closing, so that the caller finds them after the modal
    // loop and a cancel triggered by the closing returns at once.
    m_outcome = outcome;
    m_resultMessage = message;
    windowModelClose();
    qCInfo(lcFirmware) << "窗口已关闭";
    emit upgradeEnded(outcome);
    // Runs after every outcome, a completed flash included, not just after a cancel.
    if (m_cancelClickCallback)
        m_cancelClickCallback();
}
