// Finding a serial logger: the candidate ports, the handshake and the type query on each,
// and the model object for the first logger of a known type.

#include "devices/com/ComDevice.h"

#include "devices/DeviceClasses.h"
#include "devices/com/SerialModelTypes.h"
#include "devices/transport/NodeLock.h"
#include "devices/transport/SerialPortCandidates.h"
#include "devices/transport/SerialTransport.h"
#include "foundation/i18n/FormatText.h"

namespace {

// The port as the probe sees it while the scan keeps owning it: closing the probe leaves it
// open for the model object that takes it over.
class BorrowedTransport final : public LoggerTransport
{
public:
    explicit BorrowedTransport(LoggerTransport &port)
        : m_port(port)
    {
    }

    TransportStatus open(const QString &path) override { return m_port.open(path); }
    void close() override {}
    bool isOpen() const override { return m_port.isOpen(); }
    TransportStatus write(QByteArrayView bytes, qsizetype *written) override { return m_port.write(bytes, written); }
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override
    {
        return m_port.read(buffer, received, timeout);
    }
    TransportStatus drain() override { return m_port.drain(); }
    QString path() const override { return m_port.path(); }

private:
    LoggerTransport &m_port;
};

Sleeper &sleeperOf(const ComScanSettings &settings)
{
    return settings.sleeper ? *settings.sleeper : Sleeper::system();
}

// Why a port gave no logger, with the transport's reason when there is one.
QString problem(const QString &what, const Device &probe)
{
    const TransportStatus &status = probe.lastTransportStatus();
    return status ? what : QStringLiteral("%1 (%2)").arg(what, status.message());
}

} // namespace

QStringList ComDevice::deviceNameList(const ComScanSettings &settings)
{
    const SerialBridgeLookup &bridges = settings.bridges ? *settings.bridges : SerialBridgeLookup::system();
    QStringList candidates = SerialPortCandidates::list(settings.directory, bridges);
    if (candidates.isEmpty()) {
        sleeperOf(settings).sleep(kRelistPause);
        candidates = SerialPortCandidates::list(settings.directory, bridges);
    }
    return candidates;
}

std::shared_ptr<ComDevice> ComDevice::initWithHandle(int typeByte, std::unique_ptr<LoggerTransport> port)
{
    const SerialModelType *type = SerialModelTypes::forType(typeByte);
    if (!type)
        return nullptr;
    auto device = std::dynamic_pointer_cast<ComDevice>(DeviceClasses::create(QString::fromLatin1(type->className)));
    if (!device)
        return nullptr;
    device->setTransport(std::move(port));
    return device;
}

ComScanResult ComDevice::initWithCom(const ComScanSettings &settings)
{
    ComScanResult result;
    Sleeper &sleeper = sleeperOf(settings);
    for (const QString &path : deviceNameList(settings)) {
        std::unique_ptr<LoggerTransport> port =
            settings.makeTransport ? settings.makeTransport() : std::make_unique<SerialTransport>();
        const TransportStatus opened = port->open(path);
        if (!opened) {
            result.problems.append(opened.message());
            if (opened.code() == TransportStatus::Code::IoError && NodeLock::meansHeldElsewhere(opened.systemError()))
                result.heldElsewhere.append(path);
            continue;
        }

        ComDevice probe;
        probe.setSleeper(sleeper);
        probe.setReadTimeout(settings.readTimeout);
        probe.setTransport(std::make_unique<BorrowedTransport>(*port));
        if (!probe.handShark()) {
            result.problems.append(problem(QStringLiteral("%1 does not answer as a logger").arg(path), probe));
            continue;
        }
        // What the probe gave up or saw is the stream's, whoever speaks on it next.
        port->serialNotes() = probe.transport()->serialNotes();
        const int type = probe.getDeviceType();
        port->serialNotes() = probe.transport()->serialNotes();
        if (type <= 0) {
            // A logger answered the handshake: what it sent for its type is worth telling.
            const QString why = probe.lastError();
            result.problems.append(problem(QStringLiteral("%1 does not report its logger type: %2").arg(path, why), probe));
            result.unreadable.append(why);
            continue;
        }
        // A logger of a type we do not know must not hide one we know on another port.
        std::shared_ptr<ComDevice> device = initWithHandle(type, std::move(port));
        if (!device) {
            result.problems.append(
                QStringLiteral("%1 reports the unknown logger type 0x%2").arg(path).arg(type, 2, 16, QLatin1Char('0')));
            result.unreadable.append(localizedFormat(QStringLiteral("%1$@上的记录仪报告了未知的型号0x%2$@"),
                                                     {path, QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0'))}));
            continue;
        }
        device->setSleeper(sleeper);
        device->setReadTimeout(settings.readTimeout);
        // Settings that did not arrive whole would give every sample a wrong time, and a
        // write would send them back to the logger: such a logger is not taken, and the user
        // is told what came and why it was refused.
        if (!device->readSetting()) {
            result.problems.append(device->lastError());
            result.unreadable.append(device->lastError());
            continue;
        }
        // Without its statistics the logger can still be shown and configured; its record
        // read fails, naming this, rather than reading a full logger as an empty one.
        device->readStatistics();
        device->noteHolder();
        result.device = std::move(device);
        return result;
    }
    return result;
}
