/*
 * Puts a simulated logger behind the HID backend calls. open() hands out a handle that borrows the
 * logger; the handle forwards reads and writes and turns each TransportStatus into a byte count, 0
 * or -1. The handle must not outlive the SimulatedHidraw, which owns the logger.
 */
#include "support/simulator/SimulatedHidraw.h"

#include <cerrno>

namespace {

class SimulatedHidHandle final : public HidHandle
{
public:
    explicit SimulatedHidHandle(HidLoggerSimulator &logger)
        : m_logger(logger)
    {
    }
    ~SimulatedHidHandle() override { m_logger.close(); }

    int write(std::span<const std::uint8_t> report) override
    {
        qsizetype written = 0;
        const TransportStatus status = m_logger.write(
            QByteArrayView(reinterpret_cast<const char *>(report.data()), qsizetype(report.size())), &written);
        return status ? int(written) : failed(status);
    }

    int read(std::span<std::uint8_t> buffer, int milliseconds) override
    {
        qsizetype received = 0;
        const TransportStatus status = m_logger.read(buffer, received, std::chrono::milliseconds(milliseconds));
        // Tested before success or failure is judged, so that a late report gives 0 and leaves the
        // stored errno and text alone.
        if (status.code() == TransportStatus::Code::Timeout)
            return 0;
        return status ? int(received) : failed(status);
    }

    int lastErrno() const override { return m_errno; }
    QString lastErrorText() const override { return m_text; }

private:
    int failed(const TransportStatus &status)
    {
        // A closed logger looks like a vanished node; all other failures share EPIPE.
        m_errno = status.code() == TransportStatus::Code::Closed ? ENODEV : EPIPE;
        m_text = status.message();
        return -1;
    }

    HidLoggerSimulator &m_logger;
    // Holds the last failure; a later success does not clear it.
    int m_errno = 0;
    QString m_text;
};

} // namespace

SimulatedHidraw::SimulatedHidraw(std::unique_ptr<HidLoggerSimulator> logger)
    : m_logger(std::move(logger))
{
}

SimulatedHidraw::~SimulatedHidraw() = default;

int SimulatedHidraw::probe(const QString &)
{
    return m_logger->unplugged() ? ENODEV : 0;
}

int SimulatedHidraw::lock(const QString &, NodeLock &)
{
    return 0;
}

std::unique_ptr<HidHandle> SimulatedHidraw::open(const QString &path, QString &why)
{
    const TransportStatus opened = m_logger->open(path);
    if (!opened) {
        why = opened.message();
        return nullptr;
    }
    return std::make_unique<SimulatedHidHandle>(*m_logger);
}
