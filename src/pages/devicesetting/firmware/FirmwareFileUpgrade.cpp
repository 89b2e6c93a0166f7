/*
 * Takes a USB logger through a firmware upgrade from a local image. run() is a chain of early
 * exits on the main thread, and its last step, start(), hands the transfer to a worker thread. The
 * worker posts progress and the result back to this object as queued calls, and finish() releases
 * the window and reports. m_running is set in start() and cleared in finish(), so a started
 * transfer has to reach finish() before run() accepts another.
 */
#include "pages/devicesetting/firmware/FirmwareFileUpgrade.h"

#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/UserRights.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/rights/RightGate.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/QVAlertWndController.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {

constexpr qint64 kPralMinimumProtocol = 51;
constexpr qint64 kMinimumProtocol = 54;
// The image's properties frame reads bytes 8 to 11.
constexpr qint64 kMinimumImageSize = 12;

// A logger without a name gives an empty text, so it is handled as a non-PRAL model.
QString upperName(const Device &device)
{
    return device.deviceName().value_or(QString()).toUpper();
}

// An unknown protocol number counts as too low, so a logger that has not reported one is refused.
bool belowProtocol(const Device &device, qint64 minimum)
{
    const auto &number = device.config->protolVerNum;
    return !number || *number < minimum;
}

QString chooseBinFile(QWidget *parent)
{
    return FileDialogs::askOpenPath(parent, FileDialogKind::Firmware, localizedString(QStringLiteral("请选择要升级的固件")),
                                    QStringLiteral("*.bin"));
}

} // namespace

FirmwareFileUpgrade::FirmwareFileUpgrade(QObject *parent)
    : QObject(parent)
    , m_chooser(chooseBinFile)
{
}

FirmwareFileUpgrade::~FirmwareFileUpgrade()
{
    // The window is created without a parent, so it is deleted here. If something else has
    // destroyed it already, the QPointer is null and the delete does nothing.
    delete m_progress;
}

QVProgressViewController *FirmwareFileUpgrade::progressWindow()
{
    // Made on first use and kept for later runs; the QPointer test also makes a new one if the old
    // window was destroyed.
    if (!m_progress) {
        m_progress = new QVProgressViewController;
        m_progress->setTitleString(QStringLiteral("固件正在升级"));
        m_progress->setIsUpdateDevice(true);
        // The transfer talks to the logger object itself: the window, which keeps the rest
        // of the program out of reach, stays until the transfer has let go of it.
        m_progress->setCancellingTitle(QStringLiteral("正在取消"));
    }
    return m_progress;
}

std::optional<QString> FirmwareFileUpgrade::refusal(const Device &device)
{
    const QString notSupported = QStringLiteral("当前记录仪不支持固件升级");
    // run() later casts the device to UsbDevice without a check of its own, relying on this test
    // having passed.
    if (dynamic_cast<const ComDevice *>(&device) || dynamic_cast<const ComToUsbDevice *>(&device)
        || !dynamic_cast<const UsbDevice *>(&device))
        return notSupported;
    const bool pral = upperName(device).contains(QLatin1StringView("PRAL"));
    // This lower minimum is only the first of two for PRAL models. One with protocol 52 passes
    // here, may get the connection or status message below, and is otherwise refused by the
    // general minimum of 54.
    if (pral && (!device.isSupportFirmwareUpgrade() || belowProtocol(device, kPralMinimumProtocol)))
        return notSupported;
    if (!device.isConnecting)
        return QStringLiteral("当前记录仪未连接");
    // A missing status becomes -1, which matches none of the blocked values, so it does not stop
    // the upgrade.
    const qint64 status = device.config->DeviceStatus.value_or(-1);
    if (pral && (status == 7 || status == 8 || status == 9))
        return QStringLiteral("此类型记录仪只能在没有数据的时候 进行固件升级");
    if (!device.isSupportFirmwareUpgrade() || belowProtocol(device, kMinimumProtocol))
        return notSupported;
    return std::nullopt;
}

