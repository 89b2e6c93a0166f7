// One serial exchange: the line settled, the request, its pause and its reply, told apart
// from what else comes on the stream by what the program knows of it: the replies owed (given
// up, still to come), those waited for in vain, and the replies the logger sent lately.

#include "devices/com/ComDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/com/SerialModelTypes.h"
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

// The area the format reads a record group into.
constexpr qsizetype kGroupArea = 10000;
// The logger's running clock in the settings reply (bytes 31-37), and the recording's
// figures in the additional settings reply (bytes 12-27, maximum to mean kinetic humidity).
constexpr qsizetype kSettingsClockAt = 31;
constexpr qsizetype kSettingsClockBytes = 7;
constexpr qsizetype kAdditionalFiguresAt = 12;
constexpr qsizetype kAdditionalFiguresBytes = 16;
// A reply this long is no other reply's beginning by chance.
constexpr qsizetype kUnmistakable = 8;
// Loggers add up to this many bytes of their own behind a reply without a sum.
constexpr qsizetype kMostLooseTail = 9;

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

// Bytes behind a reply's layout that are neither its sum (the first) nor padding.
qsizetype strayBytesBehind(QByteArrayView bytes, qsizetype layout)
{
    qsizetype stray = 0;
    for (qsizetype at = layout + 1; at < bytes.size(); ++at)
        stray += bytes[at] != '\0' ? 1 : 0;
    return stray;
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

// Whether a reply whose first byte came between `from` and `at` after its request came at the
// logger's `pace`: the pace is seen at the end of the pause's slice a reply was first seen in
// (up to a slice late), and a bridge's pieces come up to a frame's end apart. A front whose
// time is not known to a slice of the pause tells nothing.
bool answersAtPace(Clock::duration from, Clock::duration at, std::chrono::milliseconds pace)
{
    return at - from <= ComDevice::kPauseTail && at + 2 * ComDevice::kFrameEnd >= pace
           && from <= pace + ComDevice::kFrameEnd;
}

// Acknowledgements (or the handshake's reply) and nothing else: each a marker and a status,
// then its sum, the zeros of its padding, or nothing. One sent twice, or in place of a
// reply, is whole as a record group with a matching sum (55 AB 00 55 AB 00), but its
// samples would lie below -2,000 or above 2,000 degrees: no logger measures that.
bool acknowledgementsOnly(QByteArrayView bytes)
{
    constexpr quint8 statuses[] = {ComFrames::kHandshakeAccepted, ComFrames::kSettingsWritten,
                                   ComFrames::kClockWritten, ComFrames::kStopped, ComFrames::kUserInfoWritten};
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (at + 1 >= bytes.size() || quint8(bytes[at]) != ComFrames::kReadReplyMarker
            || std::find(std::begin(statuses), std::end(statuses), quint8(bytes[at + 1])) == std::end(statuses))
            return false;
        const quint8 sum = ComFrames::sum8(bytes.sliced(at, 2));
        at += 2;
        if (at < bytes.size() && quint8(bytes[at]) == sum)
            ++at;
        while (at < bytes.size() && bytes[at] == '\0')
            ++at;
    }
    return !bytes.isEmpty();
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
                                    m_requestAt + m_pause + readTimeout(), false, m_requestAt,
                                    m_answerPace && (m_paceSlack.count() == 0 || !m_loggerPace) ? m_answerPace
                                                                                                 : m_loggerPace});
}

std::chrono::milliseconds ComDevice::answerAfter(Clock::time_point at) const
{
    // The logger takes up a request once it has sent what it was sending. Where that ended is
    // known as early as its last byte may have come, never the end of the slice that saw it:
    // taken from there, the pace would come out up to a slice low and a reply at the true
    // pace would look late.
    return inMs(at - std::max(m_requestAt, m_lastReplyEndFrom));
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

bool ComDevice::repeatsAnother(LoggerTransport &port, QByteArrayView frame, QByteArrayView bytes, bool recentOnly,
                               std::optional<Clock::time_point> began) const
{
    // A copy is sent again within a while of the reply; behind a slow bridge its bytes take
    // seconds more to arrive.
    const Clock::time_point now = began.value_or(m_sleeper->steadyNow());
    const QList<LoggerTransport::SeenSerialReply> &seen = port.serialNotes().seen;
    // A settings reply sent again tells the clock as it ran when it was sent.
    const auto same = [&](const LoggerTransport::SeenSerialReply &entry) {
        if (entry.reply == bytes)
            return true;
        const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(entry.request);
        return kind == ComFrames::ReplyKind::Settings && entry.reply.size() == bytes.size()
               && storedPart(*kind, entry.reply) == storedPart(*kind, bytes);
    };
    return std::any_of(seen.cbegin(), seen.cend(), [&](const LoggerTransport::SeenSerialReply &entry) {
        return entry.request != frame && (!recentOnly || now - entry.at <= owedPatience()) && same(entry);
    });
}

QByteArray ComDevice::storedPart(ComFrames::ReplyKind kind, QByteArrayView reply) const
{
    QByteArray stored = reply.toByteArray();
    const auto clear = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < std::min(stored.size(), from + count); ++i)
            stored[i] = '\0';
    };
    // A sum behind the layout adds up what runs as well, and runs with it: where a part runs,
    // only the layout is the logger's store (what lies beyond it the format ignores).
    const auto cutAt = [&](qsizetype layout) { stored.truncate(std::min(stored.size(), layout)); };
    // Serial device state 1: recording.
    const bool recording = config && config->DeviceStatus == 1;
    switch (kind) {
    case ComFrames::ReplyKind::Settings:
    case ComFrames::ReplyKind::Type:
        clear(kSettingsClockAt, kSettingsClockBytes);
        cutAt(ComFrames::ReplyShape::of(ComFrames::ReplyKind::Settings, hasHumidity()).least);
        break;
    case ComFrames::ReplyKind::Statistics:
        if (recording) {
            clear(1, 2);
            cutAt(ComFrames::kStatisticsLayout);
        }
        break;
    case ComFrames::ReplyKind::Additional:
        if (recording) {
            clear(kAdditionalFiguresAt, kAdditionalFiguresBytes);
            cutAt(ComFrames::kAdditionalLayout);
        }
        break;
    default:
        break;
    }
    return stored;
}

