#include "devices/com/ComDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelDescriptor.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SerialUnusedFields.h"
#include "devices/com/ComFrames.h"
#include "devices/com/SerialRecords.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/transport/HolderNote.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kSettingsRoom = 512;

// A record group reply may fail this often in one read (empty replies while the count is
// below it, bad ones while it is at most it).
constexpr int kGroupRetries = 5;
// The group index travels in one byte.
constexpr qint64 kAddressableGroups = 256;

float limitOrNone(const std::optional<double> &limit)
{
    return limit ? static_cast<float>(*limit) : std::numeric_limits<float>::quiet_NaN();
}

// The problem, with the transport's reason when the transport had one (a reply that never
// came, a port that went away).
QString withTransportReason(const QString &problem, const TransportStatus &status)
{
    return status ? problem : QStringLiteral("%1 (%2)").arg(problem, status.message());
}

// Why a reply to a read request cannot be used: when nothing arrived the transport knows why
// (a silent logger, a port that went away), else `problem` says what is wrong with it.
QString unusableReply(const std::optional<QByteArray> &reply, const QString &problem, const TransportStatus &status)
{
    return !status && (!reply || reply->isEmpty()) ? status.message() : problem;
}

} // namespace

int ComDevice::getCountPerGroup() const
{
    const ModelDescriptor *d = descriptor();
    return d && d->countPerGroup > 0 ? d->countPerGroup : 100;
}

QString ComDevice::fileName() const
{
    return transport() ? transport()->path() : QString();
}

void ComDevice::noteHolder()
{
    const QString node = fileName();
    if (node.isEmpty())
        return;
    const QString name = deviceName().value_or(className());
    const QString serial = config ? config->Serial.value_or(QString()) : QString();
    m_holderNote.reset();
    m_holderNote = std::make_shared<HolderNote>(node, serial.isEmpty() ? name : name + QLatin1Char(' ') + serial);
}

quint8 ComDevice::oldStationByte() const
{
    return quint8(config->oldStation.value_or(0) & 0xFF);
}

bool ComDevice::close()
{
    Device::close();
    return true;
}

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

bool ComDevice::suspicious() const
{
    return m_sleeper->steadyNow() < m_suspectUntil;
}

std::chrono::milliseconds ComDevice::settleTime() const
{
    return std::max<std::chrono::milliseconds>(kCancelPoll, lateness() * 3 / 5);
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
    port.owedSerialReplies().append({frame.toByteArray(), shape.least, shape.most, m_sleeper->steadyNow()});
}

bool ComDevice::stripOwed(LoggerTransport &port, QByteArray &bytes, QByteArrayView frame)
{
    QList<LoggerTransport::OwedSerialReply> &owed = port.owedSerialReplies();
    bool stripped = false;
    // The logger answers in turn: the first whole owed reply at the front is the oldest
    // still to come, and those owed before it will not come any more.
    for (qsizetype i = 0; i < owed.size() && !bytes.isEmpty(); ++i) {
        const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(owed[i].request);
        if (!kind)
            continue;
        ComFrames::ReplyShape shape = ComFrames::ReplyShape::of(*kind);
        shape.least = owed[i].least;
        shape.most = owed[i].most;
        for (qsizetype length = shape.least; length <= std::min(shape.most, bytes.size()); ++length) {
            if (!shape.isWhole(QByteArrayView(bytes).first(length)))
                continue;
            // A reply of the same request, and nothing behind it: it reads as this request's
            // own, byte for byte, and is left to be taken.
            if (!frame.isEmpty() && owed[i].request == frame && length == bytes.size())
                return stripped;
            bytes.remove(0, length);
            owed.remove(0, i + 1);
            ++m_droppedReplies;
            // A logger that answers late may answer later still, and which owed reply this
            // was is a guess where several looked alike.
            suspectFromNow();
            stripped = true;
            i = -1;
            break;
        }
    }
    return stripped;
}

