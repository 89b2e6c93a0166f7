// One serial exchange: the line settled, the request, its pause and its reply, told apart
// from what else comes on the stream by what the program knows of it: the replies owed (given
// up, still to come), those waited for in vain, and the replies the logger sent lately.

#include "devices/com/ComDevice.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using OwedReply = LoggerTransport::OwedSerialReply;

// A reply a logger sent again comes seconds after the first; one remembered this many is
// plenty (about ten seconds of record groups).
constexpr qsizetype kMostSeen = 24;
// An extra frame in front of a reply is taken off only this often in one wait: a line
// that sends copies without end is no logger answering.
constexpr int kMostCopies = 4;

bool startsFrame(QByteArrayView bytes, qsizetype at)
{
    return at < bytes.size() && quint8(bytes[at]) == ComFrames::kReadReplyMarker;
}

// The line quiet this long between bytes parts two frames: a logger's reply goes out in one
// piece (a USB bridge passes it on in packets a few milliseconds apart), and a logger takes
// longer to take up the next request.
constexpr std::chrono::milliseconds kFrameGap{20};
// A reply this long is no other reply's beginning by chance.
constexpr qsizetype kUnmistakable = 8;

// Where `bytes` begin again, a piece of a frame sent twice: the first position from which
// at least four bytes (up to sixteen) repeat the frame's own start, or, beyond the `layout`
// bytes a reply of its kind needs (where only its sum or padding may follow), four bytes
// that do: a copy whose start a stray byte spoilt; 0 when none does.
qsizetype repeatsItselfAt(QByteArrayView bytes, qsizetype layout)
{
    constexpr qsizetype kLeast = 4;
    constexpr qsizetype kMost = 16;
    for (qsizetype at = 2; at + kLeast <= bytes.size(); ++at) {
        const qsizetype length = std::min(kMost, bytes.size() - at);
        if (bytes.sliced(at, length) == bytes.first(length))
            return at;
    }
    for (qsizetype at = std::max<qsizetype>(layout, 2); layout >= kLeast && at + kLeast <= bytes.size(); ++at) {
        if (bytes.sliced(at, kLeast) == bytes.first(kLeast))
            return at;
    }
    return 0;
}

// 115200 baud, 8 data bits, no parity, one stop bit: ten bits a byte.
std::chrono::milliseconds lineTime(qsizetype bytes)
{
    return std::chrono::milliseconds(1 + bytes * 10 * 1000 / 115200);
}

template <typename Duration>
std::chrono::milliseconds inMs(Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration);
}

} // namespace

std::chrono::milliseconds ComDevice::lateness() const
{
    // A longer read timeout is patience with a slow first byte, not a reason to hold every
    // request for an owed reply longer.
    return std::min<std::chrono::milliseconds>(readTimeout(), std::chrono::milliseconds(2000));
}

std::chrono::milliseconds ComDevice::owedPatience() const
{
    return 3 * lateness();
}

void ComDevice::suspectFromNow()
{
    m_suspectUntil = std::max(m_suspectUntil, m_sleeper->steadyNow() + 15 * lateness());
}

void ComDevice::noteExtraFrame()
{
    ++m_extraFrames;
    m_copiesUntil = std::max(m_copiesUntil, m_sleeper->steadyNow() + 15 * lateness());
}

bool ComDevice::sendsCopies() const
{
    return m_sleeper->steadyNow() < m_copiesUntil;
}

bool ComDevice::suspicious() const
{
    return m_sleeper->steadyNow() < m_suspectUntil;
}

std::chrono::milliseconds ComDevice::settleTime() const
{
    return std::max<std::chrono::milliseconds>(kCancelPoll, lateness() * 3 / 5);
}

std::chrono::milliseconds ComDevice::displacedReplyWait(std::chrono::milliseconds pause,
                                                        const ComFrames::ReplyShape &shape) const
{
    // A logger that answered every request within the pause answers the one behind an extra
    // frame within a pause of it too; a slower one within its slowest answer.
    return std::max(pause, m_slowestAnswer) + lineTime(shape.most) + kCancelPoll;
}

bool ComDevice::cancelled()
{
    if (!cancelReadData)
        return false;
    noteTransportStatus(TransportStatus::timeout(localizedFormat(QStringLiteral("等待%@的应答时已取消"), {nodeText()})));
    return true;
}

