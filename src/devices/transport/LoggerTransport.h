#pragma once

#include "devices/transport/TransportStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

// One open byte stream to one logger: an HID device (one input report per read, the report
// ID as the first byte written) or a serial port. The device classes speak their frame
// protocols on top of it and never touch a file descriptor or a library handle, so the same
// protocol code runs against hardware and against the simulator in the tests.
//
// One operation at a time: a transport is used by one thread at once, which its owner
// guarantees. Every wait is bounded by the timeout handed in.
class LoggerTransport
{
public:
    virtual ~LoggerTransport() = default;

    // Opens the node (for example "/dev/hidraw3" or "/dev/ttyUSB0"). A failure names the
    // node and the reason (permission denied, no such device, busy).
    virtual TransportStatus open(const QString &path) = 0;
    // Idempotent; later operations answer Closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Writes all of `bytes` (one report for HID). `written` receives the count written.
    virtual TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) = 0;
    // Reads what is available, at most `buffer.size()` bytes (one report for HID), waiting
    // at most `timeout` for the first byte. `received` is set on success.
    virtual TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                                 std::chrono::milliseconds timeout) = 0;
    // Discards input that arrived before the next request (a late reply to an earlier one).
    virtual TransportStatus drain() = 0;

    // The node this transport was opened on, for messages.
    virtual QString path() const = 0;

    // A request went out whose reply was given up (the user cancelled the wait, or it timed
    // out): the logger may still send it, later than drain() can see. The note travels with
    // the stream, which is lent between a logger object and its reading copy, so that
    // whoever sends the next request allows for that reply coming first and never takes it
    // for the answer.
    void setReplyOwed(bool owed) { m_replyOwed = owed; }
    bool replyOwed() const { return m_replyOwed; }

    // The same note for a protocol that tells replies apart by their request: each reply
    // given up, oldest first, by a key of that protocol, with when it was given up and
    // whether a request since changed what it would answer.
    struct OwedReply
    {
        std::uint64_t key = 0;
        std::chrono::microseconds givenUpAt{0};
        bool outdated = false;
    };
    std::vector<OwedReply> &owedReplies() { return m_owedReplies; }

    // The same note for a protocol whose replies cannot be told from each other by their
    // bytes alone (the serial loggers'): one entry per reply given up, in the order their
    // requests went out, so that each that still comes is counted off, not taken.
    struct OwedSerialReply
    {
        QByteArray request;   // the frame whose reply was given up
        qsizetype least = 0;  // the lengths that reply may have
        qsizetype most = 0;
        std::chrono::steady_clock::time_point since; // on the protocol's clock
    };
    QList<OwedSerialReply> &owedSerialReplies() { return m_owedSerialReplies; }

private:
    bool m_replyOwed = false;
    std::vector<OwedReply> m_owedReplies;
    QList<OwedSerialReply> m_owedSerialReplies;
};
