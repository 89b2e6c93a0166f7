#pragma once

#include "devices/transport/TransportStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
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

    // The same notes for a protocol whose replies cannot be told from each other by their
    // bytes alone (the serial loggers'), on the protocol's clock.
    struct OwedSerialReply
    {
        QByteArray request;  // the frame whose reply was given up
        qsizetype least = 0; // the lengths that reply may have
        qsizetype most = 0;
        std::chrono::steady_clock::time_point since; // when it was given up
        // By when a logger answering in its own time has sent it: a reply given up only
        // because the user cancelled before then is no late one, unless the line was heard
        // without it after that.
        std::chrono::steady_clock::time_point dueBy;
        bool missedDue = false;
        // When the request went out, and how long the logger took to answer the requests
        // before it (nothing when none was answered yet): a reply that begins that long after
        // the request is its answer, not another frame sent again.
        std::chrono::steady_clock::time_point asked;
        std::optional<std::chrono::milliseconds> pace;
    };
    struct SeenSerialReply
    {
        QByteArray request;
        QByteArray reply;
        std::chrono::steady_clock::time_point at;
    };
    struct SerialNotes
    {
        // Each reply given up, in the order their requests went out, so that each that still
        // comes is counted off, not taken.
        QList<OwedSerialReply> owed;
        // Those waited for in vain: should one come after all, it is counted off too.
        QList<OwedSerialReply> lost;
        // The replies the logger sent lately: one sent again is no answer to another request.
        QList<SeenSerialReply> seen;
        // The additional settings as read whole with the settings last read; nothing when
        // they did not come: a settings write must not go out over fields never read.
        std::optional<QByteArray> additionalSettings;
        // A settings frame went out and its acknowledgement never came whole: whether the
        // logger took it is unknown until its settings are read again.
        bool settingsInDoubt = false;
        // What was heard before a request whose wait was cancelled, not yet counted off (the
        // front of an owed reply still arriving): the next wait hears it first.
        QByteArray heard;
        // When its first byte came, where known: seen then, and came no earlier than
        // heardFrontFrom (the line was looked at without it then).
        std::optional<std::chrono::steady_clock::time_point> heardFrontAt;
        std::chrono::steady_clock::time_point heardFrontFrom;
    };
    SerialNotes &serialNotes() { return m_serialNotes; }
    const SerialNotes &serialNotes() const { return m_serialNotes; }

private:
    bool m_replyOwed = false;
    std::vector<OwedReply> m_owedReplies;
    SerialNotes m_serialNotes;
};