void ComDevice::oweReply(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    // A logger answering in its own time has answered within the pause and the read timeout;
    // a reply given up before then (the user cancelled) is no late one.
    port.serialNotes().owed.append({frame.toByteArray(), shape.least, shape.most, m_sleeper->steadyNow(),
                                    m_requestAt + m_pause + readTimeout()});
}

void ComDevice::noteSeen(LoggerTransport &port, QByteArrayView frame, const QByteArray &reply)
{
    QList<LoggerTransport::SeenSerialReply> &seen = port.serialNotes().seen;
    const Clock::time_point now = m_sleeper->steadyNow();
    // Recent replies, and the last of each request whatever its age: a read's reply is never
    // another request's, however long ago that came.
    seen.removeIf([&](const LoggerTransport::SeenSerialReply &entry) { return entry.request == frame; });
    seen.append({frame.toByteArray(), reply, now});
    for (qsizetype i = seen.size() - 1; i >= 0 && seen.size() > kMostSeen; --i) {
        if (now - seen[i].at > owedPatience())
            seen.removeAt(i);
    }
    while (seen.size() > kMostSeen)
        seen.removeFirst();
}

bool ComDevice::repeatsAnother(LoggerTransport &port, QByteArrayView frame, QByteArrayView bytes, bool recentOnly) const
{
    const Clock::time_point now = m_sleeper->steadyNow();
    const QList<LoggerTransport::SeenSerialReply> &seen = port.serialNotes().seen;
    return std::any_of(seen.cbegin(), seen.cend(), [&](const LoggerTransport::SeenSerialReply &entry) {
        return entry.request != frame && (!recentOnly || now - entry.at <= owedPatience()) && entry.reply == bytes;
    });
}

bool ComDevice::stripOwed(LoggerTransport &port, QList<OwedReply> &list, QByteArray &bytes, QByteArrayView frame,
                          bool lost, const ComFrames::ReplyShape *expected)
{
    // The logger answers in turn: the first whole owed reply at the front is the oldest still
    // to come, and those owed before it will not come any more. A lost one may come any time.
    for (qsizetype i = 0; i < list.size() && !bytes.isEmpty(); ++i) {
        const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(list[i].request);
        if (!kind)
            continue;
        ComFrames::ReplyShape shape = ComFrames::ReplyShape::of(*kind);
        shape.least = list[i].least;
        shape.most = list[i].most;
        // A reply of several possible lengths ends where the next frame begins, or with what
        // has come: the first length that leaves either (a late 55 A0 F5 is three bytes when
        // a marker follows its F5).
        qsizetype length = -1;
        for (qsizetype candidate = shape.least; candidate <= std::min(shape.most, bytes.size()); ++candidate) {
            if (shape.isWhole(QByteArrayView(bytes).first(candidate))
                && (candidate == bytes.size() || startsFrame(bytes, candidate))) {
                length = candidate;
                break;
            }
        }
        if (length < 0)
            continue;
        // A reply of the same request, and nothing behind it: it reads as this request's
        // own, byte for byte, and is left to be taken.
        if (!frame.isEmpty() && list[i].request == frame && length == bytes.size()) {
            m_mayBeLost = m_mayBeLost || lost;
            return false;
        }
        // A lost one that would alone be this request's reply is taken for it: whether it is
        // the lost one coming after all is for the confirmations of a suspect line to tell.
        if (lost && expected && length == bytes.size() && expected->isWhole(bytes)) {
            m_mayBeLost = true;
            continue;
        }
        const bool late = lost || list[i].missedDue || list[i].since >= list[i].dueBy;
        noteSeen(port, list[i].request, bytes.left(length));
        // What has come ends with it: the rest of a longer form (its sum, padding) may follow.
        m_owedTail = length == bytes.size() ? shape.most - length : 0;
        bytes.remove(0, length);
        if (lost)
            list.removeAt(i);
        else
            list.remove(0, i + 1);
        ++m_droppedReplies;
        // A logger that answers late may answer later still, and which owed reply this was
        // is a guess where several looked alike. One that only the user left unread came in
        // its time.
        if (late)
            suspectFromNow();
        return true;
    }
    return false;
}

