// A checkpoint on the serial stream: where the replies to the requests sent before it end.
// Replies carry nothing that ties them to their request; a logger that has fallen behind
// (replies late, some given up and still to come) may hold a queue of replies to earlier
// requests, and two of them can agree with each other as well as two replies to this request
// would. The logger answers in turn, so a reply that is known and cannot be taken for records
// marks the place: only what comes after it answers what was asked after it.

#include "devices/com/ComDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>
#include <utility>

qsizetype ComDevice::checkpointReplyAt(QByteArrayView bytes, const ComFrames::ReplyShape &shape,
                                       const QByteArray &reference, bool ended) const
{
    // Nothing was asked after it: behind its first byte a frame holds no more than the
    // reply's own area (its sum, padding, a few bytes of its own). One with more behind it
    // stands inside another frame, or something else came after it, and marks nothing. A
    // frame still arriving is judged only once it fills the area behind a reply known by
    // ten bytes or more of what the logger stores (a line that never goes quiet): the
    // handshake's two bytes, or a statistics reply known only by its fields, can stand in
    // a record group's samples as well.
    const bool known = reference.size() >= shape.least && shape.kind != ComFrames::ReplyKind::Handshake;
    if (!ended && !known)
        return -1;
    // The last place: a copy of the reply behind it is as good a mark as the reply itself.
    for (qsizetype at = bytes.size() - shape.least; at >= 0; --at) {
        if (quint8(bytes[at]) != ComFrames::kReadReplyMarker)
            continue;
        const qsizetype behind = bytes.size() - at;
        if (ended ? behind > shape.most : behind < shape.most)
            continue;
        const QByteArrayView candidate = bytes.sliced(at, shape.least);
        // The handshake's fixed two bytes are a mark only where a frame begins (or behind a
        // copy of themselves sent back to back), never after other bytes of the frame.
        if (shape.kind == ComFrames::ReplyKind::Handshake && at > 0 && !bytes.sliced(at).startsWith(bytes.first(at)))
            continue;
        if (reference.size() >= shape.least) {
            // What the logger stores, byte for byte (its clock and a recording's count run on).
            if (storedPart(shape.kind, candidate) == storedPart(shape.kind, QByteArrayView(reference).first(shape.least)))
                return at;
            continue;
        }
        // No statistics reply of this logger is at hand (the count was given otherwise, or
        // a write may have begun another recording): one it could give, with the start the
        // read goes by and its count (while it records, no fewer).
        if (shape.kind != ComFrames::ReplyKind::Statistics || impossibleReply(shape, candidate))
            continue;
        const bool recording = config && config->DeviceStatus == 1;
        const std::optional<qint64> count = NumberBytes::fromTwoByteOfInt(candidate, 1, 1.0f);
        if (count && statistics->RecordCount && *count > 0
            && (recording ? *count >= *statistics->RecordCount : *count == *statistics->RecordCount)
            && statistics->StartRecordTime && DateBytes::initWithComBytes(candidate, 3) == statistics->StartRecordTime)
            return at;
    }
    return -1;
}