bool ComDevice::isOtherKindsReply(LoggerTransport &port, QByteArrayView bytes) const
{
    // This model's settings reply, read or not: its type byte where a group holds the high
    // byte of a sample (no logger measures 1,000 degrees), and a recording interval.
    const ComFrames::ReplyShape settings = ComFrames::ReplyShape::of(ComFrames::ReplyKind::Settings, hasHumidity());
    if (const SerialModelType *type = SerialModelTypes::forClass(className());
        type && settings.isWhole(bytes) && quint8(bytes[3]) == type->typeByte && !ComFrames::settingsIntervalProblem(bytes))
        return true;
    if (acknowledgementsOnly(bytes))
        return true;
    const Clock::time_point now = m_sleeper->steadyNow();
    for (const LoggerTransport::SeenSerialReply &entry : std::as_const(port.serialNotes().seen)) {
        const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(entry.request);
        if (!kind || *kind == ComFrames::ReplyKind::RecordGroup || *kind == ComFrames::ReplyKind::Additional
            || now - entry.at > 15 * lateness())
            continue;
        // A piece of that reply, byte for byte its front and longer than a reply's front is
        // alike by chance: it was cut short (on the way, or sent again so), and is no reply of
        // this kind however whole it looks as one (a settings reply's first 41 bytes are
        // whole as additional settings).
        if (bytes.size() >= kUnmistakable && bytes.size() < entry.reply.size()
            && storedPart(*kind, bytes) == storedPart(*kind, QByteArrayView(entry.reply).first(bytes.size())))
            return true;
        const ComFrames::ReplyShape other = ComFrames::ReplyShape::of(*kind, hasHumidity());
        if (!other.isWhole(bytes) || entry.reply.size() < other.least)
            continue;
        if (storedPart(*kind, bytes.first(other.least)) == storedPart(*kind, QByteArrayView(entry.reply).first(other.least)))
            return true;
    }
    return false;
}

