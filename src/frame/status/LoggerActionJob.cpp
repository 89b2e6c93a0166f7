#include "frame/status/LoggerActionJob.h"

#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressViewController.h"
#include "toolkit/QVCustomButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>

namespace LoggerActionJob {

namespace {

DevicePtr writingCopy(Device &logger)
{
    // The records play no part in a stop or a settings write: they stay with the logger
    // instead of being copied.
    DeviceDataRecordList records = std::move(logger.RecordList);
    logger.RecordList = {};
    DevicePtr writer = logger.copy();
    logger.RecordList = std::move(records);
    // The whole parameter set, not the export copy (which leaves out the model code, the
    // clock and the alarm-zone table that a settings write sends back).
    writer->config = std::make_shared<DeviceConfig>(*logger.config);
    writer->setReadTimeout(logger.readTimeout());
    // A cancel left on the logger object by an earlier read is not this job's.
    writer->cancelReadData = false;
    writer->setTransport(logger.takeTransport());
    if (auto *usb = dynamic_cast<UsbDevice *>(&logger))
        static_cast<UsbDevice &>(*writer).setSleeper(usb->sleeper());
    else if (auto *com = dynamic_cast<ComDevice *>(&logger))
        static_cast<ComDevice &>(*writer).setSleeper(com->sleeper());
    return writer;
}

QString failureOf(const Device &writer)
{
    if (!writer.lastError().isEmpty())
        return writer.lastError();
    if (!writer.lastTransportStatus().isOk())
        return writer.lastTransportStatus().message();
    return QString();
}

} // namespace

void run(QWidget *owner, const QString &title, const DevicePtr &logger, Work work, Done done)
{
    auto *hud = new QVProgressViewController(owner);
    hud->setTitleString(title);
    const DevicePtr writer = writingCopy(*logger);
    QPointer<QVProgressViewController> window(hud);
    // What went out cannot be taken back; Cancel ends the wait, and the message that
    // follows says what the logger may have done.
    hud->setCancelHandler([writer, window] {
        if (writer->cancelReadData.exchange(true) || !window)
            return;
        window->titleLabel()->setText(localizedString(QStringLiteral("正在取消")));
        window->cancelButton()->setEnabled(false);
    });
    hud->presentAsModalWindow(owner);

    QPointer<QWidget> context(owner);
    QThread *worker = QThread::create([logger, writer, work = std::move(work), done = std::move(done), window,
                                       context]() mutable {
        Outcome outcome;
        outcome.ok = work(*writer);
        outcome.error = outcome.ok ? QString() : failureOf(*writer);
        outcome.cancelled = !outcome.ok && writer->cancelReadData;
        outcome.changeSent = writer->changingRequestsSent() > 0;
        // qApp outlives every job; the owner may not.
        QMetaObject::invokeMethod(
            qApp,
            [logger, writer, outcome, done = std::move(done), window, context] {
                // Without a stream of its own (a record read had it) the copy has none to give.
                if (std::unique_ptr<LoggerTransport> stream = writer->takeTransport())
                    logger->setTransport(std::move(stream));
                if (window) {
                    window->hideHud();
                    window->deleteLater();
                }
                if (context && done)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
    worker->setObjectName(QStringLiteral("logger action"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace LoggerActionJob
