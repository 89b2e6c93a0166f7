#include "app/session/DeviceReadJob.h"

#include "app/session/LoggerName.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/transport/TransportStatus.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcSession, "corvane.session")

struct DeviceReadJob::State : public DeviceDelegate
{
    DevicePtr device;
    DevicePtr reader;
    Options options;
    Progress progress;
    Finished finished;
    QPointer<QObject> context;
    std::atomic<bool> running{true};
    std::atomic<bool> unplugged{false};

    void readDataProgress(qint64 total, qint64 current) override
    {
        if (device->cancelReadData)
            reader->cancelReadData = true;
        if (progress)
            progress(total, current);
    }

    void readDataNote(const QString &note) override
    {
        if (options.note)
            options.note(note);
    }
};

namespace {

// A reading copy sharing the logger's settings object (the readers take their parameters
// from it) but with statistics and record lists of its own.
DevicePtr readingCopy(Device &device)
{
    // The previous reading's records stay with the logger object; the copy starts empty
    // instead of copying them only to throw them away.
    DeviceDataRecordList previous = std::move(device.RecordList);
    device.RecordList = {};
    DevicePtr reader = device.copy();
    device.RecordList = std::move(previous);
    reader->config = device.config;
    if (reader->statistics)
        reader->statistics->config = device.config;
    reader->cancelReadData = false;
    reader->readExtent = Device::ReadExtent::Whole;
    reader->setTransport(device.takeTransport());
    // The logger's waits and pauses are the same as before.
    reader->setReadTimeout(device.readTimeout());
    if (auto *usb = dynamic_cast<UsbDevice *>(&device))
        static_cast<UsbDevice &>(*reader).setSleeper(usb->sleeper());
    else if (auto *com = dynamic_cast<ComDevice *>(&device))
        static_cast<ComDevice &>(*reader).setSleeper(com->sleeper());
    return reader;
}

// Every transport leaves the failed step and its cause (a silent logger with the time
// waited, a bad checksum, an unplugged logger, the system's reason) in lastError().
QString failureOf(Device &reader)
{
    if (!reader.lastError().isEmpty())
        return reader.lastError();
    if (!reader.lastTransportStatus().isOk())
        return reader.lastTransportStatus().message();
    return localizedString(QStringLiteral("设备没有应答"));
}

// The worker's part: everything that talks to the logger.
DeviceReadJob::Outcome readOnWorker(DeviceReadJob::State &state)
{
    Device &reader = *state.reader;
    DeviceReadJob::Outcome outcome;
    outcome.device = state.device;
    // Nothing came: the logger's earlier reading, if it has one, stays whole.
    const auto broughtNothing = [&] {
        outcome.keptEarlierReading = reader.RecordList.isEmpty() && !state.device->RecordList.isEmpty();
        return outcome;
    };
    if (state.options.settingsFirst) {
        bool blocksRead = reader.readSetting();
        if (blocksRead) {
            if (reader.statistics)
                reader.statistics->config = reader.config;
            blocksRead = reader.readStatistics();
        }
        if (!blocksRead) {
            outcome.cancelled = reader.cancelReadData;
            if (!outcome.cancelled)
                outcome.error = failureOf(reader);
            return broughtNothing();
        }
    }
    outcome.ok = reader.readData();
    if (!outcome.ok)
        outcome.error = failureOf(reader);
    outcome.cancelled = reader.readExtent == Device::ReadExtent::Cancelled;
    // A failed read keeps what it read; whatever the device layer says of it, fewer records
    // than promised after a failure is not the whole recording.
    outcome.partial = reader.isPartialRead() || (!outcome.ok && !reader.RecordList.isEmpty());
    if (!outcome.ok || outcome.cancelled)
        return broughtNothing();
    return outcome;
}

// Whether the logger went during the read: the session said so, or the transport found its
// node gone. A cancel that an unplug caused is no cancel of the user's, and tells why.
void noteUnplug(DeviceReadJob::State &state, DeviceReadJob::Outcome &outcome)
{
    outcome.unplugged =
        state.unplugged || state.reader->lastTransportStatus().code() == TransportStatus::Code::Closed;
    if (outcome.unplugged && outcome.error.isEmpty())
        outcome.error = localizedString(QStringLiteral("%1在读取时被拔出")).arg(loggerDisplayName(*state.reader));
}

// The main thread's part: the reading becomes the logger's in one step, unless it brought
// nothing and the logger keeps the one it had.
void takeOver(DeviceReadJob::State &state, const DeviceReadJob::Outcome &outcome)
{
    Device &device = *state.device;
    Device &reader = *state.reader;
    device.setTransport(reader.takeTransport());
    device.cancelReadData = false;
    if (outcome.keptEarlierReading)
        return;
    device.RecordList = std::move(reader.RecordList);
    device.TagRecordList = std::move(reader.TagRecordList);
    device.config = reader.config;
    device.statistics = reader.statistics;
    device.takeReadOutcome(reader);
    device.setHasHumidity(reader.hasHumidity());
}

} // namespace

DeviceReadJob::DeviceReadJob(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

std::shared_ptr<DeviceReadJob> DeviceReadJob::start(const DevicePtr &device, QObject *context, Options options,
                                                    Progress progress, Finished finished)
{
    auto state = std::make_shared<State>();
    state->device = device;
    state->options = options;
    state->progress = std::move(progress);
    state->finished = std::move(finished);
    state->context = context;
    device->cancelReadData = false;
    state->reader = readingCopy(*device);
    state->reader->setDelegate(state.get());

    QThread *worker = QThread::create([state] {
        Outcome outcome = readOnWorker(*state);
        noteUnplug(*state, outcome);
        state->reader->setDelegate(nullptr);
        QObject *receiver = state->context.data();
        if (!receiver) {
            // Nobody to hand the reading to: the stream still goes back to its logger.
            QMetaObject::invokeMethod(
                qApp, [state, outcome = std::move(outcome)] { takeOver(*state, outcome); state->running = false; },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            receiver,
            [state, outcome = std::move(outcome)] {
                takeOver(*state, outcome);
                state->running = false;
                qCDebug(lcSession).noquote() << "read ended:" << state->device->RecordList.size() << "records"
                                             << (outcome.partial ? "(partial)" : "") << outcome.error;
                if (state->finished)
                    state->finished(outcome);
            },
            Qt::QueuedConnection);
    });
    worker->setObjectName(QStringLiteral("logger read"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return std::make_shared<DeviceReadJob>(state);
}

void DeviceReadJob::cancel()
{
    m_state->device->cancelReadData = true;
    m_state->reader->cancelReadData = true;
}

void DeviceReadJob::cancelUnplugged()
{
    m_state->unplugged = true;
    cancel();
}

DevicePtr DeviceReadJob::device() const
{
    return m_state->device;
}

bool DeviceReadJob::isRunning() const
{
    return m_state->running;
}