bool ComDevice::readSlice(QByteArray &bytes, std::chrono::milliseconds slice)
{
    unsigned char chunk[1024];
    const int got = readWithin(chunk, int(sizeof chunk), std::max(slice, std::chrono::milliseconds(1)));
    if (got < 0)
        return lastTransportStatus().code() == TransportStatus::Code::Timeout;
    // A line that never stops sending is listened to for a bounded time, not kept.
    if (bytes.size() < kMostHeld)
        bytes.append(reinterpret_cast<const char *>(chunk), got);
    m_lastByteAt = m_sleeper->steadyNow();
    return true;
}

void ComDevice::noteWait(bool waiting)
{
    DeviceDelegate *receiver = delegate();
    if (!receiver)
        return;
    receiver->readDataNote(waiting ? localizedFormat(QStringLiteral("正在等待%@发完迟到的应答"), {nodeText()})
                                   : m_retryNote);
}

bool ComDevice::settleLine(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    QList<LoggerTransport::OwedSerialReply> &owed = port.owedSerialReplies();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = m_sleeper->steadyNow();
    // A reply owed for longer than the logger could still be busy with it is taken as lost
    // (the logger never answered); should it come all the same, the replies after it are
    // taken only once the line has settled behind them.
    const auto staleOwed = [&](const LoggerTransport::OwedSerialReply &entry) { return start >= entry.since + owedPatience(); };
    if (owed.removeIf(staleOwed) > 0)
        suspectFromNow();
    // An owed reply of another request that may be taken for this one, whole or by its
    // first bytes (it may be cut short, or still arriving), is waited for before the request
    // goes out; a shorter one is counted off when it comes; one of the same request is this
    // one's twin.
    const auto ambiguous = [&](const LoggerTransport::OwedSerialReply &entry) {
        return entry.request != frame && entry.most >= shape.least;
    };
    const auto waitingFor = [&] { return std::any_of(owed.cbegin(), owed.cend(), ambiguous); };
    if (!waitingFor() && !std::exchange(m_unsettled, false)) {
        if (const TransportStatus drained = port.drain(); !drained) {
            noteTransportStatus(drained);
            return false;
        }
        return true;
    }

    Clock::time_point until = start + settleTime();
    for (const LoggerTransport::OwedSerialReply &entry : std::as_const(owed)) {
        if (ambiguous(entry))
            until = std::max(until, entry.since + owedPatience());
    }
    // However the line behaves, the wait ends: a line that never goes quiet is given the
    // owed wait and a settling time, no more.
    const Clock::time_point bound = std::max(until, start + settleTime()) + settleTime();
    noteWait(true);
    QByteArray heard;
    m_lastByteAt = start;
    bool ok = true;
    for (;;) {
        if (cancelled()) {
            ok = false;
            break;
        }
        const Clock::time_point now = m_sleeper->steadyNow();
        const bool quiet = now - m_lastByteAt >= settleTime();
        if (now >= bound || (quiet && (!waitingFor() || now >= until)))
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(bound - now);
        if (!readSlice(heard, std::min<std::chrono::milliseconds>(kCancelPoll, left))) {
            ok = false;
            break;
        }
        stripOwed(port, heard, {});
    }
    noteWait(false);
    if (!heard.isEmpty())
        ++m_droppedReplies;
    if (!ok)
        return false;
    // What was waited for and did not come is taken as lost; should it still come, the
    // replies after it are taken only once the line has settled behind them.
    const Clock::time_point now = m_sleeper->steadyNow();
    const auto before = owed.size();
    owed.removeIf([&](const LoggerTransport::OwedSerialReply &entry) { return ambiguous(entry) && now >= entry.since + owedPatience(); });
    if (owed.size() != before)
        suspectFromNow();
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
    return true;
}

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, const ComFrames::ReplyShape &shape,
                                              std::chrono::milliseconds pause)
{
    const auto exchangeLock = lockExchange();
    m_replyProblem.clear();
    m_dropped.clear();
    m_outcome = ReplyOutcome::Silent;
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
    const int length = int(frame.size());
    if (write(reinterpret_cast<const unsigned char *>(frame.data()), length) != length)
        return std::nullopt;
    if (!m_sleeper->sleepUnlessCancelled(pause, cancelReadData)) {
        cancelled();
        oweReply(*port, frame, shape);
        m_outcome = ReplyOutcome::Cancelled;
        return QByteArray();
    }
    return receive(*port, frame, shape);
}

