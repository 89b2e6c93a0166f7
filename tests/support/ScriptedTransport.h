#pragma once

#include "devices/transport/LoggerTransport.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <variant>

// A transport that answers from a script: each read takes the next queued reply (bytes, or
// a failure status), and every write is recorded for the test to compare. Reads beyond the
// script time out. Drain discards replies queued as stale.
class ScriptedTransport : public LoggerTransport
{
public:
    struct Reply
    {
        QByteArray bytes;
        TransportStatus status; // not ok: the read answers this instead of bytes
        bool stale = false;     // already waiting before the next request; drain removes it
    };

    void queueReply(const QByteArray &bytes) { m_replies.push_back({bytes, TransportStatus::ok(), false}); }
    void queueStale(const QByteArray &bytes) { m_replies.push_back({bytes, TransportStatus::ok(), true}); }
    void queueFailure(const TransportStatus &status) { m_replies.push_back({{}, status, false}); }
    // Writes from this count on fail (0: the next one).
    void failWritesAfter(int count) { m_failWritesAfter = count; }

    const QList<QByteArray> &writes() const { return m_writes; }
    int readCount() const { return m_reads; }
    int drainCount() const { return m_drains; }
    qsizetype pendingReplies() const { return qsizetype(m_replies.size()); }

    TransportStatus open(const QString &path) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written = nullptr) override;
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received,
                         std::chrono::milliseconds timeout) override;
    TransportStatus drain() override;
    QString path() const override { return m_path; }

private:
    std::deque<Reply> m_replies;
    QList<QByteArray> m_writes;
    QString m_path;
    bool m_open = false;
    int m_reads = 0;
    int m_drains = 0;
    int m_failWritesAfter = -1;
};