ComDevice::Checkpoint ComDevice::checkpoint()
{
    const auto exchangeLock = lockExchange();
    LoggerTransport *port = transport();
    if (!port)
        return Checkpoint::Failed;
    LoggerTransport::SerialNotes &notes = port->serialNotes();
    const auto toCome = [&](const QByteArray &request) {
        const auto of = [&](const LoggerTransport::OwedSerialReply &entry) { return entry.request == request; };
        return std::count_if(notes.owed.cbegin(), notes.owed.cend(), of)
               + std::count_if(notes.lost.cbegin(), notes.lost.cend(), of);
    };
    const auto stillToCome = [&](const QByteArray &request) { return toCome(request) > 0; };
    // A reply of the same kind still to come from an earlier request would pass for this
    // one's, with the replies to the requests between them behind it: the statistics, else
    // the settings (while they are known as the logger holds them), else the handshake,
    // whose reply is always the same two bytes.
    const QByteArray handshakeReply = QByteArray::fromHex("55a5");
    struct Kind
    {
        quint8 request;
        ComFrames::ReplyKind reply;
        const QByteArray *reference;
    };
    const Kind kinds[] = {{ComFrames::StatisticsRequest, ComFrames::ReplyKind::Statistics, &m_statisticsReply},
                          {ComFrames::SettingsRequest, ComFrames::ReplyKind::Settings, &m_settingsReply},
                          {ComFrames::HandshakeRequest, ComFrames::ReplyKind::Handshake, &handshakeReply}};
    // A reply the logger sent lately may be sent again, and its copy would pass for this
    // one's just as well: a kind none of whose replies came lately is the surer mark.
    const std::chrono::steady_clock::time_point askedAt = m_sleeper->steadyNow();
    const auto seenLately = [&](const QByteArray &request) {
        return std::any_of(notes.seen.cbegin(), notes.seen.cend(), [&](const LoggerTransport::SeenSerialReply &entry) {
            return entry.request == request && askedAt - entry.at <= owedPatience();
        });
    };
    // A kind whose reply is known: the statistics are, without a reply at hand, by the start
    // and count the read goes by.
    const auto marks = [&](const Kind &candidate) {
        return !candidate.reference->isEmpty()
               || (candidate.reply == ComFrames::ReplyKind::Statistics && statistics->StartRecordTime
                   && statistics->RecordCount.value_or(0) > 0);
    };
    const Kind *kind = nullptr;
    for (const bool lately : {false, true}) {
        for (const Kind &candidate : kinds) {
            const QByteArray request = ComFrames::comRequest(candidate.request);
            if (marks(candidate) && !stillToCome(request) && (lately || !seenLately(request))) {
                kind = &candidate;
                break;
            }
        }
        if (kind)
            break;
    }
    // Every kind has replies still to come: the one with the fewest, its own reply behind
    // them (the logger answers in turn), the handshake's at worst.
    const auto requestOf = [](const Kind &candidate) { return ComFrames::comRequest(candidate.request); };
    for (const Kind &candidate : kinds) {
        if (marks(candidate) && (!kind || toCome(requestOf(candidate)) < toCome(requestOf(*kind))))
            kind = &candidate;
    }
    const QByteArray frame = ComFrames::comRequest(kind->request);
    qsizetype earlier = toCome(frame);
    const ComFrames::ReplyShape shape = ComFrames::ReplyShape::of(kind->reply, hasHumidity());
    const QByteArray &reference = *kind->reference;
    if (cancelled())
        return Checkpoint::Cancelled;
    // What was heard before it, kept by a cancelled wait, answered earlier requests too.
    QByteArray bytes = std::exchange(notes.heard, {});
    notes.heardFrontAt.reset();
    if (write(reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size())) != int(frame.size()))
        return Checkpoint::Failed;
    m_requestAt = m_sleeper->steadyNow();
    m_pause = kReplyPause;
    m_lastByteAt = m_requestAt;
    // The logger sends what it owes first, one reply after another at its pace: the wait
    // lasts while it keeps sending, up to a bound however long its queue; the silence before
    // a reply it owes may last as long as an owed reply may still come (one of them late).
    const std::chrono::steady_clock::time_point until = m_requestAt + 3 * owedPatience();
    const auto silence = std::max(owedPatience(), kReplyPause + m_slowestAnswer);
    qint64 dropped = 0;
    for (;;) {
        if (cancelled()) {
            // Heard again before the next request, where the owed replies are counted off.
            notes.heard = bytes;
            oweReply(*port, frame, shape);
            m_checkpointsUnheard.append(frame);
            return Checkpoint::Cancelled;
        }
        const std::chrono::steady_clock::time_point now = m_sleeper->steadyNow();
        const auto quiet = now - m_lastByteAt;
        const bool ended = !bytes.isEmpty() && quiet > kFrameEnd;
        // Found once its frame has ended, or once what follows it fills the reply's area (a
        // line that never goes quiet) behind a reply known by what the logger stores.
        if (const qsizetype at = checkpointReplyAt(bytes, shape, reference, ended); at >= 0 && (earlier == 0 || ended)) {
            if (earlier > 0) {
                // A reply of this kind to an earlier request: this one's comes behind it.
                --earlier;
                ++dropped;
                bytes.clear();
                continue;
            }
            dropped += at > 0 ? 1 : 0;
            m_droppedReplies += dropped;
            // Replies of earlier requests came this late: the line is suspect a while yet.
            if (dropped > 0)
                suspectFromNow();
            // Every earlier reply came before it or will not come, but for those of the
            // checkpoints not heard before it: the reply taken may be one of theirs (no
            // records were asked between them), and the others, this one's among them, may
            // still come.
            notes.owed.clear();
            notes.lost.clear();
            if (!m_checkpointsUnheard.isEmpty()) {
                m_checkpointsUnheard.append(frame);
                const std::chrono::steady_clock::time_point now = m_sleeper->steadyNow();
                for (const QByteArray &unheard : std::as_const(m_checkpointsUnheard)) {
                    const ComFrames::ReplyShape kindShape = ComFrames::ReplyShape::of(
                        ComFrames::replyKindOf(unheard).value_or(ComFrames::ReplyKind::Statistics), hasHumidity());
                    notes.lost.append({unheard, kindShape.least, kindShape.most, now, now, true, now, std::nullopt});
                }
                m_checkpointsUnheard.clear();
            }
            m_owedTail = 0;
            m_unsettled = !ended;
            m_lastReplyEnd = m_lastByteAt;
            // A copy of it that comes later is that reply sent again, never records.
            noteSeen(*port, frame, bytes.sliced(at, std::min(shape.most, bytes.size() - at)));
            noteTransportStatus(TransportStatus::ok());
            return Checkpoint::Passed;
        }
        if (ended) {
            // A reply to an earlier request.
            ++dropped;
            bytes.clear();
        }
        if (now >= until || (bytes.isEmpty() && quiet >= silence))
            break;
        const auto slice = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(until - now), bytes.isEmpty() ? kCancelPoll : kFrameEnd);
        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(slice, std::chrono::milliseconds(1), kCancelPoll)))
            return Checkpoint::Failed;
    }
    m_droppedReplies += dropped + (bytes.isEmpty() ? 0 : 1);
    // Its reply did not come in its time.
    ++m_missedReplies;
    if (dropped > 0 || !bytes.isEmpty())
        suspectFromNow();
    // Its reply may still come: counted off then. What was arriving must not run into the
    // next request's reply.
    oweReply(*port, frame, shape);
    m_checkpointsUnheard.append(frame);
    m_unsettled = true;
    noteTransportStatus(TransportStatus::timeout(
        localizedFormat(QStringLiteral("%@没有应答用来分清新旧应答的核对请求"), {nodeText()})));
    return Checkpoint::NotHeard;
}