QByteArray ComDevice::receive(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape)
{
    using Clock = std::chrono::steady_clock;
    QList<LoggerTransport::OwedSerialReply> &owed = port.owedSerialReplies();
    const auto twin = [&] {
        return std::find_if(owed.begin(), owed.end(),
                            [&](const LoggerTransport::OwedSerialReply &entry) { return entry.request == frame; });
    };
    const Clock::time_point start = m_sleeper->steadyNow();
    // The first byte comes within the read timeout; a reply that has begun ends within as
    // long again, and behind a reply that may have been a stale one the line settles.
    const Clock::time_point firstBy = start + readTimeout();
    const Clock::time_point bound = firstBy + readTimeout() + settleTime();
    // While replies are owed, or one was given up as lost not long ago, a whole reply is
    // taken only once the line has settled behind it: it may be the front of another.
    const bool suspect = !owed.isEmpty() || suspicious();
    QByteArray bytes;
    m_lastByteAt = start;
    for (;;) {
        if (cancelled()) {
            oweReply(port, frame, shape);
            m_outcome = ReplyOutcome::Cancelled;
            return {};
        }
        const Clock::time_point now = m_sleeper->steadyNow();
        if (!bytes.isEmpty()) {
            stripOwed(port, bytes, frame);
            if (shape.isWhole(bytes)) {
                // A reply sent twice, or another right behind this one, follows within a
                // byte's time or two: nothing may come straight after a reply.
                if (!suspect && now - m_lastByteAt < kJoinedGap) {
                    if (!readSlice(bytes, kJoinedGap))
                        return {};
                    continue;
                }
                if (!suspect || now - m_lastByteAt >= settleTime()) {
                    // Two replies of the same request were owed here: the one not yet come
                    // is still owed, as of now.
                    if (const auto it = twin(); it != owed.end())
                        it->since = start;
                    return bytes;
                }
            } else if (!bytes.isEmpty() && now - m_lastByteAt >= kCancelPoll && (!suspect || now - m_lastByteAt >= settleTime())) {
                break;
            }
        }
        if (bytes.isEmpty() && now >= firstBy) {
            oweReply(port, frame, shape);
            noteTransportStatus(TransportStatus::timeout(
                localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), qint64(readTimeout().count())})));
            return {};
        }
        if (now >= bound)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>((bytes.isEmpty() ? firstBy : bound) - now);
        if (!readSlice(bytes, std::clamp<std::chrono::milliseconds>(left, std::chrono::milliseconds(1), kCancelPoll)))
            return {};
    }
    // No whole reply of the kind: dropped and counted; what is still arriving of it must not
    // run into the next request's reply.
    ++m_droppedReplies;
    m_dropped = bytes;
    m_replyProblem = shape.problem(bytes).value_or(QString());
    m_outcome = ReplyOutcome::Dropped;
    m_unsettled = true;
    // Less than a reply of the kind: the logger may be answering yet.
    if (bytes.size() < shape.least)
        oweReply(port, frame, shape);
    return {};
}

// ---- identification -----------------------------------------------------------------------

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, std::chrono::milliseconds pause)
{
    const std::optional<ComFrames::ReplyKind> kind = ComFrames::replyKindOf(frame);
    Q_ASSERT(kind);
    return exchange(frame, ComFrames::ReplyShape::of(kind.value_or(ComFrames::ReplyKind::Handshake)), pause);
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

bool ComDevice::handShark()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::HandshakeRequest), kReplyPause);
    return reply && !reply->isEmpty();
}

