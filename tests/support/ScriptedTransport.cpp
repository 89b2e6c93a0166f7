/*
 * Plays a logger from a script: writes are recorded, and reads consume replies queued beforehand.
 * Opening and closing leave the queue, records and counters alone, so one script can span a
 * reconnect.
 */
#include "support/ScriptedTransport.h"

#include <algorithm>
#include <cerrno>

TransportStatus ScriptedTransport::open(const QString &path)
{
    m_path = path;
    m_open = true;
    return TransportStatus::ok();
}

TransportStatus ScriptedTransport::write(QByteArrayView bytes, qsizetype *written)
{
    if (!m_open)
        return TransportStatus::closed(m_path + QStringLiteral(" is not open"));
    // A refused write is not recorded, so with a limit of 2 the third write fails and so do later
    // ones.
    if (m_failWritesAfter >= 0 && m_writes.size() >= m_failWritesAfter)
        return TransportStatus::ioError(m_path, EIO);
    m_writes.append(bytes.toByteArray());
    if (written)
        *written = bytes.size();
    return TransportStatus::ok();
}

TransportStatus ScriptedTransport::read(std::span<std::uint8_t> buffer, qsizetype &received,
                                        std::chrono::milliseconds)
{
    ++m_reads;
    received = 0;
    if (!m_open)
        return TransportStatus::closed(m_path + QStringLiteral(" is not open"));
    if (m_replies.empty())
        return TransportStatus::timeout(m_path + QStringLiteral(" did not answer"));
    // A copy, since pop_front destroys the queued element.
    const Reply reply = m_replies.front();
    m_replies.pop_front();
    if (!reply.status)
        return reply.status;
    // A 10-byte reply read into 4 bytes delivers 4; the other 6 left with the queue entry.
    const qsizetype n = std::min<qsizetype>(reply.bytes.size(), qsizetype(buffer.size()));
    std::copy_n(reinterpret_cast<const std::uint8_t *>(reply.bytes.constData()), n, buffer.begin());
    received = n;
    return TransportStatus::ok();
}

TransportStatus ScriptedTransport::drain()
{
    ++m_drains;
    // Stops at the first live reply, so stale ones queued behind it stay.
    while (!m_replies.empty() && m_replies.front().stale)
        m_replies.pop_front();
    return m_open ? TransportStatus::ok() : TransportStatus::closed(m_path + QStringLiteral(" is not open"));
}