std::optional<QString> ComDevice::impossibleReply(const ComFrames::ReplyShape &shape, QByteArrayView bytes) const
{
    if (shape.kind != ComFrames::ReplyKind::Statistics)
        return std::nullopt;
    const qint64 count = NumberBytes::fromTwoByteOfInt(bytes, 1, 1.0f).value_or(0);
    if (count < 0 || count > deviceCapaticy())
        return localizedFormat(QStringLiteral("统计数据应答报告%1$@条记录，而%2$@最多只能存储%3$@条"),
                               {count, deviceName().value_or(className()), deviceCapaticy()});
    if (count > 0 && !DateBytes::initWithComBytes(bytes, 3))
        return localizedFormat(QStringLiteral("统计数据应答报告%@条记录，但其记录开始时间无法解读"), {count});
    return std::nullopt;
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
        // A byte that is the sum of those before it, last of what has come (and no lone byte
        // come a frame's end after the rest: that began the next frame) or with a marker
        // behind it, is the reply's own trailing sum, however much it looks like a marker: no
        // reply is one byte long. (A reply without a sum whose bytes happen to add up to the
        // marker, with a next reply whose second byte is one too, loses that reply its
        // marker: it is refused and asked again, never misread.)
        qsizetype length = -1;
        for (qsizetype candidate = shape.least; candidate <= std::min(shape.most, bytes.size()); ++candidate) {
            const bool ownSum = candidate < bytes.size() && shape.fitsLength(candidate + 1)
                                && ((candidate + 1 == bytes.size() && !m_lastReadLone) || startsFrame(bytes, candidate + 1))
                                && quint8(bytes[candidate]) == ComFrames::sum8(QByteArrayView(bytes).first(candidate));
            if (shape.isWhole(QByteArrayView(bytes).first(candidate))
                && (candidate == bytes.size() || (startsFrame(bytes, candidate) && !ownSum))) {
                length = candidate;
                break;
            }
        }
        if (length < 0)
            continue;
        // A lost one comes at no known time, and the front of this request's reply, still
        // arriving, is as whole as many a short reply (a statistics reply is a marker and
        // nine bytes): one that ends with what has come is judged once its frame has ended.
        if (lost && expected && length == bytes.size() && !m_quietThroughTail
            && m_sleeper->steadyNow() - m_lastByteAt <= kFrameEnd)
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
        // Another request's reply sent again is no owed reply: counted off as a copy, the
        // owed one is still to come (and is not taken for a later request's). Record groups
        // repeat whenever the samples do, and an acknowledgement is one of a few: on a line
        // that showed no fault, one that began at the logger's pace after its request, in its
        // time, is the owed one (a Cancel only left it unread).
        const bool repeatsAtPace = (*kind == ComFrames::ReplyKind::RecordGroup || shape.status) && !late && list[i].pace
                                 && m_heardFrontAt && port.serialNotes().lost.isEmpty() && !suspicious()
                                 && !sendsCopies()
                                 && answersAtPace(m_heardFrontFrom - list[i].asked, *m_heardFrontAt - list[i].asked,
                                                  *list[i].pace);
        const bool repeats = repeatsAnother(port, list[i].request, QByteArrayView(bytes).first(length), true);
        if (!repeatsAtPace && repeats) {
            bytes.remove(0, length);
            m_owedTail = 0;
            noteExtraFrame();
            ++m_droppedReplies;
            return true;
        }
        // A copy at that pace passes for it alike: the read keeps that in mind.
        m_owedEqualTaken = m_owedEqualTaken || (repeats && *kind == ComFrames::ReplyKind::RecordGroup);
        noteSeen(port, list[i].request, bytes.left(length));
        // What has come ends with it: the rest of a longer form (its sum, padding) may follow.
        m_owedTail = length == bytes.size() ? shape.most - length : 0;
        // The logger takes up the next request once it has sent this: where nothing came
        // behind it, it ended with the last byte heard, which came no earlier than the look
        // before (seen at the end of a slice, it came during it: the pace measured from the
        // slice's end would come out up to a slice low, and replies at the true pace would
        // look late).
        if (length == bytes.size()) {
            m_lastReplyEnd = std::max(m_lastReplyEnd, m_lastByteAt);
            m_lastReplyEndFrom = std::max(m_lastReplyEndFrom, m_lastByteFrom);
        }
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
        else
            ++m_repliesInTime;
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
            // Its trailing sum first, however much it looks like a marker: a byte that is the
            // sum of that reply, with a marker behind it, or alone where it may have come
            // within a frame's end of the bytes before it (a logger sends its sum right behind
            // the layout; a reply without one whose bytes add up to the marker is followed by
            // the next reply in that reply's time).
            // The sum ends the rest, wherever in it the marker-like byte stands.
            const auto ownSumAt = [&](qsizetype at) {
                const bool closeBehind = at + 1 == bytes.size() && !m_lastReadLone;
                if (notes.seen.isEmpty() || !startsFrame(bytes, at) || !(closeBehind || startsFrame(bytes, at + 1)))
                    return false;
                const QByteArray reply = notes.seen.constLast().reply + bytes.first(at);
                const bool summed = reply.size() > 1
                                    && quint8(reply.back()) == ComFrames::sum8(QByteArrayView(reply).first(reply.size() - 1));
                return !summed && quint8(bytes[at]) == ComFrames::sum8(reply);
            };
            qsizetype tail = 0;
            while (tail < std::min(m_owedTail, bytes.size()) && (!startsFrame(bytes, tail) || ownSumAt(tail)))
                ++tail;
            m_owedTail = tail < bytes.size() ? 0 : m_owedTail - tail;
            if (tail > 0) {
                // They are that reply's: one sent again has them too.
                if (!notes.seen.isEmpty())
                    notes.seen.last().reply.append(bytes.left(tail));
                bytes.remove(0, tail);
                // The logger was still sending that reply: it ended with them, where they were
                // the last bytes heard (the next request is taken up behind them).
                if (bytes.isEmpty()) {
                    m_lastReplyEnd = std::max(m_lastReplyEnd, m_lastByteAt);
                    m_lastReplyEndFrom = std::max(m_lastReplyEndFrom, m_lastByteFrom);
                }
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
            // this request may be the beginning of a longer form of the same reply. Record
            // groups of equal samples are alike but for their sums: a shorter group (the last
            // one of a read) is the front of a full one, its sum one of the samples' bytes.
            const bool groupsAlike = expected && expected->kind == ComFrames::ReplyKind::RecordGroup
                                     && ComFrames::replyKindOf(entry.request) == ComFrames::ReplyKind::RecordGroup;
            const bool followed = startsFrame(bytes, entry.reply.size())
                                  || (entry.reply.size() >= kUnmistakable && entry.request != frame && !frame.isEmpty()
                                      && !groupsAlike);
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
    const Clock::time_point now = m_sleeper->steadyNow();
    if (got <= 0)
        m_lastLookAt = now;
    if (got < 0)
        return lastTransportStatus().code() == TransportStatus::Code::Timeout;
    if (got == 0)
        return true;
    // A line that never stops sending is listened to for a bounded time, not kept.
    if (bytes.size() < kMostHeld)
        bytes.append(reinterpret_cast<const char *>(chunk), got);
    // A read that waits returns as bytes come; a look after a sleep only knows they came
    // since the line was last looked at.
    const Clock::time_point from = slice.count() > 0 ? now : m_lastLookAt;
    m_lastReadLone = got == 1 && from - m_lastByteAt > kFrameEnd;
    m_lastByteAt = now;
    m_lastByteFrom = from;
    m_lastLookAt = now;
    m_quietThroughTail = false;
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
    m_heardFrontAt = std::exchange(notes.heardFrontAt, std::nullopt);
    m_heardFrontFrom = notes.heardFrontFrom;
    if (heard.isEmpty())
        m_heardFrontAt.reset();
    // Hears a slice and counts off what is owed: when the first byte of what is left in
    // front came is known only where it came into an empty hearing.
    const auto hear = [&](std::chrono::milliseconds slice) {
        const bool wasEmpty = heard.isEmpty();
        if (!readSlice(heard, slice))
            return false;
        if (wasEmpty && !heard.isEmpty()) {
            m_heardFrontAt = m_lastByteAt;
            m_heardFrontFrom = m_lastByteFrom;
        }
        if (stripFront(port, heard, {}) || heard.isEmpty())
            m_heardFrontAt.reset();
        return true;
    };
    m_lastByteAt = start;
    m_lastByteFrom = start;
    if (!owed.isEmpty() || !notes.lost.isEmpty() || !heard.isEmpty()) {
        if (!hear(std::chrono::milliseconds(0)))
            return false;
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
    // One of the same request still in its time is heard out too: taken for this one's, it
    // would leave this one's owed, and every reply after it would be taken one behind.
    const auto twinInTime = [&](const OwedReply &entry) {
        return entry.request == frame && m_sleeper->steadyNow() < entry.dueBy;
    };
    const auto waitingFor = [&] {
        return std::any_of(owed.cbegin(), owed.cend(),
                           [&](const OwedReply &entry) { return ambiguous(entry) || twinInTime(entry); });
    };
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
        else if (twinInTime(entry))
            until = std::max(until, entry.dueBy);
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
        const bool quiet = !arriving && quietFor > ((stray || late) ? settleTime() : kFrameEnd);
        if (now >= bound || (quiet && (!waitingFor() || now >= until)))
            break;
        const auto left = inMs(bound - now);
        const auto slice = waitingFor() || stray || late ? kCancelPoll : kFrameEnd;
        if (!hear(std::clamp<std::chrono::milliseconds>(left, std::chrono::milliseconds(1), slice))) {
            ok = false;
            break;
        }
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
        notes.heardFrontAt = m_heardFrontAt;
        notes.heardFrontFrom = m_heardFrontFrom;
        heard.clear();
    }
    m_heardFrontAt.reset();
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
    m_answeredEarly = false;
    m_answeredLate = false;
    m_repeatOffPace = false;
    m_repeatLate = false;
    m_talkingLine = false;
    m_mayBeLost = false;
    m_replySuspect = false;
    m_outOfTurn = false;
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
    // The line was settled before the request: what comes, came after it.
    m_lastLookAt = m_requestAt;
    m_pause = pause;
    // The pause is slept in slices, looking at the line after each: when a reply began is
    // known to a slice (the logger's pace), and one that came before the pause's last
    // stretch with nothing after has ended, and is judged at once.
    QByteArray early;
    m_earlyArrivals.clear();
    m_quietThroughTail = false;
    m_lastByteAt = m_requestAt;
    m_lastByteFrom = m_requestAt;
    const auto tail = std::min(pause, kPauseTail);
    bool slept = true;
    for (auto left = pause; slept && left.count() > 0;) {
        const auto slice = left > tail ? std::min(kFrameEnd, left - tail) : left;
        slept = m_sleeper->sleepUnlessCancelled(slice, cancelReadData);
        left -= slice;
        const qsizetype before = early.size();
        if (!readSlice(early, std::chrono::milliseconds(0)))
            return std::nullopt;
        if (before == 0 && !early.isEmpty()) {
            m_earlyBeganAt = m_lastByteAt;
            m_earlyBeganFrom = m_lastByteFrom;
        }
        if (early.size() > before)
            m_earlyArrivals.append({early.size(), m_lastByteFrom, m_lastByteAt});
        if (left.count() == 0)
            m_quietThroughTail = before > 0 && early.size() == before && slice >= tail;
    }
    if (!slept && early.isEmpty()) {
        cancelled();
        oweReply(*port, frame, shape);
        m_outcome = ReplyOutcome::Cancelled;
        return QByteArray();
    }
    return receive(*port, frame, shape, pause, std::move(early));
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
    // A settings reply tells the logger's clock as it ran when the logger took up its
    // request: after the request went out, before the reply's last byte came. Two replies
    // agree only where their clocks ran apart as the time between them allows, to a second
    // either way (the clock's last digit): a reply of an earlier request come late or sent
    // again tells a clock from before it, however alike its settings (they may be from
    // before a write that went astray, as the clock is).
    struct Answer
    {
        QByteArray reply;
        Clock::time_point asked;
        Clock::time_point heardBy;
    };
    const auto clockRan = [&](const Answer &before, const Answer &after) {
        if (shape.kind != ComFrames::ReplyKind::Settings)
            return true;
        const std::optional<qint64> from = ComFrames::settingsClockSeconds(before.reply);
        const std::optional<qint64> to = ComFrames::settingsClockSeconds(after.reply);
        if (!from || !to)
            return true;
        const std::chrono::seconds ran(*to - *from);
        const auto slack = std::chrono::seconds(1) + kFrameEnd;
        return ran > after.asked - before.heardBy - slack && ran < after.heardBy - before.asked + slack;
    };
    // Replies to this request that were given up may still come, one behind another, and
    // agree with each other as two replies to this one would (settings from before a write
    // that went astray, their clocks run alike from asks at the same pace): the replies are
    // counted from a checkpoint on.
    if (LoggerTransport *port = transport()) {
        const QList<OwedReply> &lost = port->serialNotes().lost;
        if (std::any_of(lost.cbegin(), lost.cend(), [&](const OwedReply &entry) { return entry.request == frame; })) {
            switch (checkpoint()) {
            case Checkpoint::Passed:
                break;
            case Checkpoint::Failed:
                return std::nullopt;
            case Checkpoint::Cancelled:
                m_outcome = ReplyOutcome::Cancelled;
                return QByteArray();
            case Checkpoint::NotHeard:
                m_outcome = ReplyOutcome::Silent;
                return QByteArray();
            }
        }
    }
    std::optional<Answer> previous;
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
        const Answer answer{*reply, m_requestAt, m_lastByteAt};
        const bool stale = m_mayBeLost || sendsCopies();
        // What the logger stores must agree; what runs (its clock, a recording's count) may
        // have moved on, and the newest reply's is kept.
        if (previous && storedPart(shape.kind, *reply) == storedPart(shape.kind, previous->reply)
            && clockRan(*previous, answer)) {
            ++agreeing;
            mayBeStale = mayBeStale || stale;
        } else {
            agreeing = 1;
            mayBeStale = stale;
        }
        if (agreeing >= (mayBeStale ? 3 : 2) || (ask == 0 && !m_replySuspect && !suspicious() && !m_lineNoisy && !mayBeStale))
            return reply;
        previous = answer;
    }
    m_outcome = ReplyOutcome::Dropped;
    m_replyProblem = localizedFormat(QStringLiteral("记录仪对同一请求的%1$@次应答互不相同"), {kMostAsks});
    return QByteArray();
}