bool ComDevice::stripFront(LoggerTransport &port, QByteArray &bytes, QByteArrayView frame,
                           const ComFrames::ReplyShape *expected)
{
    LoggerTransport::SerialNotes &notes = port.serialNotes();
    bool stripped = false;
    for (bool again = true; again && !bytes.isEmpty();) {
        again = false;
        // The rest of a reply counted off at the end of what had come.
        if (m_owedTail > 0) {
            qsizetype tail = 0;
            while (tail < std::min(m_owedTail, bytes.size()) && !startsFrame(bytes, tail))
                ++tail;
            m_owedTail = tail < bytes.size() ? 0 : m_owedTail - tail;
            if (tail > 0) {
                // They are that reply's: one sent again has them too.
                if (!notes.seen.isEmpty())
                    notes.seen.last().reply.append(bytes.left(tail));
                bytes.remove(0, tail);
                stripped = again = true;
                continue;
            }
        }
        if (stripOwed(port, notes.owed, bytes, frame, false, expected)
            || stripOwed(port, notes.lost, bytes, frame, true, expected)) {
            stripped = again = true;
            continue;
        }
        // A reply the logger sent again, with another frame right behind it.
        const Clock::time_point now = m_sleeper->steadyNow();
        for (const LoggerTransport::SeenSerialReply &entry : std::as_const(notes.seen)) {
            // A long reply of another request is no beginning of this one's by chance; one of
            // this request may be the beginning of a longer form of the same reply.
            const bool followed = startsFrame(bytes, entry.reply.size())
                                  || (entry.reply.size() >= kUnmistakable && entry.request != frame && !frame.isEmpty());
            if (now - entry.at <= owedPatience() && bytes.size() > entry.reply.size() && bytes.startsWith(entry.reply)
                && followed) {
                bytes.remove(0, entry.reply.size());
                noteExtraFrame();
                ++m_droppedReplies;
                stripped = again = true;
                break;
            }
        }
    }
    return stripped;
}

void ComDevice::stripCopyBefore(LoggerTransport &port, QByteArray &bytes, QByteArrayView frame,
                                const ComFrames::ReplyShape &shape)
{
    const Clock::time_point now = m_sleeper->steadyNow();
    for (const LoggerTransport::SeenSerialReply &entry : std::as_const(port.serialNotes().seen)) {
        if (entry.request == frame || now - entry.at > owedPatience() || !bytes.startsWith(entry.reply))
            continue;
        const qsizetype marker = bytes.indexOf(char(ComFrames::kReadReplyMarker), entry.reply.size());
        if (marker > entry.reply.size() && shape.isWhole(QByteArrayView(bytes).sliced(marker))) {
            bytes.remove(0, marker);
            noteExtraFrame();
            ++m_droppedReplies;
            return;
        }
    }
}

bool ComDevice::readSlice(QByteArray &bytes, std::chrono::milliseconds slice)
{
    unsigned char chunk[1024];
    const int got = readWithin(chunk, int(sizeof chunk), std::max(slice, std::chrono::milliseconds(0)));
    if (got < 0)
        return lastTransportStatus().code() == TransportStatus::Code::Timeout;
    if (got == 0)
        return true;
    // A line that never stops sending is listened to for a bounded time, not kept.
    if (bytes.size() < kMostHeld)
        bytes.append(reinterpret_cast<const char *>(chunk), got);
    m_lastByteAt = m_sleeper->steadyNow();
    return true;
}

void ComDevice::noteWait(bool waiting, bool forLateReply)
{
    DeviceDelegate *receiver = delegate();
    if (!receiver)
        return;
    if (!waiting)
        receiver->readDataNote(m_retryNote);
    else if (forLateReply)
        receiver->readDataNote(localizedFormat(QStringLiteral("正在等待%@发完迟到的应答"), {nodeText()}));
    else
        receiver->readDataNote(localizedFormat(QStringLiteral("正在等待%@的线路安静下来"), {nodeText()}));
}

