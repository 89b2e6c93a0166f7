#pragma once

#include "devices/transport/LoggerTransport.h"

struct hid_device_;

// A HID logger through hidapi's hidraw backend, opened by its /dev/hidrawN node. What is
// written is one output report whose first byte is the report ID; what is read is one input
// report as the kernel delivers it (the report ID first, for loggers that number their
// reports).
class HidTransport final : public LoggerTransport
{
public:
    HidTransport() = default;
    ~HidTransport() override;
    HidTransport(const HidTransport &) = delete;
    HidTransport &operator=(const HidTransport &) = delete;

    TransportStatus open(const QString &path) override;
    void close() override;
    bool isOpen() const override { return m_device != nullptr; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) override;
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;
    QString path() const override { return m_path; }

private:
    // The failure of an operation on the open device: hidapi's reason, and the device is
    // treated as gone from then on, since hidraw fails only when the node has disappeared
    // or been revoked.
    TransportStatus deviceFailure(const QString &operation);

    hid_device_ *m_device = nullptr;
    QString m_path;
};