int ComDevice::getDeviceType()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest), kReplyPause);
    // The type is the low byte of the big-endian word at bytes 2 and 3.
    if (!reply || reply->isEmpty())
        return -1;
    return quint8(reply->at(3));
}

// ---- reading --------------------------------------------------------------------------

bool ComDevice::readSetting()
{
    clearError();
    const QString step = localizedFormat(QStringLiteral("读取%@的参数"), {nodeText()});
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest), kReplyPause);
    std::optional<QString> problem;
    if (!reply || reply->isEmpty())
        problem = replyProblem(reply);
    else
        problem = ComFrames::settingsReplyProblem(*reply);
    if (problem) {
        fail(step, *problem);
        return false;
    }
    // Bytes the logger did not send read as 0xFF, as the loggers' own software expects.
    QByteArray area(kSettingsRoom, char(0xFF));
    area.replace(0, reply->size(), *reply);
    config->fromComBuf(area, hasHumidity());
    if (isSupportAdditional())
        readAddition();
    setUnuseProperty();
    return true;
}

void ComDevice::readAddition()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::AdditionalSettingsRequest), kReplyPause);
    // Without a whole reply the settings reply's values stay.
    if (!reply || reply->isEmpty())
        return;
    config->fromComAdditionalBuf(*reply);
    // The logger keeps Celsius; its figures are shown in the unit of its samples.
    statistics->fromComBuf(*reply, config->TempUnits == DeviceConfig::SerialFahrenheit, isDoubleTemp());
}

void ComDevice::setUnuseProperty()
{
    SerialUnusedFields::mark(*config, alarmNoMax());
}

bool ComDevice::readStatistics()
{
    clearError();
    const QString step = localizedFormat(QStringLiteral("读取%@的统计数据"), {nodeText()});
    const auto reply = exchange(ComFrames::comRequest(ComFrames::StatisticsRequest), kReplyPause);
    if (!reply || reply->isEmpty()) {
        fail(step, replyProblem(reply));
        noteStatisticsRead(false);
        return false;
    }
    statistics->RecordCount = NumberBytes::fromTwoByteOfInt(*reply, 1, 1.0f);
    statistics->StartRecordTime = DateBytes::initWithComBytes(*reply, 3);
    noteStatisticsRead(true);
    return true;
}

SerialRecordRules ComDevice::recordRules() const
{
    const ModelDescriptor *model = descriptor();
    return SerialRecordRules::of(*config, hasHumidity(), isDoubleTemp(),
                                 model && model->has(ModelQuirk::MarksProbeFault));
}

