#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

// One open HID node, in the terms of the HID library: output reports go out whole, input
// reports come in one at a time.
class HidHandle
{
public:
    virtual ~HidHandle() = default;

    // The bytes written, or -1 (lastErrno() and lastErrorText() say why).
    virtual int write(std::span<const std::uint8_t> report) = 0;
    // The size of one input report, 0 when none came within `milliseconds`, or -1.
    virtual int read(std::span<std::uint8_t> buffer, int milliseconds) = 0;
    // Why the last call answered -1: the system's errno (0 when the library kept none) and
    // the library's own text (may be empty).
    virtual int lastErrno() const = 0;
    virtual QString lastErrorText() const = 0;
};

// What the HID transport asks of the system: whether a node is a HID device that is there,
// the node held for this program alone, and an open handle on it. The real one goes through hidapi's hidraw backend; tests stand
// in a logger that refuses reports or disappears.
class NodeLock;

class HidBackend
{
public:
    virtual ~HidBackend() = default;

    // 0 when `path` is a HID node whose device is present; otherwise the errno that says why
    // not (ENOTTY for a node that is no HID device, ENODEV or ENOENT for a device gone).
    virtual int probe(const QString &path) = 0;
    // Holds the node for this program alone while `lock` is kept (NodeLock::take on a real
    // node): 0, or the errno why not (EWOULDBLOCK: another program holds it).
    virtual int lock(const QString &path, NodeLock &lock) = 0;
    // The node opened, or nullptr with the library's reason (may be empty) in `why`.
    virtual std::unique_ptr<HidHandle> open(const QString &path, QString &why) = 0;
};