bool ComDevice::settleLine(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    LoggerTransport::SerialNotes &notes = port.serialNotes();
    QList<OwedReply> &owed = notes.owed;
    const Clock::time_point start = m_sleeper->steadyNow();
    // A reply owed for longer than the logger could still be busy with it is taken as lost
    // (the logger never answered); should it come all the same, it is counted off, and the
    // replies after it are taken only once the line has settled behind them.
    const auto loseOwed = [&](const auto &shouldLose) {
        const Clock::time_point now = m_sleeper->steadyNow();
        bool anyLost = false;
        for (qsizetype i = 0; i < owed.size();) {
            if (shouldLose(owed[i], now)) {
                notes.lost.append(owed.takeAt(i));
                anyLost = true;
            } else {
                ++i;
            }
        }
        notes.lost.removeIf([&](const OwedReply &entry) { return now >= entry.since + 15 * lateness(); });
        if (anyLost)
            suspectFromNow();
    };
    // What has come meanwhile is heard first: a reply given up by a cancel came in its time,
    // however long before this request, and is counted off, not taken as lost.
    QByteArray heard = std::exchange(notes.heard, {});
    m_lastByteAt = start;
    if (!owed.isEmpty() || !notes.lost.isEmpty() || !heard.isEmpty()) {
        if (!readSlice(heard, std::chrono::milliseconds(0)))
            return false;
        stripFront(port, heard, {});
        // Those not there after their time are late.
        for (OwedReply &entry : owed)
            entry.missedDue = entry.missedDue || start > entry.dueBy;
    }
    loseOwed([&](const OwedReply &entry, Clock::time_point now) { return now >= entry.since + owedPatience(); });
    // An owed reply of another request that may be taken for this one, whole or by its
    // first bytes (it may be cut short, or still arriving), is waited for before the request
    // goes out; a shorter one is counted off when it comes; one of the same request is this
    // one's twin.
    const auto ambiguous = [&](const OwedReply &entry) { return entry.request != frame && entry.most >= shape.least; };
    const auto waitingFor = [&] { return std::any_of(owed.cbegin(), owed.cend(), ambiguous); };
    const auto waitingForLate = [&](Clock::time_point now) {
        return std::any_of(owed.cbegin(), owed.cend(),
                           [&](const OwedReply &entry) { return ambiguous(entry) && now > entry.dueBy; });
    };
    const bool unsettled = std::exchange(m_unsettled, false);
    m_lineNoisy = false;
    if (owed.isEmpty() && !unsettled && heard.isEmpty()) {
        if (const TransportStatus drained = port.drain(); !drained) {
            noteTransportStatus(drained);
            return false;
        }
        noteTransportStatus(TransportStatus::ok());
        return true;
    }

    Clock::time_point until = start;
    qsizetype longestOwed = 0;
    for (const OwedReply &entry : std::as_const(owed)) {
        if (ambiguous(entry))
            until = std::max(until, entry.since + owedPatience());
        longestOwed = std::max(longestOwed, entry.most);
    }
    // However the line behaves, the wait ends: a line that never goes quiet is given the
    // owed wait and a settling time, no more.
    const Clock::time_point bound = std::max(until, start + settleTime()) + settleTime();
    // Owed replies that come in their time need no more than to be heard out, and those
    // that cannot be taken for this one's reply need no waiting for; after a dropped reply,
    // a late one or bytes nobody asked for, the line must stay quiet for a settling time.
    bool named = false;
    bool ok = true;
    bool stray = unsettled;
    for (;;) {
        if (cancelled()) {
            ok = false;
            break;
        }
        const Clock::time_point now = m_sleeper->steadyNow();
        const bool late = waitingForLate(now);
        if (!named && (unsettled || late)) {
            noteWait(true, late);
            named = true;
        }
        const auto quietFor = now - m_lastByteAt;
        // A reply still arriving, of a length an owed one may have.
        const bool arriving = !heard.isEmpty() && startsFrame(heard, 0) && heard.size() < longestOwed
                              && quietFor < kCancelPoll;
        const bool quiet = !arriving && quietFor >= ((stray || late) ? settleTime() : kJoinedGap);
        if (now >= bound || (quiet && (!waitingFor() || now >= until)))
            break;
        const auto left = inMs(bound - now);
        const auto slice = waitingFor() || stray || late ? kCancelPoll : kJoinedGap;
        if (!readSlice(heard, std::clamp<std::chrono::milliseconds>(left, std::chrono::milliseconds(1), slice))) {
            ok = false;
            break;
        }
        stripFront(port, heard, {});
        // Bytes that are no owed reply, once none is awaited and they have stopped coming.
        const bool stillArriving = startsFrame(heard, 0) && heard.size() < longestOwed
                                   && m_sleeper->steadyNow() - m_lastByteAt < kCancelPoll;
        stray = stray || (!heard.isEmpty() && !waitingFor() && !stillArriving);
    }
    if (named)
        noteWait(false, false);
    // A cancel ends the wait, not the reply arriving: its front is heard again next time,
    // so that the rest is counted off with it instead of passing for stray bytes.
    if (!ok && cancelReadData) {
        notes.heard = heard;
        heard.clear();
    }
    if (!heard.isEmpty()) {
        ++m_droppedReplies;
        noteExtraFrame();
    }
    // Bytes nobody asked for went on to the end of the wait.
    m_lineNoisy = !heard.isEmpty() && m_sleeper->steadyNow() - m_lastByteAt < settleTime();
    if (!ok)
        return false;
    // What was waited for and did not come is taken as lost.
    loseOwed([&](const OwedReply &entry, Clock::time_point now) {
        return ambiguous(entry) && now >= entry.since + owedPatience();
    });
    if (waitingFor()) {
        // The line never went quiet for long enough to hear it out.
        noteTransportStatus(TransportStatus::timeout(
            localizedFormat(QStringLiteral("%@的线路一直没有安静下来"), {nodeText()})));
        m_replyProblem = lastTransportStatus().message();
        m_unsettled = true;
        return false;
    }
    if (const TransportStatus drained = port.drain(); !drained) {
        noteTransportStatus(drained);
        return false;
    }
    noteTransportStatus(TransportStatus::ok());
    return true;
}

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, const ComFrames::ReplyShape &shape,
                                              std::chrono::milliseconds pause)
{
    const auto exchangeLock = lockExchange();
    m_replyProblem.clear();
    m_dropped.clear();
    m_outcome = ReplyOutcome::Silent;
    m_tookRepeat = false;
    m_talkingLine = false;
    m_mayBeLost = false;
    m_replySuspect = false;
    m_repliesTaken = 1;
    m_frameSent = false;
    LoggerTransport *port = transport();
    if (port && !settleLine(*port, frame, shape)) {
        if (cancelReadData) {
            m_outcome = ReplyOutcome::Cancelled;
            return QByteArray();
        }
        if (!m_replyProblem.isEmpty()) {
            m_outcome = ReplyOutcome::Dropped;
            return QByteArray();
        }
        return std::nullopt;
    }
    // Nothing goes out once the user has cancelled.
    if (cancelled()) {
        m_outcome = ReplyOutcome::Cancelled;
        return QByteArray();
    }
    const int length = int(frame.size());
    if (write(reinterpret_cast<const unsigned char *>(frame.data()), length) != length)
        return std::nullopt;
    m_frameSent = true;
    m_requestAt = m_sleeper->steadyNow();
    m_pause = pause;
    if (!m_sleeper->sleepUnlessCancelled(pause, cancelReadData)) {
        cancelled();
        oweReply(*port, frame, shape);
        m_outcome = ReplyOutcome::Cancelled;
        return QByteArray();
    }
    return receive(*port, frame, shape, pause);
}

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, std::chrono::milliseconds pause)
{
    const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(frame);
    Q_ASSERT(kind);
    return exchange(frame, ComFrames::ReplyShape::of(kind.value_or(ComFrames::ReplyKind::Handshake), hasHumidity()),
                    pause);
}

