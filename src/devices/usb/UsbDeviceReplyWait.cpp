#include "devices/usb/UsbDevice.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>

namespace {

// A logger answers in turn: the reply owed to a request given up comes before the one
// awaited now, so that one is given a read timeout more.
int waitsFor(const LoggerTransport &stream)
{
    return stream.replyOwed() ? 2 : 1;
}

} // namespace

int UsbDevice::nextReport(std::span<std::uint8_t, UsbPacket::ReportSize> report, const std::atomic<bool> *cancel,
                          int &waitsLeft)
{
    for (;;) {
        std::fill(report.begin(), report.end(), std::uint8_t(0));
        const int received = cancel ? readUnlessCancelled(report.data(), int(report.size()), *cancel)
                                    : read(report.data(), int(report.size()));
        if (received >= 0)
            return received;
        const bool wholeWaitPassed =
            lastTransportStatus().code() == TransportStatus::Code::Timeout && !(cancel && *cancel);
        if (!wholeWaitPassed || --waitsLeft <= 0)
            return -1;
    }
}

void UsbDevice::noteReplyGivenUp(LoggerTransport &stream, int waits)
{
    if (lastTransportStatus().code() != TransportStatus::Code::Timeout)
        return;
    stream.setReplyOwed(true);
    // The status of the last read names one read timeout; the wait was longer.
    if (waits > 1)
        noteTransportStatus(TransportStatus::timeout(localizedFormat(
            QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), qint64(readTimeout().count()) * waits})));
}

void UsbDevice::noteOnlyOtherReplies(LoggerTransport &stream, int dropped)
{
    // The reply to this request may still be on its way behind them.
    stream.setReplyOwed(true);
    noteTransportStatus(TransportStatus::timeout(
        localizedFormat(QStringLiteral("%1$@没有应答该请求，而是发送了%2$@个属于其他请求的应答"), {nodeText(), dropped})));
}

int UsbDevice::awaitReply(LoggerTransport &stream, const UsbPacket::ReplyExpectation &expectation,
                          std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                          const std::atomic<bool> *cancel)
{
    const int waits = waitsFor(stream);
    int waitsLeft = waits;
    for (int dropped = 0;;) {
        const int received = nextReport(reply, cancel, waitsLeft);
        if (received < 0) {
            noteReplyGivenUp(stream, waitsLeft <= 0 ? waits : 1);
            // A logger that is gone or refuses stays a failure, also when the user cancelled meanwhile.
            if (cancel && *cancel && lastTransportStatus().code() == TransportStatus::Code::Timeout)
                return failCancelled(step);
            fail(step, lastTransportStatus().message());
            return -1;
        }
        const UsbPacket::ReplyCheck check = UsbPacket::checkReply(reply.first(std::size_t(received)), expectation);
        if (check.problem == UsbPacket::ReplyProblem::AnswersAnotherRequest) {
            // A reply given up earlier: taken for this one it would shift every reply after it.
            if (++dropped <= kDroppableReports)
                continue;
            noteOnlyOtherReplies(stream, dropped);
            fail(step, lastTransportStatus().message());
            return -1;
        }
        if (!check.isOk()) {
            fail(step, QStringLiteral("%1: %2").arg(stream.path(), check.describe()));
            return -1;
        }
        // Answered in turn: whatever was owed before this request has come or never will.
        stream.setReplyOwed(false);
        return check.count;
    }
}

bool UsbDevice::awaitAcknowledgement(LoggerTransport &stream, const UsbPacket::RequestEcho &echo)
{
    const int waits = waitsFor(stream);
    int waitsLeft = waits;
    std::uint8_t report[UsbPacket::ReportSize];
    for (int dropped = 0;;) {
        const int received = nextReport(report, nullptr, waitsLeft);
        if (received < 0) {
            noteReplyGivenUp(stream, waitsLeft <= 0 ? waits : 1);
            return false;
        }
        if (echo.isCarriedBy(std::span(report).first(std::size_t(received)))) {
            stream.setReplyOwed(false);
            return true;
        }
        if (++dropped > kDroppableReports) {
            noteOnlyOtherReplies(stream, dropped);
            return false;
        }
    }
}
