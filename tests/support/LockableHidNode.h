#pragma once

#include "devices/transport/HidBackend.h"
#include "devices/transport/NodeLock.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <memory>

// A file standing in for a hidraw node: present while the file is, locked as the system's
// nodes are, and behind it a logger that takes every report, counts it and never answers.
class LockableHidNode final : public HidBackend
{
public:
    int probe(const QString &path) override { return QFile::exists(path) ? 0 : ENOENT; }
    int lock(const QString &path, NodeLock &lock) override { return lock.take(path); }
    std::unique_ptr<HidHandle> open(const QString &, QString &) override
    {
        return std::make_unique<QuietHandle>(m_reports);
    }

    // The reports written through every handle opened here.
    int reportsWritten() const { return m_reports; }

private:
    class QuietHandle final : public HidHandle
    {
    public:
        explicit QuietHandle(std::atomic<int> &reports)
            : m_reports(reports)
        {
        }
        int write(std::span<const std::uint8_t> report) override
        {
            ++m_reports;
            return int(report.size());
        }
        int read(std::span<std::uint8_t>, int) override { return 0; }
        int lastErrno() const override { return 0; }
        QString lastErrorText() const override { return {}; }

    private:
        std::atomic<int> &m_reports;
    };

    std::atomic<int> m_reports{0};
};
