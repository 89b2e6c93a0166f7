#include "devices/usb/UsbDevice.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The settings block's pieces as a settings read asks them: the one asked in turn goes round
// them, so that a reply to the one asked last time is not taken for this one's.
constexpr std::uint32_t SettingsPiece = 50;
constexpr std::uint32_t SettingsPieces = 9;

// How long a wait has lasted: on the sleeper's clock when it keeps one, so that reports
// arriving one after another cannot hold a wait open; else the slices that passed without
// a report, each report counted as one poll.
class WaitTimer
{
public:
    explicit WaitTimer(std::optional<std::chrono::microseconds> start)
        : m_start(start)
    {
    }
    void slicePassed(std::chrono::microseconds slice) { m_counted += slice; }
    void reportArrived() { m_counted += Sleeper::kCancelPoll; }
    std::chrono::microseconds elapsed(std::optional<std::chrono::microseconds> now) const
    {
        return m_start && now ? *now - *m_start : m_counted;
    }

private:
    std::optional<std::chrono::microseconds> m_start;
    std::chrono::microseconds m_counted{0};
};

// The first owed reply that `report` (a whole frame) answers: by its command, its
// sub-command and, for the kinds that echo one, its address.
std::vector<LoggerTransport::OwedReply>::iterator owedAnsweredBy(std::vector<LoggerTransport::OwedReply> &owed,
                                                                 std::span<const std::uint8_t> report)
{
    UsbPacket::RequestEcho without;
    without.command = report[4];
    without.subCommand = report[5];
    UsbPacket::RequestEcho with = without;
    with.address = std::uint16_t(report[7] << 8 | report[8]);
    return std::find_if(owed.begin(), owed.end(), [&](const LoggerTransport::OwedReply &entry) {
        return entry.key == with.key() || entry.key == without.key();
    });
}

} // namespace

void UsbDevice::noteOwed(LoggerTransport &stream, const UsbPacket::RequestEcho &echo)
{
    stream.owedReplies().push_back({echo.key(), clockNow().value_or(std::chrono::microseconds{0}), false});
}

void UsbDevice::settleOwed(LoggerTransport &stream, std::span<const std::uint8_t> report)
{
    if (!UsbPacket::checkReply(report, {0, 0xFFFF}).isOk())
        return;
    // The reply asked in turn came after all: every reply the logger sent before it is in.
    if (m_inTurnAwaited && m_inTurnAwaited->isCarriedBy(report)) {
        m_inTurnAwaited.reset();
        m_strayEndPossible = false;
    }
    auto &owed = stream.owedReplies();
    if (const auto answered = owedAnsweredBy(owed, report); answered != owed.end())
        owed.erase(answered);
}

bool UsbDevice::clearForRequest(LoggerTransport &stream, const QString &step)
{
    auto &owed = stream.owedReplies();
    if (const std::optional<std::chrono::microseconds> now = clockNow()) {
        std::erase_if(owed, [&](const LoggerTransport::OwedReply &entry) { return *now - entry.givenUpAt > kOwedHorizon; });
    }
    // Reports that arrived meanwhile (a logger that answered twice, a reply given up) would
    // be dropped by the reply wait anyway; they go now so that the wait starts clean, and a
    // reply to an owed request ends that note.
    WaitTimer timer(clockNow());
    std::uint8_t report[UsbPacket::ReportSize];
    for (;;) {
        if (timer.elapsed(clockNow()) >= readTimeout()) {
            fail(step, localizedFormat(QStringLiteral("%1$@在%2$@毫秒内一直在发送，没有安静下来"),
                                       {nodeText(), qint64(readTimeout().count())}));
            return false;
        }
        std::fill(std::begin(report), std::end(report), std::uint8_t(0));
        const int received = readWithin(report, int(sizeof report), 0ms);
        if (received < 0) {
            if (lastTransportStatus().code() == TransportStatus::Code::Timeout)
                return true;
            fail(step, lastTransportStatus().message());
            return false;
        }
        if (received == 0)
            return true;
        timer.reportArrived();
        settleOwed(stream, std::span(report).first(std::size_t(received)));
    }
}