std::optional<QString> FirmwareFileUpgrade::imageProblem(const QString &path)
{
    const QFileInfo info(path);
    const QString named = QStringLiteral("\n%1").arg(QDir::toNativeSeparators(path));
    // Tested before the size, because QFileInfo reports size 0 for a file that does not exist and
    // the user would be told it is empty.
    if (!info.isFile() || !info.isReadable())
        return localizedString(QStringLiteral("固件文件无法读取")) + named;
    if (info.size() == 0)
        return localizedString(QStringLiteral("固件文件为空")) + named;
    // Both bounds are allowed sizes: 12 and 3145728 bytes (65536 * 48) pass, 11 and 3145729 do
    // not.
    if (info.size() < kMinimumImageSize || info.size() > kMaximumImageSize)
        return localizedString(QStringLiteral("固件文件大小不正确")) + named
            + QStringLiteral(" (%1 bytes)").arg(info.size());
    return std::nullopt;
}

void FirmwareFileUpgrade::run(QWidget *parent, DevicePtr device)
{
    // The order matters: the null test guards the dereference below, and the right is asked for
    // only when a run could go ahead.
    if (m_running || !device
        || !RightGate::allows(UserRights::AuthorityConfigureDevice,
                              {AuditOperation::FirmwareUpgrade, AuditCategory::Device}))
        return;
    if (const auto refused = refusal(*device)) {
        QVAlertWndController::showInfoMessage(localizedString(*refused));
        return;
    }
    // Calling an empty std::function would throw, so a missing chooser is treated like a cancelled
    // choice.
    const QString path = m_chooser ? m_chooser(parent) : QString();
    if (path.isEmpty())
        return;
    if (const auto problem = imageProblem(path)) {
        QVAlertWndController::showInfoMessage(*problem);
        return;
    }

    // The user sees which logger and which file before anything is sent.
    const QString model = device->deviceName().value_or(QString());
    const QString serial = device->config->Serial.value_or(QString());
    const QString message = localizedString(QStringLiteral("是否升级记录仪固件?")) + QStringLiteral("\n")
        + localizedString(QStringLiteral("型号")) + QStringLiteral(": ") + model
        + (serial.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(serial)) + QStringLiteral("\n")
        + localizedString(QStringLiteral("文件")) + QStringLiteral(": ") + QFileInfo(path).fileName();
    // Set only by the confirm button's handler and read straight after the call, so this depends
    // on showWithTitle returning after the alert has closed. Closing it in another way leaves the
    // answer at no.
    bool confirmed = false;
    QVAlertWndController::showWithTitle(QStringLiteral("固件升级"), message, QStringLiteral("取消"), {},
                                        QStringLiteral("确认"), [&confirmed] { confirmed = true; },
                                        QVAlertWndController::kQuestion);
    // Asked again: the dialogs may have waited through a re-login by somebody without the
    // right.
    if (!confirmed
        || !RightGate::allows(UserRights::AuthorityConfigureDevice,
                              {AuditOperation::FirmwareUpgrade, AuditCategory::Device}))
        return;
    // The logger may have gone while the dialogs were open.
    if (const auto refused = refusal(*device)) {
        QVAlertWndController::showInfoMessage(localizedString(*refused));
        return;
    }
    // The static cast is valid because refusal() has just found a UsbDevice behind this pointer.
    start(parent, std::static_pointer_cast<UsbDevice>(device), path);
}