std::optional<QByteArray> ComDevice::confirmedRead(QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    // A late or lost reply may still come in place of this one, of a length this kind takes
    // too, and on a line that was not quiet before the request a stray byte may have fallen
    // into a reply that has no sum: then the reply is the one that comes twice in a row.
    // A reply that may be a lost one come after all, or come on a line that sends replies
    // again, may be followed by its own copy: then three in a row must agree.
    constexpr int kMostAsks = 4;
    std::optional<QByteArray> previous;
    int agreeing = 0;
    bool mayBeStale = false;
    for (int ask = 0; ask < kMostAsks; ++ask) {
        const std::optional<QByteArray> reply = exchange(frame, shape, kReplyPause);
        // A reply refused for the bytes a talking line sent around it is asked again.
        if (reply && reply->isEmpty() && m_talkingLine && ask + 1 < kMostAsks) {
            previous.reset();
            continue;
        }
        if (!reply || reply->isEmpty())
            return reply;
        const bool stale = m_mayBeLost || sendsCopies();
        if (reply == previous) {
            ++agreeing;
            mayBeStale = mayBeStale || stale;
        } else {
            agreeing = 1;
            mayBeStale = stale;
        }
        if (agreeing >= (mayBeStale ? 3 : 2) || (ask == 0 && !m_replySuspect && !suspicious() && !m_lineNoisy && !mayBeStale))
            return reply;
        previous = reply;
    }
    m_outcome = ReplyOutcome::Dropped;
    m_replyProblem = localizedFormat(QStringLiteral("记录仪对同一请求的%1$@次应答互不相同"), {kMostAsks});
    return QByteArray();
}