std::optional<QByteArray> ComDevice::readRecordGroup(int group, qsizetype expectedRecords,
                                                     const SerialRecordRules &rules, int &retries, QString &why)
{
    const ComFrames::GroupLength length = ComFrames::GroupLength::of(expectedRecords, getCountPerGroup(), rules.recordSize());
    const ComFrames::ReplyShape shape = ComFrames::ReplyShape::ofGroup(length);
    bool retried = false;
    // After a reply was given up as lost, it may still come in place of another group's,
    // whole and summed alike: for a while a group is taken only when two replies in a row
    // agree (a stale group that equals this one's is this one's).
    std::optional<QByteArray> unconfirmed;
    int confirmations = 0;
    // The flag is looked at before every try and while a reply is awaited: a silent logger
    // would otherwise hold a cancelled read through all its retries.
    while (!cancelReadData) {
        const auto reply = exchange(ComFrames::recordGroupRequest(group), shape, kRecordGroupPause);
        if (!reply) {
            why = withTransportReason(localizedString(QStringLiteral("请求无法发送")), lastTransportStatus());
            return std::nullopt;
        }
        if (cancelReadData)
            break;
        if (!reply->isEmpty() && suspicious() && unconfirmed != reply) {
            unconfirmed = reply;
            if (++confirmations <= kGroupRetries + 1)
                continue;
            why = localizedString(QStringLiteral("记录仪对同一组记录的应答互不相同"));
            return std::nullopt;
        }
        if (!reply->isEmpty()) {
            if (retried)
                noteRetry(false, 0, 0);
            return reply;
        }
        if (m_outcome != ReplyOutcome::Dropped) {
            if (retries < kGroupRetries) {
                ++retries;
                retried = true;
                noteRetry(lastTransportStatus().code() == TransportStatus::Code::Timeout, retries, kGroupRetries);
                continue;
            }
            qWarning().noquote() << QStringLiteral("size is:%1 (%2)").arg(-1).arg(lastTransportStatus().message());
            why = unusableReply(reply, localizedString(QStringLiteral("空应答")), lastTransportStatus());
            why += localizedFormat(QStringLiteral("，读取的%@次重试已用完"), {retries});
            return std::nullopt;
        }
        // What came was no whole group of this one's length: a reply cut short may still end
        // in a matching sum (decoding it would invent samples from the bytes that are
        // missing), and so may a late reply read together with this one.
        if (retries <= kGroupRetries) {
            ++retries;
            retried = true;
            noteRetry(false, retries, kGroupRetries + 1);
            continue;
        }
        const QByteArray &dropped = m_dropped;
        if (!dropped.isEmpty() && ComFrames::isReadReply(dropped) && length.fits(dropped.size())
            && !ComFrames::groupSumMatches(dropped))
            why = localizedString(QStringLiteral("应答的校验和不匹配"));
        else if (!dropped.isEmpty() && ComFrames::isReadReply(dropped) && dropped.size() < length.least)
            why = localizedFormat(QStringLiteral("应答只包含%2$@条记录中的%1$@条"),
                                  {rules.wholeRecordsIn(dropped), expectedRecords});
        else if (ComFrames::isReadReply(dropped) && !length.fits(dropped.size()))
            why = localizedFormat(QStringLiteral("应答有%1$@字节，而不是一组记录的%2$@字节"),
                                  {dropped.size(), length.text()});
        else
            why = m_replyProblem;
        // A bad reply is tried once more than an empty one: the count says what was made.
        why += localizedFormat(QStringLiteral("，读取的%@次重试已用完"), {retries});
        return std::nullopt;
    }
    return std::nullopt;
}

void ComDevice::noteRetry(bool silent, int retry, int allowed)
{
    if (retry == 0)
        m_retryNote.clear();
    else if (silent)
        m_retryNote = localizedFormat(QStringLiteral("没有应答，正在重试（第%1$@次，共%2$@次）"), {retry, allowed});
    else
        m_retryNote = localizedFormat(QStringLiteral("应答不可用，正在重试（第%1$@次，共%2$@次）"), {retry, allowed});
    if (DeviceDelegate *receiver = delegate())
        receiver->readDataNote(m_retryNote);
}