QByteArray ComDevice::receive(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape,
                              std::chrono::milliseconds pause, QByteArray bytes)
{
    // Record groups repeat whenever the samples do, and an acknowledgement is one of a few;
    // no other reply repeats another request's.
    const bool mayRepeat = shape.kind == ComFrames::ReplyKind::RecordGroup || shape.status.has_value();
    // The area the format reads the reply into: a frame beyond it is none of this kind's.
    const qsizetype area = shape.kind == ComFrames::ReplyKind::RecordGroup ? kGroupArea : shape.most;
    QList<OwedReply> &owed = port.serialNotes().owed;
    const auto twin = [&] {
        return std::find_if(owed.begin(), owed.end(), [&](const OwedReply &entry) { return entry.request == frame; });
    };
    m_heardFrontAt.reset();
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
    if (bytes.isEmpty()) {
        m_lastByteAt = start;
        m_lastByteFrom = start;
    }
    bool begun = false;
    // When this frame's first bytes were seen (those seen in the pause, at the end of the
    // slice they came in), and the earliest they may have come.
    Clock::time_point beganAt = bytes.isEmpty() ? start : m_earlyBeganAt;
    Clock::time_point beganFrom = bytes.isEmpty() ? start : m_earlyBeganFrom;
    const qsizetype earlyHeld = bytes.size();
    bool checkedRepeat = false;
    bool echoTaken = false;
    int passed = 0;
    // The frames that ended before this reply and were none of it: the last one's bytes and
    // what was wrong with it; whether every one was another reply sent again.
    QByteArray dropped;
    QString droppedProblem;
    bool onlyCopies = true;
    // Where a frame that ended (the line quiet behind it) stops, should another begin behind
    // it; the first such frame (what came for this request before other bytes behind it).
    qsizetype endedFrame = 0;
    QByteArray firstEnded;
    // The bytes of a reply begun and paused before its least length: what follows may be its
    // rest (a slow logger), or another frame.
    qsizetype pausedAt = 0;
    // Where the bytes behind a frame that had ended begin, and when they began to come (seen
    // then, and the earliest they may have come): the pace of a frame parted from the one in
    // front of it is counted from there, not from when the parting was seen. None while `at`
    // is 0.
    struct Behind
    {
        qsizetype at = 0;
        Clock::time_point seen;
        Clock::time_point from;
    };
    Behind behind;
    // What came in the pause with the line quiet among it for longer than a frame's end had
    // ended there: a reply begun, short of its least length, paused as it might in the wait.
    // The quiet is known to the looks: longer than from the look that found the front's last
    // bytes to the last one that found nothing after them (the pause's slices are not all as
    // long as a frame's end).
    for (qsizetype i = 0; i + 1 < m_earlyArrivals.size(); ++i) {
        const Arrival &ending = m_earlyArrivals[i];
        const Arrival &next = m_earlyArrivals[i + 1];
        if (next.from - ending.at < kFrameEnd)
            continue;
        if (ending.upTo < bytes.size() && startsFrame(bytes, 0) && ending.upTo < shape.least) {
            pausedAt = ending.upTo;
            behind = Behind{ending.upTo, next.at, next.from};
        }
        break;
    }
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
        pausedAt = 0;
        // The logger answers this request after what it sent first.
        if (++passed <= kMostCopies) {
            firstBy = std::max(firstBy, m_lastByteAt + readTimeout());
            bound = std::max(bound, firstBy + readTimeout() + settleTime());
        }
    };
    // A reply begun, too short yet for its kind: its rest may still come.
    const auto begunShort = [&](QByteArrayView part) {
        return startsFrame(part, 0) && part.size() < shape.least;
    };
    for (;;) {
        if (cancelled()) {
            m_outcome = ReplyOutcome::Cancelled;
            if (bytes.isEmpty()) {
                oweReply(port, frame, shape);
                return {};
            }
            // The reply is coming: it is heard to its end, so that nothing of it is owed or
            // left to run into the next; what does not end soon, or is no reply, leaves the
            // line to settle. Its first byte was seen where the loop below first saw bytes,
            // or, where it has not looked at them yet, in the last look.
            const bool seenBefore = begun || (passed == 0 && beganAt != start);
            const Clock::time_point firstSeen = seenBefore ? beganAt : m_lastByteAt;
            const Clock::time_point firstFrom = seenBefore ? beganFrom : m_lastByteFrom;
            const Clock::time_point hearUntil = m_sleeper->steadyNow() + 2 * kCancelPoll;
            bool arriving = false;
            for (;;) {
                const Clock::time_point at = m_sleeper->steadyNow();
                if (at - m_lastByteAt > kFrameEnd || m_quietThroughTail || bytes.size() > area)
                    break;
                if (at >= hearUntil || !readSlice(bytes, kFrameEnd)) {
                    arriving = true;
                    break;
                }
            }
            const bool strippedFront = stripFront(port, bytes, frame, &shape);
            if (bytes.isEmpty()) {
                // What had come was other requests' owed replies, counted off: this one's is
                // still to come, in its time, and is owed as one the Cancel left unread.
                oweReply(port, frame, shape);
                cancelled();
                return {};
            }
            // A record group that began earlier after this request than the logger answers,
            // with nothing counted off in front of it, is no answer to it (another group's
            // reply sent again, or an earlier request's come late): this one's is still to
            // come, owed in its time. Only a whole group's length tells so: a shorter reply is
            // handed on by a bridge as it ends, where a whole one waits for its pieces, and may
            // look early by that alone (an additional settings reply measured against a
            // settings reply's pace, a short last group against whole groups').
            if (!strippedFront && shape.kind == ComFrames::ReplyKind::RecordGroup
                && bytes.size() >= wholeGroupLength() && startsFrame(bytes, 0) && m_answerPace
                && answerAfter(firstSeen) + kFrameEnd + m_paceSlack <= *m_answerPace) {
                oweReply(port, frame, shape);
                m_unsettled = m_unsettled || arriving;
                cancelled();
                return {};
            }
            // A reply of its longest form has all its bytes, however late its last piece came:
            // one that fills its area, or a record group whose records and sum have all come.
            arriving = arriving && bytes.size() < std::min(area, shape.most);
            if (startsFrame(bytes, 0) && bytes.size() < shape.most && (arriving || !shape.isWhole(bytes))) {
                // A reply still arriving (a slow bridge's pieces): it is this request's, owed
                // in its time, and its front is heard again before the next request, so that
                // its rest is counted off with it as it comes (whatever bytes the rest holds),
                // not taken for bytes nobody asked for. One whole already may still send its
                // longer form's bytes.
                if (shape.isWhole(bytes)) {
                    noteSeen(port, frame, bytes);
                    m_owedTail = shape.most - bytes.size();
                } else {
                    port.serialNotes().heard.append(bytes);
                    // Its front is known from when it was first seen: a Cancel that finds a
                    // first piece the loop has not looked at yet has no other beginning of it
                    // (the pause's end is none).
                    port.serialNotes().heardFrontAt = firstSeen;
                    port.serialNotes().heardFrontFrom = firstFrom;
                    oweReply(port, frame, shape);
                    // Its front came in its time, and a reply begun has until the request's
                    // bound to end, as it had uncancelled: a long reply in a slow bridge's
                    // pieces that ends by then came at the logger's pace, and is no late one.
                    OwedReply &left = port.serialNotes().owed.last();
                    left.dueBy = std::max(left.dueBy, bound);
                }
            } else if (arriving || !shape.isWhole(bytes)) {
                m_unsettled = true;
            } else {
                // The logger's reply, whole, only left untaken: it is remembered like any
                // other, so that a copy the logger sends again later passes for no later
                // request's reply.
                noteSeen(port, frame, bytes);
            }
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
            if (behind.at > 0 && behind.at == endedFrame) {
                begun = true;
                beganAt = behind.seen;
                beganFrom = behind.from;
                m_slowestAnswer = std::max(m_slowestAnswer, inMs(beganAt - m_requestAt));
            }
        }
        endedFrame = 0;
        if (!bytes.isEmpty()) {
            if (!begun) {
                begun = true;
                if (passed > 0 || beganAt == start) {
                    beganAt = m_lastByteAt;
                    beganFrom = m_lastByteFrom;
                }
                m_slowestAnswer = std::max(m_slowestAnswer, inMs(beganAt - m_requestAt));
            }
            // Bytes taken off the front: where a paused reply stopped, and where the frame
            // behind it began, move with them.
            const auto takenOff = [&](qsizetype count) {
                pausedAt = std::max<qsizetype>(0, pausedAt - count);
                if (behind.at > 0 && (behind.at -= count) <= 0)
                    behind = {};
            };
            // A line that hands every request back: the request is none of its reply.
            if (!echoTaken && bytes.size() >= frame.size() && bytes.startsWith(frame)) {
                echoTaken = true;
                bytes.remove(0, frame.size());
                takenOff(frame.size());
                if (bytes.isEmpty())
                    continue;
            }
            // The logger answers this request after what it was sending first. An owed reply
            // of another request at the front that began at the logger's pace after that
            // request is that one's, not a copy to be waited out: when it began is known.
            m_heardFrontAt = beganAt;
            m_heardFrontFrom = beganFrom;
            const qsizetype beforeStrip = bytes.size();
            const bool strippedFront = stripFront(port, bytes, frame, &shape);
            m_heardFrontAt.reset();
            takenOff(beforeStrip - bytes.size());
            if (strippedFront) {
                if (passed < kMostCopies) {
                    firstBy = std::max(firstBy, m_lastByteAt + readTimeout());
                    bound = std::max(bound, firstBy + readTimeout() + settleTime());
                }
                // What was counted off is none of this reply: it began no earlier than what
                // is left came (the logger's pace is this reply's, not the one in front).
                begun = !bytes.isEmpty();
                beganAt = bytes.isEmpty() ? start : m_lastByteAt;
                beganFrom = bytes.isEmpty() ? start : m_lastByteFrom;
                // Both came in the pause, nothing since: the logger took this request up once
                // it had sent what was counted off, in the look that found its last byte, and
                // what is left began in the look that found its first.
                if (!bytes.isEmpty() && !m_earlyArrivals.isEmpty() && bytes.size() < earlyHeld
                    && m_lastByteAt == m_earlyArrivals.constLast().at) {
                    const qsizetype restAt = earlyHeld - bytes.size();
                    const auto arrivalOf = [&](qsizetype offset) {
                        return *std::find_if(m_earlyArrivals.cbegin(), m_earlyArrivals.cend(),
                                             [&](const Arrival &arrival) { return arrival.upTo > offset; });
                    };
                    const Arrival &ended = arrivalOf(restAt - 1);
                    const Arrival &rest = arrivalOf(restAt);
                    m_lastReplyEnd = std::max(m_lastReplyEnd, ended.at);
                    m_lastReplyEndFrom = std::max(m_lastReplyEndFrom, ended.from);
                    beganAt = rest.at;
                    beganFrom = rest.from;
                }
            }
            // An area too small for a reply of this kind to hold another frame's start and
            // still be whole: a reply sent again in front, with bytes between it and this
            // reply's marker, is counted off with them.
            if (!shape.status && shape.most - shape.least <= shape.least) {
                const qsizetype beforeCopy = bytes.size();
                stripCopyBefore(port, bytes, frame, shape);
                takenOff(beforeCopy - bytes.size());
            }
        }
        const auto quietFor = now - m_lastByteAt;
        // More than the area holds: the frame is no reply of this kind however it ends (one
        // that only fills it may be the front of a longer frame, and waits for its end).
        const bool full = bytes.size() > area;
        const bool atBound = now >= bound;
        // A reply is judged once its frame has ended: the line quiet for longer than a bridge
        // holds bytes, the area overrun, or the request's bound. Until then its bytes are one
        // frame, whatever pieces they come in.
        const bool ended = !bytes.isEmpty() && (quietFor > kFrameEnd || m_quietThroughTail || full || atBound);
        // A reply begun and paused, and behind it a frame whole as this kind's reply by itself:
        // the front was a stale one (an acknowledgement sent again, a piece of a reply),
        // whatever the two make together. Joined, they are often as whole: a front whose
        // bytes add nothing to a group's sum (55 AB), any front of a reply without a sum.
        if (ended && pausedAt > 0 && pausedAt < bytes.size() && startsFrame(bytes, pausedAt)
            && shape.isWhole(QByteArrayView(bytes).sliced(pausedAt))) {
            endedFrame = pausedAt;
            pausedAt = 0;
            continue;
        }
        const bool whole = ended && shape.isWhole(bytes);
        // A reply that has ended may be the front of another while replies are suspect: the
        // line settles behind it first.
        if (whole && suspect && !full && !atBound && quietFor < settleTime()) {
            if (!readSlice(bytes, kCancelPoll))
                return {};
            continue;
        }
        if (whole) {
            // The line never went quiet behind it: a talking line. A reply without a sum
            // cannot show a stray byte fallen into it; it is refused (named so) and asked
            // again once the line has settled (confirmedRead).
            const bool talking = atBound && quietFor <= kFrameEnd && !full && !m_quietThroughTail;
            if (talking && !shape.summed && !shape.status) {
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
            // A frame whole as a reply of another kind the logger gave lately (or as its
            // settings) is that reply: a record group, or the additional settings, are taken
            // only in their own shape.
            if ((shape.kind == ComFrames::ReplyKind::RecordGroup || shape.kind == ComFrames::ReplyKind::Additional)
                && isOtherKindsReply(port, bytes)) {
                passOver(localizedFormat(QStringLiteral("%1$@（%2$@字节）是记录仪的另一种应答，不是记录"),
                                         {shape.kindText(), bytes.size()}),
                         true);
                continue;
            }
            // A reply the logger itself could not give (statistics of no recording it can hold).
            if (const std::optional<QString> impossible = impossibleReply(shape, bytes)) {
                passOver(*impossible, false);
                continue;
            }
            // On a suspect line a late group may come long after the group it belongs to:
            // a group equal to any other taken lately is looked at, not only a recent one.
            const bool recentOnly = mayRepeat && !(shape.kind == ComFrames::ReplyKind::RecordGroup && suspect);
            if (!checkedRepeat && repeatsAnother(port, frame, bytes, recentOnly, beganAt)) {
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
                    // Record groups repeat whenever the samples do: the read decides (a line
                    // with no fault seen takes it as the logger's). A logger that sends a
                    // group again answers the request behind it at its own pace: what
                    // follows within that pace shows the copy.
                    m_tookRepeat = true;
                    // One that began well before this logger ever answers came from no
                    // request of this read's pace: a copy, and the read asks again. One that
                    // began at the logger's pace is its answer; any other is listened behind
                    // for as long as the logger takes to answer.
                    const auto answer = answerAfter(beganAt);
                    const auto pace = m_answerPace.value_or(std::chrono::milliseconds(0));
                    if (m_answerPace && answer + kFrameEnd + m_paceSlack < pace)
                        noteExtraFrame();
                    // One that came well after it is asked again: a late group and a copy
                    // are alike but for their time. Late by the earliest it may have begun: a
                    // reply at the pace seen only at the end of the pause's last slice is none.
                    m_repeatOffPace = m_answerPace && answerAfter(beganFrom) > pace + kFrameEnd;
                    m_repeatLate = m_repeatOffPace;
                    // So is a last group longer than its records: a whole group sent again
                    // fits there too. And so is a group whose records differ among themselves:
                    // whole groups repeat when the samples stand still (a steady room, a
                    // probe's no-value), each record alike; samples that vary within a group
                    // and come again in the next byte for byte are far likelier a copy, in
                    // place of a reply the logger lost, than the logger's.
                    m_repeatOffPace = m_repeatOffPace || bytes.size() != shape.least
                                      || !ComFrames::groupRecordsAlike(bytes, int(shape.step));
                    const Clock::time_point behindUntil = m_answerPace ? m_lastByteAt
                                                                       : m_lastByteAt + kFrameEnd + std::chrono::milliseconds(10);
                    const qsizetype had = bytes.size();
                    while (m_sleeper->steadyNow() < behindUntil && bytes.size() == had && !cancelReadData) {
                        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(inMs(behindUntil - m_sleeper->steadyNow()),
                                                                                    std::chrono::milliseconds(1), kCancelPoll)))
                            return {};
                    }
                    if (bytes.size() > had) {
                        // A frame behind it: this one was a copy; this request's reply comes.
                        const QByteArray rest = bytes.mid(had);
                        bytes.truncate(had);
                        passOver(localizedFormat(QStringLiteral("%1$@（%2$@字节）与记录仪刚才对另一请求的应答相同，是那个应答的重发"),
                                                 {shape.kindText(), bytes.size()}),
                                 true);
                        bytes = rest;
                        m_tookRepeat = false;
                        continue;
                    }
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
            // Behind a reply without a sum the logger sends its sum, zeros up to the area, or
            // a few bytes of its own; more bytes than that came from something else on the
            // line while the reply came (a talking line that fell silent before the bound),
            // which may have put a byte of its own inside the reply: it is asked again.
            if (!shape.summed && !shape.status && strayBytesBehind(bytes, shape.least) > kMostLooseTail)
                m_replySuspect = true;
            // A logger answers in turn: a reply that began while an earlier request's reply
            // was still owed and within its time came out of turn (that one was lost, or this
            // is an older reply sent again, its running clock stale, or the reply to a request
            // whose own was thought come, a copy having passed for it): it is asked again. A
            // sum vouches for the bytes, never for whose reply they are.
            if (!shape.status && std::any_of(owed.cbegin(), owed.cend(), [&](const OwedReply &entry) {
                    return entry.request != frame && entry.asked < m_requestAt && beganAt <= entry.dueBy;
                })) {
                m_replySuspect = true;
                m_outOfTurn = true;
            }
            // Two replies of the same request were owed here: the one not yet come is still
            // owed, as of now.
            if (const auto it = twin(); it != owed.end())
                it->since = start;
            m_owedTail = 0;
            // A logger takes up a request once it has sent what it was sending.
            const auto answer = answerAfter(beganAt);
            m_answeredEarly = m_answerPace && answer + kFrameEnd + m_paceSlack <= *m_answerPace;
            m_answeredLate = m_answerPace && answerAfter(beganFrom) > *m_answerPace + kFrameEnd;
            // A reply equal to another's may be that one sent again at any time: it tells
            // nothing of the pace.
            if (!m_tookRepeat || !m_answerPace) {
                const auto slack = inMs(std::max(m_requestAt, m_lastReplyEnd) - std::max(m_requestAt, m_lastReplyEndFrom));
                if (!m_answerPace || answer < *m_answerPace)
                    m_paceSlack = slack;
                else if (answer == *m_answerPace)
                    m_paceSlack = std::min(m_paceSlack, slack);
                m_answerPace = std::min(m_answerPace.value_or(answer), answer);
                if (m_paceSlack.count() == 0)
                    m_loggerPace = m_answerPace;
            }
            m_lastReplyEnd = m_lastByteAt;
            m_lastReplyEndFrom = m_lastByteFrom;
            noteSeen(port, frame, bytes);
            noteTransportStatus(TransportStatus::ok());
            return bytes;
        }
        // A record group twice, back to back: this request's reply, and the reply to the
        // same request asked again (or the same sent again).
        if (ended && shape.kind == ComFrames::ReplyKind::RecordGroup && bytes.size() % 2 == 0
            && shape.isWhole(QByteArrayView(bytes).first(bytes.size() / 2))
            && QByteArrayView(bytes).first(bytes.size() / 2) == QByteArrayView(bytes).last(bytes.size() / 2)) {
            bytes.truncate(bytes.size() / 2);
            noteExtraFrame();
            ++m_repliesTaken;
            continue;
        }
        // A frame that has ended without being a reply of this kind: a stale or broken one,
        // or another reply sent again. This request's may still come behind it.
        if (ended && !atBound) {
            // A reply begun and paused, then more: the rest of it, or another frame. Should
            // the bytes from where it paused be a reply, the paused front was a stale one.
            if (pausedAt > 0 && pausedAt < bytes.size() && startsFrame(bytes, pausedAt)
                && !begunShort(QByteArrayView(bytes).sliced(pausedAt))) {
                endedFrame = pausedAt;
                pausedAt = 0;
                continue;
            }
            if (repeatsAnother(port, frame, bytes, false)) {
                passOver(localizedFormat(QStringLiteral("%1$@（%2$@字节）与记录仪刚才对另一请求的应答相同，是那个应答的重发"),
                                         {shape.kindText(), bytes.size()}),
                         true);
                continue;
            }
            // A reply begun, not yet its least length: a slow logger may pause within it and
            // send the rest, within the read timeout.
            if (begunShort(bytes)) {
                pausedAt = bytes.size();
                if (quietFor >= lateness())
                    break;
            } else {
                // A broken frame may be this request's own, cut short or spoilt: once it has
                // stopped for good nothing more is expected; should another begin behind it,
                // this one was a stale frame of its own.
                if (quietFor > 2 * kFrameEnd)
                    break;
                endedFrame = bytes.size();
            }
        }
        if (bytes.isEmpty() && now >= firstBy) {
            if (!dropped.isEmpty() && !onlyCopies)
                break;
            oweReply(port, frame, shape);
            // The logger did not answer in its time: a fault of the line as much as a reply
            // dropped (what it sends later may be this one's, late, in another's place).
            ++m_missedReplies;
            noteTransportStatus(TransportStatus::timeout(
                localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), qint64(readTimeout().count())})));
            return {};
        }
        if (atBound)
            break;
        // Until the frame ends: a slice that ends when it would have ended.
        const auto untilEnd = inMs(kFrameEnd - quietFor) + std::chrono::milliseconds(1);
        const auto left = inMs((bytes.isEmpty() ? firstBy : bound) - now);
        const auto slice = bytes.isEmpty() || ended ? std::min(left, kCancelPoll) : std::min(left, untilEnd);
        const qsizetype had = bytes.size();
        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(slice, std::chrono::milliseconds(1), kCancelPoll)))
            return {};
        // Bytes that come after a frame has ended begin another frame: they never complete a
        // reply that had ended (a talking line's bytes behind a spoilt group could end in a
        // matching sum, and behind an acknowledgement make up the length of a reply without
        // one), unless that reply had only begun.
        if (had > 0 && bytes.size() > had && ended) {
            behind = Behind{had, m_lastByteAt, m_lastByteFrom};
            if (!begunShort(QByteArrayView(bytes).first(had)))
                endedFrame = had;
        }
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
    // What was refused may have held this request's reply (a talking line's bytes inside
    // it): it is neither owed nor remembered, and a copy of it the logger sends again would
    // pass for the next request's. Replies are suspect for a while.
    if (!dropped.isEmpty())
        suspectFromNow();
    // Less than a reply of the kind: the logger may be answering yet. So may it after bytes
    // that are no reply in front of a whole one: that one may be a stale frame sent again,
    // and this request's reply still to come.
    const QByteArray &answered = firstEnded.isEmpty() ? dropped : firstEnded;
    const qsizetype marker = answered.indexOf(char(ComFrames::kReadReplyMarker));
    if (answered.size() < shape.least || (marker > 0 && shape.isWhole(QByteArrayView(answered).sliced(marker))))
        oweReply(port, frame, shape);
    return {};
}

