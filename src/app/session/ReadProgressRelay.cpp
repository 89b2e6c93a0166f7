/*
 * Keeps the newest progress in one atomic word and counts the reports, so a timer tick can tell
 * from the counter alone whether anything new has arrived.
 */
#include "app/session/ReadProgressRelay.h"

#include <algorithm>

namespace {

quint64 packed(qint64 total, qint64 current)
{
    // Each count is held to its 32 bits: -1 becomes 0, and packed(2, 1) gives 0x0000000200000001.
    const auto clamp = [](qint64 n) { return quint64(std::clamp<qint64>(n, 0, 0xFFFFFFFF)); };
    return clamp(total) << 32 | clamp(current);
}

} // namespace

ReadProgressRelay::ReadProgressRelay(Show show, QObject *parent)
    : QObject(parent)
    , m_show(std::move(show))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ReadProgressRelay::showLatest);
}

void ReadProgressRelay::begin()
{
    // Reports made before this read count as shown, so the first tick does not bring back old
    // progress.
    m_shownReports = m_reports.load(std::memory_order_acquire);
    m_reading = true;
    m_timer.start();
}

void ReadProgressRelay::end()
{
    m_reading = false;
    m_timer.stop();
}

void ReadProgressRelay::report(qint64 total, qint64 current)
{
    m_latest.store(packed(total, current), std::memory_order_relaxed);
    // Counted after the store: showLatest(), seeing this count, also sees this value or a newer
    // one.
    m_reports.fetch_add(1, std::memory_order_release);
    if (!m_reading)
        QMetaObject::invokeMethod(this, [this] { showLatest(); }, Qt::QueuedConnection);
}

void ReadProgressRelay::showLatest()
{
    const quint64 reports = m_reports.load(std::memory_order_acquire);
    if (reports == m_shownReports)
        return;
    m_shownReports = reports;
    const quint64 latest = m_latest.load(std::memory_order_relaxed);
    if (m_show)
        m_show(qint64(latest >> 32), qint64(latest & 0xFFFFFFFF));
}