QByteArray ComDevice::receive(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape,
                              std::chrono::milliseconds pause)
{
    // Record groups repeat whenever the samples do, and an acknowledgement is one of a few;
    // no other reply repeats another request's.
    const bool mayRepeat = shape.kind == ComFrames::ReplyKind::RecordGroup || shape.status.has_value();
    QList<OwedReply> &owed = port.serialNotes().owed;
    const auto twin = [&] {
        return std::find_if(owed.begin(), owed.end(), [&](const OwedReply &entry) { return entry.request == frame; });
    };
    const Clock::time_point start = m_sleeper->steadyNow();
    // The first byte comes within the read timeout; a reply that has begun ends within as
    // long again, and behind a reply that may have been a stale one the line settles.
    Clock::time_point firstBy = start + readTimeout();
    Clock::time_point bound = firstBy + readTimeout() + settleTime();
    // While a late reply is owed, or one was given up as lost not long ago, a reply is taken
    // only once the line has settled behind it: it may be the front of another.
    const bool suspect = suspicious() || std::any_of(owed.cbegin(), owed.cend(), [&](const OwedReply &entry) {
                             return start > entry.dueBy;
                         });
    m_replySuspect = suspect;
    QByteArray bytes;
    m_lastByteAt = start;
    bool begun = false;
    bool checkedRepeat = false;
    bool listenedBehind = false;
    int passed = 0;
    // The frames that ended before this reply and were none of it: the last one's bytes and
    // what was wrong with it; whether every one was another reply sent again.
    QByteArray dropped;
    QString droppedProblem;
    bool onlyCopies = true;
    // Where a frame that stopped ends, should another begin behind it; the first such frame
    // (what came for this request before a talking line's bytes behind it).
    qsizetype endedFrame = 0;
    QByteArray firstEnded;
    const auto passOver = [&](const QString &problem, bool copy) {
        ++m_droppedReplies;
        if (copy)
            noteExtraFrame();
        onlyCopies = onlyCopies && copy;
        dropped = bytes;
        droppedProblem = problem;
        bytes.clear();
        begun = false;
        checkedRepeat = false;
        // The logger answers this request after what it sent first.
        if (++passed <= kMostCopies) {
            firstBy = std::max(firstBy, m_lastByteAt + readTimeout());
            bound = std::max(bound, firstBy + readTimeout() + settleTime());
        }
    };
    for (;;) {
        if (cancelled()) {
            m_outcome = ReplyOutcome::Cancelled;
            if (bytes.isEmpty()) {
                oweReply(port, frame, shape);
                return {};
            }
            // The reply is coming: it is heard to its end (a few milliseconds of bytes), so
            // that nothing of it is owed or left to run into the next; what does not end
            // at once, or is no reply, leaves the line to settle.
            const Clock::time_point hearUntil = m_sleeper->steadyNow() + kCancelPoll;
            for (;;) {
                const Clock::time_point at = m_sleeper->steadyNow();
                if (at - m_lastByteAt >= kJoinedGap)
                    break;
                if (at >= hearUntil || !readSlice(bytes, kJoinedGap)) {
                    m_unsettled = true;
                    break;
                }
            }
            stripFront(port, bytes, frame, &shape);
            if (!shape.isWhole(bytes))
                m_unsettled = true;
            cancelled();
            return {};
        }
        const Clock::time_point now = m_sleeper->steadyNow();
        if (endedFrame > 0 && bytes.size() > endedFrame) {
            const QByteArray rest = bytes.mid(endedFrame);
            bytes.truncate(endedFrame);
            if (firstEnded.isEmpty())
                firstEnded = bytes;
            passOver(shape.problem(bytes).value_or(QString()), false);
            bytes = rest;
        }
        endedFrame = 0;
        if (!bytes.isEmpty()) {
            if (!begun) {
                begun = true;
                m_slowestAnswer = std::max(m_slowestAnswer, inMs(m_lastByteAt - m_requestAt));
            }
            stripFront(port, bytes, frame, &shape);
            // An area too small for a reply of this kind to hold another frame's start and
            // still be whole: a reply sent again in front, with bytes between it and this
            // reply's marker, is counted off with them.
            if (!shape.status && shape.most - shape.least <= shape.least)
                stripCopyBefore(port, bytes, frame, shape);
        }
        const auto quietFor = now - m_lastByteAt;
        if (!bytes.isEmpty() && shape.isWhole(bytes)) {
            // The reply may go on (a sum, padding), or another frame follow right behind it.
            if (quietFor < kJoinedGap || (suspect && quietFor < settleTime())) {
                if (!readSlice(bytes, quietFor < kJoinedGap ? kJoinedGap : kCancelPoll))
                    return {};
                continue;
            }
            // A reply without a sum cannot show a stray byte fallen into it, and two copies
            // on a talking line may hold one at the same place; a line that talks on behind
            // it shows it. What comes within two frames' gaps after it is none of it: an owed
            // reply is counted off; anything else refuses the reply, and the read is asked
            // again once the line has settled (confirmedRead).
            if (!shape.summed && !shape.status && !listenedBehind) {
                listenedBehind = true;
                QByteArray behind;
                const Clock::time_point lastOfReply = m_lastByteAt;
                if (!readSlice(behind, 2 * kFrameGap - inMs(quietFor)))
                    return {};
                // A frame that begins there is heard to its end: it may be an owed reply.
                const Clock::time_point hearUntil = m_sleeper->steadyNow() + kCancelPoll;
                while (!behind.isEmpty() && m_sleeper->steadyNow() < hearUntil) {
                    const qsizetype had = behind.size();
                    if (!readSlice(behind, kJoinedGap))
                        return {};
                    if (behind.size() == had)
                        break;
                }
                if (!behind.isEmpty())
                    stripFront(port, behind, {});
                if (!behind.isEmpty()) {
                    noteTransportStatus(TransportStatus::ok());
                    ++m_droppedReplies;
                    m_outcome = ReplyOutcome::Dropped;
                    m_unsettled = true;
                    m_talkingLine = true;
                    m_dropped = bytes;
                    m_replyProblem = localizedFormat(QStringLiteral("%1$@（%2$@字节）前后%3$@的线路上一直有其他字节，没有校验和的应答无法确认完整"),
                                                     {shape.kindText(), bytes.size(), nodeText()});
                    return {};
                }
                m_lastByteAt = lastOfReply;
            }
            if (shape.kind != ComFrames::ReplyKind::RecordGroup) {
                if (const qsizetype again = repeatsItselfAt(bytes, shape.least); again > 0) {
                    // The reply, or a piece of it, sent twice back to back: only what came
                    // first can be its, and it must be whole without what repeats. Copies
                    // that differ where both have come were garbled on the way (a stray
                    // byte fell into one): a reply without a sum cannot tell which is whole.
                    const qsizetype common = std::min(again, bytes.size() - again);
                    const bool copiesAgree = QByteArrayView(bytes).sliced(again, common) == QByteArrayView(bytes).first(common);
                    bytes.truncate(again);
                    noteExtraFrame();
                    if (!copiesAgree || !shape.isWhole(bytes)) {
                        passOver(shape.problem(bytes).value_or(QString()), false);
                        continue;
                    }
                }
            }
            // On a suspect line a late group may come long after the group it belongs to:
            // a group equal to any other taken lately is looked at, not only a recent one.
            const bool recentOnly = mayRepeat && !(shape.kind == ComFrames::ReplyKind::RecordGroup && suspect);
            if (!checkedRepeat && repeatsAnother(port, frame, bytes, recentOnly)) {
                // The reply the logger gave another request lately, byte for byte.
                if (!mayRepeat) {
                    // No reply of this kind repeats another's: it is that one sent again,
                    // and this one's is still to come.
                    passOver(localizedFormat(QStringLiteral("%1$@（%2$@字节）与记录仪刚才对另一请求的应答相同，是那个应答的重发"),
                                             {shape.kindText(), bytes.size()}),
                             true);
                    continue;
                }
                checkedRepeat = true;
                if (shape.kind == ComFrames::ReplyKind::RecordGroup) {
                    // Record groups repeat whenever the samples do: the read asks again.
                    m_tookRepeat = true;
                } else {
                    // An acknowledgement is one of a few: whether this is the logger's
                    // to this request shows when no other follows it.
                    if (!m_sleeper->sleepUnlessCancelled(displacedReplyWait(pause, shape), cancelReadData))
                        continue;
                    const qsizetype had = bytes.size();
                    if (!readSlice(bytes, std::chrono::milliseconds(0)))
                        return {};
                    if (bytes.size() > had) {
                        noteExtraFrame();
                        continue;
                    }
                }
            }
            // Two replies of the same request were owed here: the one not yet come is still
            // owed, as of now.
            if (const auto it = twin(); it != owed.end())
                it->since = start;
            m_owedTail = 0;
            noteSeen(port, frame, bytes);
            noteTransportStatus(TransportStatus::ok());
            return bytes;
        }
        // A record group twice, back to back: this request's reply, and the reply to the
        // same request asked again (or the same sent again).
        if (shape.kind == ComFrames::ReplyKind::RecordGroup && quietFor >= kJoinedGap && bytes.size() % 2 == 0
            && shape.isWhole(QByteArrayView(bytes).first(bytes.size() / 2))
            && QByteArrayView(bytes).first(bytes.size() / 2) == QByteArrayView(bytes).last(bytes.size() / 2)) {
            bytes.truncate(bytes.size() / 2);
            noteExtraFrame();
            ++m_repliesTaken;
            continue;
        }
        // A frame that has ended without being a reply of this kind: a stale or broken one,
        // or another reply sent again. This request's may still come behind it.
        if (!bytes.isEmpty() && quietFor >= kFrameGap) {
            if (repeatsAnother(port, frame, bytes, false)) {
                passOver(localizedFormat(QStringLiteral("%1$@（%2$@字节）与记录仪刚才对另一请求的应答相同，是那个应答的重发"),
                                         {shape.kindText(), bytes.size()}),
                         true);
                continue;
            }
            // A broken frame may be this request's own, cut short or spoilt: once it has
            // stopped for good nothing more is expected; should another begin after the gap,
            // this one was a stale frame of its own.
            if (quietFor >= kCancelPoll)
                break;
            endedFrame = bytes.size();
        }
        if (bytes.isEmpty() && now >= firstBy) {
            if (!dropped.isEmpty() && !onlyCopies)
                break;
            oweReply(port, frame, shape);
            noteTransportStatus(TransportStatus::timeout(
                localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), qint64(readTimeout().count())})));
            return {};
        }
        if (now >= bound)
            break;
        const auto left = inMs((bytes.isEmpty() ? firstBy : bound) - now);
        const qsizetype had = bytes.size();
        const Clock::time_point lastBefore = m_lastByteAt;
        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(left, std::chrono::milliseconds(1), kCancelPoll)))
            return {};
        // Bytes that come after the line was quiet for a frame's gap begin another frame: they
        // never complete a reply that had stopped short (a talking line's bytes behind a
        // spoilt group could end in a matching sum, and behind an acknowledgement make up the
        // length of a reply without one).
        if (had > 0 && bytes.size() > had && m_lastByteAt - lastBefore >= kFrameGap
            && !shape.isWhole(QByteArrayView(bytes).first(had)))
            endedFrame = had;
    }
    // No reply of the kind: dropped and counted; what is still arriving of it must not run
    // into the next request's reply. Something did arrive: no slice's timeout is the reason.
    noteTransportStatus(TransportStatus::ok());
    m_outcome = ReplyOutcome::Dropped;
    m_unsettled = true;
    if (!bytes.isEmpty()) {
        ++m_droppedReplies;
        dropped = bytes;
        droppedProblem = shape.problem(bytes).value_or(QString());
    }
    m_dropped = dropped;
    m_replyProblem = droppedProblem;
    // Less than a reply of the kind: the logger may be answering yet. So may it after bytes
    // that are no reply in front of a whole one: that one may be a stale frame sent again,
    // and this request's reply still to come.
    const QByteArray &answered = firstEnded.isEmpty() ? dropped : firstEnded;
    const qsizetype marker = answered.indexOf(char(ComFrames::kReadReplyMarker));
    if (answered.size() < shape.least || (marker > 0 && shape.isWhole(QByteArrayView(answered).sliced(marker))))
        oweReply(port, frame, shape);
    return {};
}

QString ComDevice::replyProblem(const std::optional<QByteArray> &reply) const
{
    if (!reply)
        return lastTransportStatus() ? localizedString(QStringLiteral("数据帧未能完整发出"))
                                     : lastTransportStatus().message();
    if (m_outcome == ReplyOutcome::Dropped && !m_replyProblem.isEmpty())
        return m_replyProblem;
    return lastTransportStatus() ? localizedString(QStringLiteral("没有应答")) : lastTransportStatus().message();
}