bool ComDevice::repliesBehind()
{
    LoggerTransport *port = transport();
    if (!port)
        return false;
    // The logger would begin it at its pace after the last reply ended; the pause's slices
    // see a reply's start up to a slice late.
    QByteArray bytes;
    for (auto left = m_answerPace.value_or(std::chrono::milliseconds(0)) + kPauseTail; left.count() > 0;) {
        const auto slice = std::min(kFrameEnd, left);
        if (!m_sleeper->sleepUnlessCancelled(slice, cancelReadData))
            return false;
        left -= slice;
        if (!readSlice(bytes, std::chrono::milliseconds(0)))
            return false;
        if (!bytes.isEmpty())
            break;
    }
    if (bytes.isEmpty())
        return false;
    port->serialNotes().heard.append(bytes);
    m_unsettled = true;
    ++m_droppedReplies;
    noteExtraFrame();
    return true;
}

bool ComDevice::lateAcknowledgement(QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    LoggerTransport *port = transport();
    if (!port || cancelReadData)
        return false;
    QList<OwedReply> &owed = port->serialNotes().owed;
    const auto entry = std::find_if(owed.begin(), owed.end(), [&](const OwedReply &e) { return e.request == frame; });
    if (entry == owed.end() || owed.front().request != frame)
        return false;
    // The logger may still be busy with the write: its acknowledgement is waited for as long
    // as an owed reply may come, and the wait is named.
    const Clock::time_point until = entry->since + owedPatience();
    // Should nothing come, the exchange's own word on the silence stands.
    const TransportStatus silence = lastTransportStatus();
    noteWait(true, true);
    QByteArray bytes;
    bool taken = false;
    for (;;) {
        const Clock::time_point now = m_sleeper->steadyNow();
        if (!bytes.isEmpty() && now - m_lastByteAt > kFrameEnd) {
            taken = shape.isWhole(bytes) && !repeatsAnother(*port, frame, bytes, true);
            break;
        }
        if (now >= until || cancelReadData)
            break;
        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(inMs(until - now), std::chrono::milliseconds(1),
                                                                    bytes.isEmpty() ? kCancelPoll : kFrameEnd)))
            break;
    }
    noteWait(false, false);
    if (taken) {
        // It came late: replies are suspect for a while, as after any late one.
        owed.removeIf([&](const OwedReply &e) { return e.request == frame; });
        suspectFromNow();
        noteSeen(*port, frame, bytes);
        noteTransportStatus(TransportStatus::ok());
        return true;
    }
    // What came is heard again before the next request.
    port->serialNotes().heard.append(bytes);
    noteTransportStatus(silence);
    return false;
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