bool ComDevice::readData()
{
    // A data set of a serial model from the store or a file has no port: its samples stay.
    if (!transport() || !transport()->isOpen())
        return false;
    clearError();
    beginRead();
    RecordList.clear();
    const std::optional<qint64> promised = promisedRecordCount();
    if (!promised)
        return false;
    statistics->config = config;
    const qint64 perGroup = getCountPerGroup();
    // Beyond 256 groups the one-byte group index would wrap and read the first groups again.
    const qint64 addressable = kAddressableGroups * perGroup;
    const qint64 count = qBound<qint64>(0, *promised, addressable);
    const qint64 groups = (count + perGroup - 1) / perGroup;
    const SerialRecordRules rules = recordRules();
    std::optional<QDateTime> time = statistics->StartRecordTime;
    int retries = 0;

    for (qint64 group = 0; group < groups && !cancelReadData; ++group) {
        const qsizetype expected = qsizetype(qMin(perGroup, count - RecordList.size()));
        QString why;
        const auto reply = readRecordGroup(int(group), expected, rules, retries, why);
        if (!reply && cancelReadData)
            break;
        if (!reply) {
            fail(localizedFormat(QStringLiteral("读取%2$@的第%1$@组记录"), {group, nodeText()}), why);
            endReadEarly(ReadExtent::Failed,
                         localizedFormat(QStringLiteral("%@；已读取%@"), {lastError(), recordsReadText(count)}));
            return false;
        }
        for (qsizetype j = 0; j < perGroup; ++j) {
            if (cancelReadData || RecordList.size() >= count || j >= rules.wholeRecordsIn(*reply))
                break;
            DeviceDataRecord record = rules.record(*reply, j, time);
            time = rules.nextTime(record, time);
            RecordList.append(std::move(record));
            if (DeviceDelegate *receiver = delegate())
                receiver->readDataProgress(count, RecordList.size());
        }
    }

    if (RecordList.size() < count && cancelReadData)
        endReadEarly(ReadExtent::Cancelled,
                     localizedFormat(QStringLiteral("读取%1$@时在%2$@后被取消"), {nodeText(), recordsReadText(count)}));
    else if (RecordList.size() < count)
        endReadEarly(ReadExtent::Short,
                     localizedFormat(QStringLiteral("%1$@在%2$@后不再返回记录"), {nodeText(), recordsReadText(count)}));
    else if (count < *promised)
        endReadEarly(ReadExtent::AddressRangeEnd,
                     localizedFormat(QStringLiteral("%1$@中超过第%2$@条的记录无法寻址：已读取%3$@"),
                                     {nodeText(), addressable, recordsReadText(*promised)}));

    statistics->HHStartTime.reset();
    statistics->HLStartTime.reset();
    statistics->TH1StartTime.reset();
    statistics->TL1StartTime.reset();
    statistics->fromData(RecordList, isSupportAdditional(), limitOrNone(config->TempAlarmHigh1),
                         limitOrNone(config->TempAlarmLow1), limitOrNone(config->HumiAlarmHigh),
                         limitOrNone(config->HumiAlarmLow));
    completeRead();
    return true;
}

// ---- writing --------------------------------------------------------------------------

bool ComDevice::acknowledged(const std::optional<QByteArray> &reply, const QString &step)
{
    if (reply && !reply->isEmpty())
        return true;
    fail(step, replyProblem(reply));
    return false;
}

bool ComDevice::writeUserinfo()
{
    const auto reply = exchange(ComFrames::userInfoWrite(oldStationByte(), config->TravelDesc), kReplyPause);
    return acknowledged(reply, localizedFormat(QStringLiteral("向%@写入行程描述"), {nodeText()}));
}

bool ComDevice::syncDeviceClock()
{
    const auto reply = exchange(ComFrames::clockWrite(oldStationByte(), QDateTime::currentDateTime()), kReplyPause);
    return acknowledged(reply, localizedFormat(QStringLiteral("设置%@的时钟"), {nodeText()}));
}

bool ComDevice::writeSetting()
{
    clearError();
    if (!writeUserinfo() && !writeUserinfo())
        return false;
    m_sleeper->sleep(kReplyPause);
    if (!syncDeviceClock() && !syncDeviceClock())
        return false;
    m_sleeper->sleep(kReplyPause);
    const auto reply = exchange(ComFrames::settingsWrite(*config, isSupportAdditional()), kReplyPause);
    if (!acknowledged(reply, localizedFormat(QStringLiteral("向%@写入参数"), {nodeText()})))
        return false;
    m_sleeper->sleep(kReplyPause);
    return true;
}

bool ComDevice::stopLogging()
{
    clearError();
    const quint8 station = quint8(config->station.value_or(0) & 0xFF);
    const auto reply = exchange(ComFrames::stopWrite(station), kReplyPause);
    return acknowledged(reply, localizedFormat(QStringLiteral("停止%@的记录"), {nodeText()}));
}
