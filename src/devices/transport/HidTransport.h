#pragma once

#include "devices/transport/LoggerTransport.h"
#include "devices/transport/NodeLock.h"

#include <memory>

class HidBackend;
class HidHandle;

// A HID logger opened by its /dev/hidrawN node. What is written is one output report whose
// first byte is the report ID; what is read is one input report as the kernel delivers it
// (the report ID first, for loggers that number their reports).
//
// A report the logger refuses is an I/O error and the node stays open, so that the frame
// protocol can send it again; the transport closes itself only when the logger is gone, and
// from then on answers Closed saying it was unplugged.
//
// While open the node is held exclusively (the backend's lock, an advisory lock on the node
// for the system's nodes): another program, or another transport of this one, is refused
// the node until close(), with a message saying that another program is using it.
class HidTransport final : public LoggerTransport
{
public:
    // Through hidapi.
    HidTransport();
    // Through `backend`, which must outlive the transport.
    explicit HidTransport(HidBackend &backend);
    ~HidTransport() override;
    HidTransport(const HidTransport &) = delete;
    HidTransport &operator=(const HidTransport &) = delete;

    TransportStatus open(const QString &path) override;
    void close() override;
    bool isOpen() const override { return m_handle != nullptr; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) override;
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;
    QString path() const override { return m_path; }

private:
    // What an operation that failed on the open node ran into: the logger gone (the node is
    // closed) or an I/O error with the system's reason (the node stays open).
    TransportStatus failure(const QString &operation);
    TransportStatus notOpen() const;

    HidBackend *m_backend;
    // Taken before the node is opened, let go after it is closed.
    NodeLock m_lock;
    std::unique_ptr<HidHandle> m_handle;
    QString m_path;
    bool m_unplugged = false;
};
