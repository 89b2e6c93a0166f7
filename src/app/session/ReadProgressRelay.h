#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

// Carries a read's progress from the reading thread to the window at most once per frame
// of display. The reader reports after every HID frame or serial record; posting each of
// those to the main thread kept it busy enough to slow the read itself down. Here the
// reader only stores its latest count, and a timer on the main thread shows it when it
// has changed.
class ReadProgressRelay : public QObject
{
public:
    static constexpr int kIntervalMs = 16;
    // On the main thread, with the latest report.
    using Show = std::function<void(qint64 total, qint64 current)>;

    explicit ReadProgressRelay(Show show, QObject *parent = nullptr);

    // Main thread: a new read; its first report shows within a frame.
    void begin();
    // Main thread: the read has ended; nothing more is shown.
    void end();
    // Any thread. Outside a read (between end() and begin()) the report is shown on its
    // own, in order with the others.
    void report(qint64 total, qint64 current);

private:
    void showLatest();

    Show m_show;
    QTimer m_timer;
    // Total in the high, current in the low 32 bits: one report is always read whole.
    std::atomic<quint64> m_latest{0};
    std::atomic<quint64> m_reports{0};
    std::atomic<bool> m_reading{false};
    quint64 m_shownReports = 0;
};
