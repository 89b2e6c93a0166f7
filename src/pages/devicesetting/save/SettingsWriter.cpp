/*
 * Runs a parameter write on a worker thread through a private writer object that takes over the
 * logger's stream. A call queued to the receiver's thread then gives the stream back, adopts the
 * settings if they were confirmed and reports the outcome. Until that call has run, the logger
 * object has no stream to talk through. The lambdas hold both device pointers, so the objects
 * outlive the write even if the caller lets go of them.
 */
#include "pages/devicesetting/save/SettingsWriter.h"

#include "devices/com/ComDevice.h"
#include "devices/usb/UsbDevice.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

Q_LOGGING_CATEGORY(lcSettingsWrite, "corvane.settings.write")

namespace {

// A copy of the logger object for the write: no records (the write needs none and a long
// recording is not worth copying), the new settings, and the logger's stream and pauses.
DevicePtr writingCopy(Device &device, const DeviceConfig &settings)
{
    // The lists are moved out and back around copy(), so the records are never duplicated. Nothing
    // may read the logger object's records in between.
    DeviceDataRecordList records = std::move(device.RecordList);
    DeviceDataRecordList tags = std::move(device.TagRecordList);
    device.RecordList = {};
    device.TagRecordList = {};
    DevicePtr writer = device.copy();
    device.RecordList = std::move(records);
    device.TagRecordList = std::move(tags);
    // A separate DeviceConfig, so what the write changes in it reaches neither the caller's
    // settings nor the logger object's.
    writer->config = std::make_shared<DeviceConfig>(settings);
    // A cancel left on the logger object by an earlier read is not this write's.
    writer->cancelReadData = false;
    writer->setTransport(device.takeTransport());
    if (auto *usb = dynamic_cast<UsbDevice *>(&device))
        static_cast<UsbDevice &>(*writer).setSleeper(usb->sleeper());
    else if (auto *com = dynamic_cast<ComDevice *>(&device))
        static_cast<ComDevice &>(*writer).setSleeper(com->sleeper());
    return writer;
}

} // namespace

SettingsWriter::Cancel SettingsWriter::start(const DevicePtr &device, const DeviceConfig &settings, QObject *context,
                                             Finished finished)
{
    DevicePtr writer = writingCopy(*device, settings);
    QPointer<QObject> receiver(context);
    QThread *worker = QThread::create([device, writer, receiver, finished = std::move(finished)]() mutable {
        Outcome outcome;
        outcome.ok = writer->writeSetting();
        outcome.cancelled = !outcome.ok && writer->cancelReadData;
        outcome.changeSent = writer->changingRequestsSent() > 0;
        if (const auto *serial = dynamic_cast<const ComDevice *>(writer.get()); serial && outcome.ok)
            outcome.notice = serial->settingsNotice();
        // The logger's own message comes first; the transport status fills in only when that is
        // empty.
        if (!outcome.ok) {
            outcome.error = writer->lastError();
            if (outcome.error.isEmpty() && !writer->lastTransportStatus().isOk())
                outcome.error = writer->lastTransportStatus().message();
        }
        QObject *target = receiver ? receiver.data() : static_cast<QObject *>(qApp);
        QMetaObject::invokeMethod(
            target,
            [device, writer, receiver, outcome, finished = std::move(finished)] {
                // The stream goes back first, because close() below can only close a stream the
                // logger object holds.
                device->setTransport(writer->takeTransport());
                // Unplugged meanwhile: the manager could not close a stream it did not hold.
                if (!device->isConnecting)
                    device->close();
                // Values are copied into the existing config object, so whoever shares that object
                // sees the new settings.
                if (outcome.ok)
                    *device->config = *writer->config;
                qCDebug(lcSettingsWrite).noquote()
                    << "settings write"
                    << (outcome.ok ? "accepted" : outcome.cancelled ? "cancelled:" : "failed:") << outcome.error
                    << (outcome.ok ? "" : outcome.changeSent ? "(something went out)" : "(nothing went out)");
                // With the context gone, the stream and settings are still put in place, but
                // `finished` is not called.
                if (receiver && finished)
                    finished(outcome);
            },
            Qt::QueuedConnection);
    });
    worker->setObjectName(QStringLiteral("settings write"));
    // The thread object deletes itself when done; nobody else keeps it.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Holds the writer, so a late call merely sets a flag that nothing reads any more.
    return [writer] { writer->cancelReadData = true; };
}