void FirmwareFileUpgrade::start(QWidget *parent, const std::shared_ptr<UsbDevice> &device, const QString &path)
{
    m_running = true;
    // An earlier cancelled run may have left the flag set on this logger. It is cleared before the
    // cancel handler is installed, as a later reset could wipe out a new Cancel.
    device->cancelFwDown = false;
    QVProgressViewController *progress = progressWindow();
    // The window follows the logger only from its first report on; a Cancel before that
    // reaches the transfer too.
    progress->setCancelHandler([device] { device->cancelFwDown = true; });
    progress->setProgress(device, 100, 0);
    progress->presentAsModalWindow(parent);

    QPointer<FirmwareFileUpgrade> self(this);
    QPointer<QVProgressViewController> window(progress);
    // The lambda holds its own shared pointer, so the logger object outlives the transfer even if
    // the rest of the program drops it.
    QThread *worker = QThread::create([self, window, device, path] {
        // The share of the image sent, in whole percent; -1 before the first chunk.
        std::atomic<int> sentPercent{-1};
        const UsbDevice::FirmwareOutcome result = device->FWDownLoader(
            QUrl::fromLocalFile(path), [&](bool ok, double fraction) {
                if (!ok) {
                    qDebug() << "firmware transfer ended without success at" << fraction;
                    return;
                }
                // Rounded down so that 100 appears only when the whole image is sent: 0.999 gives
                // 99. finish() relies on this to tell a partial transfer from a complete one.
                const int percent = int(std::floor(fraction * 100.0));
                sentPercent = percent;
                if (window)
                    window->setProgress(device, 100, percent);
                if (self) {
                    // Queued, so that progressed() is emitted in the thread this object lives in
                    // and not in the worker.
                    QMetaObject::invokeMethod(
                        self.data(), [self, percent] {
                            if (self)
                                emit self->progressed(percent);
                        },
                        Qt::QueuedConnection);
                }
            });
        // A result other than Done or Cancelled is reported as a failure, which would include
        // values added to FirmwareOutcome later.
        const Outcome outcome = result == UsbDevice::FirmwareOutcome::Done ? Outcome::Done
            : result == UsbDevice::FirmwareOutcome::Cancelled             ? Outcome::Cancelled
                                                                          : Outcome::Failed;
        const QString reason = device->lastError();
        // finish() distinguishes three cases: -1, 0 to 99, and 100. A first chunk at 0.4 percent
        // already gives 0, which counts as partly written.
        const int sent = sentPercent;
        if (self) {
            // Posted to the same object after the progress calls, so finished() comes after the
            // last progressed().
            QMetaObject::invokeMethod(
                self.data(), [self, device, path, outcome, sent, reason] {
                    if (self)
                        self->finish(device, path, outcome, sent, reason);
                },
                Qt::QueuedConnection);
        }
    });
    // Connected before the start, so the thread's end cannot be missed and the QThread object is
    // released.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void FirmwareFileUpgrade::finish(const std::shared_ptr<UsbDevice> &device, const QString &path, Outcome outcome,
                                 int sentPercent, const QString &reason)
{
    // Cleared before the message opens, so isRunning() is already false then and a slot on
    // finished() can call run() again.
    m_running = false;
    if (m_progress) {
        // The window is reused, and its old handler holds a shared pointer to the logger;
        // replacing the handler releases that.
        m_progress->setCancelHandler({});
        m_progress->hideHud();
    }

    if (outcome == Outcome::Done) {
        // Logged before the message, so the entry does not wait for the user to close it.
        Constants::addLog(AuditOperation::FirmwareUpgrade, AuditCategory::Device,
                          localizedString(QStringLiteral("%1固件升级,序列号=%2,文件=%3"))
                              .arg(device->deviceName().value_or(QString()),
                                   device->config->Serial.value_or(QString()), QFileInfo(path).fileName()));
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("固件升级成功")));
    } else {
        // What the logger holds now: nothing of the image, a part, or all of it unconfirmed.
        const QString state = sentPercent < 0 ? localizedString(QStringLiteral("记录仪固件未改变"))
            : sentPercent < 100 ? localizedString(QStringLiteral("记录仪只收到部分固件, 请重新插拔记录仪后再次升级"))
                                : localizedString(QStringLiteral("记录仪未确认收到固件, 请重新插拔记录仪后再次升级"));
        const QString head = localizedString(outcome == Outcome::Cancelled ? QStringLiteral("已取消")
                                                                           : QStringLiteral("升级失败"));
        QString message = head + QStringLiteral("\n") + state;
        // A cancelled transfer shows no error text, since the user ended it.
        if (outcome == Outcome::Failed && !reason.isEmpty())
            message += QStringLiteral("\n") + reason;
        QVAlertWndController::showInfoMessage(message);
    }
    emit finished(outcome);
}
