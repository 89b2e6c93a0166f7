#pragma once

#include "devices/transport/LoggerTransport.h"

#include <optional>

// A serial port of a logger behind a USB-to-serial bridge, driven through the POSIX terminal
// interface: raw, 115200 baud, 8 data bits, no parity, one stop bit, non-blocking.
//
// The port is held exclusively: the terminal's exclusive mode keeps other programs from
// opening it, and an advisory lock keeps out those that take the same lock on the node.
class SerialTransport final : public LoggerTransport
{
public:
    SerialTransport() = default;
    ~SerialTransport() override;
    SerialTransport(const SerialTransport &) = delete;
    SerialTransport &operator=(const SerialTransport &) = delete;

    TransportStatus open(const QString &path) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) override;
    // Waits at most `timeout` for the first byte, then takes everything that has arrived,
    // up to the buffer's size. The loggers' replies are complete by the time the protocol
    // reads them: it pauses after every request for that.
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;
    QString path() const override { return m_path; }

    // The message of a refused open. `nodeGroup` is the group owning the node and
    // `userInNodeGroup` whether this user belongs to it, when known: a user outside the group
    // that owns a serial node (dialout on Debian) is the usual reason for a refusal.
    static QString openFailureMessage(const QString &path, int error, const std::optional<QString> &nodeGroup,
                                      bool userInNodeGroup);

private:
    TransportStatus refuseOpen(const QString &path, int error);
    TransportStatus configure();
    // A failure of the open port: a vanished node closes the transport.
    TransportStatus portFailure(const QString &what, int error);
    // The first part of a failed write's or read's message, naming the node.
    QString writingTo() const;
    QString readingFrom() const;
    TransportStatus notOpen() const;

    int m_fd = -1;
    QString m_path;
    bool m_unplugged = false;
};