int UsbDevice::writeChanging(const unsigned char *bytes, int length)
{
    if (LoggerTransport *stream = transport()) {
        for (LoggerTransport::OwedReply &entry : stream->owedReplies())
            entry.outdated = true;
    }
    const int written = write(bytes, length);
    if (written == length)
        noteChangingRequestSent();
    return written;
}

int UsbDevice::awaitReply(LoggerTransport &stream, UsbPacket::RequestKind kind, const UsbPacket::RequestEcho &echo,
                          int room, std::span<std::uint8_t, UsbPacket::ReportSize> reply, const QString &step,
                          const std::atomic<bool> *cancel)
{
    const UsbPacket::ReplyForm &form = UsbPacket::replyFormOf(kind);
    UsbPacket::ReplyExpectation expectation{form.unitSize, room};
    expectation.echo = echo;
    auto &owed = stream.owedReplies();
    // A logger answers in turn: the replies owed come before this one.
    const int owedAhead = std::min<int>(int(owed.size()), kOwedWaitsMax);
    const std::chrono::microseconds bound = readTimeout() * (1 + owedAhead);
    WaitTimer timer(clockNow());
    DeviceDelegate *progress = delegate();
    bool named = false;
    int dropped = 0;
    UsbPacket::ReplyProblem lastProblem = UsbPacket::ReplyProblem::None;
    QString lastDropped;
    // A reply with this request's echo came while the same request was owed from before, and
    // was counted as that one's: one reply for two requests.
    bool answeredEarlier = false;
    const auto endWait = [&](WaitEnd end) {
        m_waitEnd = end;
        if (named)
            progress->readDataNote(QString());
    };
    const auto giveUp = [&](WaitEnd end) {
        // The note of a reply owed is made once: a request whose one reply was counted off
        // against an earlier one is not noted again, or every retry would meet the same
        // doubt until the note grew old.
        if (!answeredEarlier)
            noteOwed(stream, echo);
        endWait(end);
        if (end == WaitEnd::Cancelled) {
            noteTransportStatus(
                TransportStatus::timeout(localizedFormat(QStringLiteral("等待%@的应答时已取消"), {nodeText()})));
            fail(step, localizedString(QStringLiteral("等待应答时已取消")));
            return -1;
        }
        const qint64 waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(bound).count();
        QString why;
        if (answeredEarlier) {
            m_waitEnd = WaitEnd::Unconfirmed;
            why = localizedFormat(QStringLiteral("无法确认%@接收了该请求：它只发来一个应答，而之前一个同样的请求还没有得到应答，这个应答可能属于那个请求"),
                                  {nodeText()});
        } else if (dropped > 0) {
            // The logger answered, only not with a reply to this request: what came says why.
            why = localizedFormat(QStringLiteral("%1$@在%2$@毫秒内发来了%3$@个应答，但没有一个是该请求可用的应答；最后一个（%4$@）：%5$@"),
                                  {nodeText(), waitedMs, dropped, lastDropped,
                                   UsbPacket::ReplyCheck{lastProblem, -1}.describe()});
        } else {
            why = localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), waitedMs});
        }
        noteTransportStatus(TransportStatus::timeout(why));
        fail(step, why);
        return -1;
    };

    for (;;) {
        if (cancel && *cancel)
            return giveUp(WaitEnd::Cancelled);
        const std::chrono::microseconds left = bound - timer.elapsed(clockNow());
        if (left.count() <= 0)
            return giveUp(WaitEnd::GivenUp);
        if (timer.elapsed(clockNow()) >= Sleeper::kCancelPoll && progress && !named) {
            named = true;
            progress->readDataNote(localizedFormat(QStringLiteral("正在等待记录仪的应答：%@"), {step}));
        }
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<std::chrono::microseconds>(left, Sleeper::kCancelPoll));
        std::fill(reply.begin(), reply.end(), std::uint8_t(0));
        const int received = readWithin(reply.data(), int(reply.size()), slice);
        if (received < 0) {
            if (lastTransportStatus().code() != TransportStatus::Code::Timeout) {
                // A logger that is gone or refuses stays a failure, also when the user cancelled meanwhile.
                if (!answeredEarlier)
                    noteOwed(stream, echo);
                endWait(WaitEnd::Failed);
                fail(step, lastTransportStatus().message());
                return -1;
            }
            timer.slicePassed(slice);
            continue;
        }
        timer.reportArrived();
        const auto report = reply.first(std::size_t(received));
        const UsbPacket::ReplyCheck check = UsbPacket::checkReply(report, expectation);
        if (!check.isOk()) {
            // Not this request's whole reply: a reply given up earlier, however late it
            // comes, or one cut short or garbled. Taken, it would shift every reply
            // after it.
            ++dropped;
            lastProblem = check.problem;
            lastDropped = UsbPacket::describeReport(report);
            settleOwed(stream, report);
            continue;
        }
        // A reply that carries this request's echo while the same request is owed from
        // earlier: the logger answers in turn, so the first to come is the earlier one's.
        const auto same = std::find_if(owed.begin(), owed.end(),
                                       [&](const LoggerTransport::OwedReply &entry) { return entry.key == echo.key(); });
        // A reply that ties itself to nothing (the firmware end) while any reply owed from
        // before is still to come, or an earlier end's may: in turn, this request's own comes
        // after those, so it is an earlier request's, late or sent again.
        const bool beforeOwed = !form.echoesAddress && (!owed.empty() || m_strayEndPossible);
        if (same != owed.end() || beforeOwed) {
            if (!form.echoesAddress || same->outdated) {
                // Nothing in it says which of the two it answers, or it answered before the
                // logger changed: counted off against the earlier request, and this one's
                // own is awaited.
                if (same != owed.end())
                    owed.erase(same);
                answeredEarlier = true;
                ++dropped;
                lastProblem = UsbPacket::ReplyProblem::AnswersAnotherRequest;
                lastDropped = UsbPacket::describeReport(report);
                continue;
            }
            // The same data as this request's: taken, with one of the two replies still to
            // come. Whichever of the two it is, the replies owed from before the earlier one
            // came or never will.
            same->givenUpAt = clockNow().value_or(std::chrono::microseconds{0});
            owed.erase(owed.begin(), same);
        } else {
            // This request's own reply: in turn, every reply owed from before it has come
            // or never will.
            owed.clear();
        }
        endWait(WaitEnd::Taken);
        return check.count;
    }
}

bool UsbDevice::askInTurn(LoggerTransport &stream, const std::atomic<bool> *cancel)
{
    const QString step = localizedString(QStringLiteral("确认记录仪已发完之前的应答"));
    m_inTurnAwaited.reset();
    if (!clearForRequest(stream, step))
        return false;
    // A request every logger answers, and whose reply tells itself from every other by its
    // echo; what it holds is not used.
    std::uint8_t request[UsbPacket::FrameOverhead];
    UsbPacket::initializePacket(request, UsbPacket::Command::ReadSettings, UsbPacket::SubCommand::None,
                                m_inTurnAsks++ % SettingsPieces * SettingsPiece, SettingsPiece);
    const UsbPacket::RequestEcho echo = UsbPacket::RequestEcho::of(UsbPacket::RequestKind::Settings, request);
    if (write(request, int(sizeof request)) < 0) {
        fail(step, lastTransportStatus().message());
        return false;
    }
    std::uint8_t reply[UsbPacket::ReportSize];
    if (awaitReply(stream, UsbPacket::RequestKind::Settings, echo, UsbPacket::MaxPayload, reply, step, cancel) >= 0)
        return true;
    m_inTurnAwaited = echo;
    return false;
}
