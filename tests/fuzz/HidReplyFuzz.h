#pragma once

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbModels.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/usb/UsbPacket.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <deque>

// Input layout shared by the fuzz target and the corpus replay:
//   byte 0   bits 0-1 the unit size of the parser check (0, 1, 4, 8), bits 2-3 the model
//            whose reads take the reports (8-byte, Pro, 0xD009-capable)
//   byte 1   the room of the parser check
//   then     reports, each a length byte (what arrived, at most 64) and that many bytes
// The first report goes through the reply check on its own; then all of them answer, in
// turn, the requests of a logger's opening and record read.

namespace HidReplyFuzz {

// Answers each read with the next report of the input; writes always go out.
class FeedTransport : public LoggerTransport
{
public:
    explicit FeedTransport(std::deque<QByteArray> reports) : m_reports(std::move(reports)) {}
    TransportStatus open(const QString &) override { return TransportStatus::ok(); }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    TransportStatus write(QByteArrayView bytes, qsizetype *written) override
    {
        if (written)
            *written = bytes.size();
        return m_open ? TransportStatus::ok() : TransportStatus::closed(QStringLiteral("fuzz"));
    }
    TransportStatus read(std::span<std::uint8_t> buffer, qsizetype &received, std::chrono::milliseconds) override
    {
        received = 0;
        if (m_reports.empty())
            return TransportStatus::timeout(QStringLiteral("fuzz"));
        const QByteArray report = m_reports.front();
        m_reports.pop_front();
        received = std::min<qsizetype>(report.size(), qsizetype(buffer.size()));
        std::copy_n(reinterpret_cast<const std::uint8_t *>(report.constData()), received, buffer.begin());
        return TransportStatus::ok();
    }
    TransportStatus drain() override { return TransportStatus::ok(); }
    QString path() const override { return QStringLiteral("fuzz"); }

private:
    std::deque<QByteArray> m_reports;
    bool m_open = true;
};

class NoSleeper : public Sleeper
{
public:
    void sleep(std::chrono::microseconds) override {}
};

inline QString checkParser(const QByteArray &report, int unitSize, int room)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(report.constData()), std::size_t(report.size()));
    const UsbPacket::ReplyCheck check = UsbPacket::checkReply(bytes, {unitSize, room});
    if (!check.isOk())
        return check.count == -1 ? QString() : QStringLiteral("a refused reply carries a count");
    const int length = report.size() >= 4 ? quint8(report[2]) * 256 + quint8(report[3]) : -1;
    if (length < 12 || length > 64 || length > report.size())
        return QStringLiteral("accepted a reply whose length field is %1 of %2 bytes").arg(length).arg(report.size());
    if (UsbPacket::checksum(bytes.first(std::size_t(length - 1))) != bytes[std::size_t(length - 1)])
        return QStringLiteral("accepted a reply whose checksum does not hold");
    if (check.count * unitSize > length - 12 || check.count > room)
        return QStringLiteral("accepted a count of %1 beyond its frame or room").arg(check.count);

    // The plain check agrees on a whole report.
    std::array<std::uint8_t, 64> whole{};
    std::copy(bytes.begin(), bytes.end(), whole.begin());
    if (report.size() == 64 && UsbPacket::parsingPacket(whole) != check.count && unitSize == 0 && room == 0xFFFF)
        return QStringLiteral("the plain check disagrees");
    return {};
}

// Feeds the reports to a logger of the chosen model; nothing may crash, and a read that
// succeeds holds no more records than the reports could carry.
inline QString checkDeviceReads(int model, std::deque<QByteArray> reports)
{
    std::shared_ptr<UsbDevice> device;
    switch (model) {
    case 0:
        device = std::make_shared<KQ5>();
        break;
    case 1:
        device = std::make_shared<HDQ6GPro>();
        break;
    default:
        device = std::make_shared<HDQ_8A>();
        break;
    }
    const qsizetype reportCount = qsizetype(reports.size());
    NoSleeper sleeper;
    device->setSleeper(sleeper);
    if (!device->openLogger(std::make_unique<FeedTransport>(std::move(reports)), QStringLiteral("fuzz")))
        return {};
    const bool read = device->readData();
    if (read && device->RecordList.size() > reportCount * 13)
        return QStringLiteral("%1 records from %2 reports").arg(device->RecordList.size()).arg(reportCount);
    return {};
}

inline QString checkInput(const QByteArray &input)
{
    if (input.size() < 2)
        return {};
    static const int units[] = {0, 1, 4, 8};
    const int unitSize = units[quint8(input[0]) & 0x03];
    const int model = (quint8(input[0]) >> 2) & 0x03;
    const int room = quint8(input[1]);
    std::deque<QByteArray> reports;
    for (qsizetype at = 2; at < input.size();) {
        const int length = std::min(int(quint8(input[at])), 64);
        reports.push_back(input.mid(at + 1, length));
        at += 1 + length;
    }
    if (!reports.empty()) {
        if (const QString problem = checkParser(reports.front(), unitSize, room); !problem.isEmpty())
            return problem;
        if (const QString problem = checkParser(reports.front(), 0, 0xFFFF); !problem.isEmpty())
            return problem;
    }
    return checkDeviceReads(model, std::move(reports));
}

} // namespace HidReplyFuzz
