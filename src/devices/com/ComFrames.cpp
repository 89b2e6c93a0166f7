/*
 * Builds the byte frames sent to a serial logger and judges the bytes that come back. Requests and
 * writes go through comRequest or comWritePacket, which finish with checkSum; settingsWrite
 * instead has DeviceConfig fill the frame and then adds the sum itself. For replies, replyKindOf
 * maps the sent frame to a kind, ReplyShape::of or ofGroup turns that into lengths, status and sum
 * rule, and problem applies them. The last two functions pick fields out of a settings reply and
 * test only its length and those fields, not its marker. Nothing here keeps state between calls.
 */
#include "devices/com/ComFrames.h"

#include "devices/DeviceConfig.h"
#include "devices/codecs/TextBytes.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace ComFrames {

namespace {

constexpr quint8 kRequestMarker = 0xCC;
constexpr quint8 kWriteMarker = 0x33;

} // namespace

quint8 sum8(QByteArrayView bytes)
{
    // Wraps modulo 256: CC + 02 + FF is 0x1CD and gives CD. The cast of each byte keeps a signed
    // char from entering as a negative number.
    quint8 sum = 0;
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

void checkSum(QByteArray &buffer, qsizetype length)
{
    // Has to come before first(length), which may not reach past the end. Bytes added below
    // `length` are zero and leave the sum unchanged; in a longer buffer the bytes after the sum
    // stay as they were.
    if (buffer.size() <= length)
        buffer.resize(length + 1, '\0');
    buffer[length] = char(sum8(QByteArrayView(buffer).first(length)));
}

QByteArray comRequest(quint8 code, quint8 argument)
{
    // Four bytes here, the fifth comes from checkSum: SettingsRequest with argument 0 becomes CC
    // 00 06 00 D2.
    QByteArray frame(4, '\0');
    frame[0] = char(kRequestMarker);
    frame[1] = 0;
    frame[2] = char(code);
    frame[3] = char(argument);
    checkSum(frame, 4);
    return frame;
}

QByteArray recordGroupRequest(int group)
{
    // Groups 2 and 258 give identical frames, so the caller has to keep track of which group it
    // asked for.
    return comRequest(RecordGroupRequest, quint8(group & 0xFF));
}

QByteArray comWritePacket(quint8 station, quint8 operation, QByteArrayView payload)
{
    QByteArray frame;
    // Four header bytes and the sum. With no payload, as in stopWrite, station 1 gives 33 01 08 00
    // 3C.
    frame.reserve(payload.size() + 5);
    frame.append(char(kWriteMarker));
    frame.append(char(station));
    frame.append(char(operation));
    frame.append('\0');
    frame.append(payload);
    checkSum(frame, frame.size());
    return frame;
}

QByteArray userInfoWrite(quint8 station, const std::optional<QString> &tripDescription)
{
    // The payload has a fixed size, so the whole frame is 105 bytes however short the text is.
    QByteArray payload(kTripDescriptionBytes, '\0');
    TextBytes::writeText(tripDescription, payload, 0, kTripDescriptionBytes);
    return comWritePacket(station, UserInfoWrite, payload);
}

QByteArray clockWrite(quint8 station, const QDateTime &now)
{
    // A time given in another zone is converted first, so the logger gets this computer's local
    // reading.
    const QDateTime local = now.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QByteArray payload(7, '\0');
    // The year takes two bytes, high one first: 2024 is 07 E8. The other fields are plain binary,
    // one byte each.
    payload[0] = char((date.year() >> 8) & 0xFF);
    payload[1] = char(date.year() & 0xFF);
    payload[2] = char(date.month());
    payload[3] = char(date.day());
    payload[4] = char(time.hour());
    payload[5] = char(time.minute());
    payload[6] = char(time.second());
    return comWritePacket(station, ClockWrite, payload);
}

QByteArray stopWrite(quint8 station)
{
    return comWritePacket(station, StopWrite, {});
}

QByteArray settingsWrite(const DeviceConfig &config, bool isSupportAdditional)
{
    const qsizetype length = config.comWriteLength(isSupportAdditional);
    // The codec may write one byte beyond a frame without additional settings.
    QByteArray frame(qMax<qsizetype>(length + 1, 31), '\0');
    config.toComBuf(frame, isSupportAdditional);
    // Drops the spare room before the sum is stored, so that the sum is the last byte and the
    // frame ends at length + 1 bytes.
    frame.truncate(length);
    checkSum(frame, length);
    return frame;
}

bool isReadReply(QByteArrayView reply)
{
    return !reply.isEmpty() && quint8(reply[0]) == kReadReplyMarker;
}

bool hasStatus(QByteArrayView reply, quint8 status)
{
    return reply.size() >= 2 && quint8(reply[1]) == status;
}

bool groupSumMatches(QByteArrayView reply)
{
    if (reply.isEmpty())
        return false;
    // The sum covers the marker too: 55 55 is a matching group without records.
    return sum8(reply.first(reply.size() - 1)) == quint8(reply.back());
}

bool groupRecordsAlike(QByteArrayView reply, int recordSize)
{
    if (reply.size() < 2 || recordSize < 1)
        return false;
    const QByteArrayView records = reply.sliced(1, reply.size() - 2);
    if (records.size() % recordSize != 0)
        return false;
    // With no records between marker and sum, a full recordSize would reach past the end, hence
    // the smaller of the two. The loop then does not run, and none or a single record counts as
    // alike.
    const QByteArrayView first = records.first(std::min<qsizetype>(recordSize, records.size()));
    for (qsizetype at = recordSize; at < records.size(); at += recordSize) {
        if (records.sliced(at, recordSize) != first)
            return false;
    }
    return true;
}

GroupLength GroupLength::of(qsizetype expected, qsizetype perGroup, int recordSize)
{
    // The first byte and the sum.
    constexpr qsizetype kFraming = 2;
    // With 24 records expected, 100 per group and 4 bytes each, this gives 98 to 402. With 100
    // expected, both ends are 402 and only that length fits.
    return {kFraming + expected * recordSize, kFraming + qMax(expected, perGroup) * recordSize, recordSize};
}

bool GroupLength::fits(qsizetype length) const
{
    // The remainder test admits whole records only: in 98-402 with 4-byte records, 102 fits and
    // 100 does not.
    return length >= least && length <= most && (length - least) % recordSize == 0;
}

QString GroupLength::text() const
{
    return least == most ? QString::number(least) : QStringLiteral("%1-%2").arg(least).arg(most);
}

ReplyShape ReplyShape::of(ReplyKind kind, bool hasHumidity)
{
    // Acknowledgements are recognised by their status byte, read replies by the marker and length
    // alone. The values follow the order of the fields in ReplyShape, so reordering those breaks
    // both helpers.
    const auto ack = [kind](quint8 status, qsizetype area) { return ReplyShape{kind, kAckLayout, area, 1, status, false}; };
    const auto read = [kind](qsizetype layout, qsizetype area) { return ReplyShape{kind, layout, area, 1, std::nullopt, false}; };
    switch (kind) {
    case ReplyKind::Handshake:
        return ack(kHandshakeAccepted, kShortAckArea);
    case ReplyKind::Type:
        return read(kTypeLayout, kSettingsArea);
    case ReplyKind::Settings:
        return read(hasHumidity ? kSettingsLayout : kSettingsLayoutWithoutHumidity, kSettingsArea);
    case ReplyKind::Additional:
        return read(kAdditionalLayout, kAdditionalArea);
    case ReplyKind::Statistics:
        return read(kStatisticsLayout, kStatisticsArea);
    case ReplyKind::RecordGroup:
        // A group of no records: the marker and the sum.
        return {kind, 2, 2, 1, std::nullopt, true};
    case ReplyKind::UserInfoAck:
        return ack(kUserInfoWritten, kLongAckArea);
    case ReplyKind::ClockAck:
        return ack(kClockWritten, kShortAckArea);
    case ReplyKind::SettingsAck:
        return ack(kSettingsWritten, kLongAckArea);
    case ReplyKind::StopAck:
        return ack(kStopped, kShortAckArea);
    }
    // Reached only by a value outside the enum. The default shape has zero lengths, and problem
    // refuses every reply for it.
    return {};
}

ReplyShape ReplyShape::ofGroup(const GroupLength &length)
{
    // The record size becomes the step, so fitsLength accepts the same lengths as
    // GroupLength::fits.
    return {ReplyKind::RecordGroup, length.least, length.most, length.recordSize, std::nullopt, true};
}

bool ReplyShape::fitsLength(qsizetype length) const
{
    // A step below 1 counts as 1, which keeps the remainder from dividing by zero.
    return length >= least && length <= most && (length - least) % qMax<qsizetype>(step, 1) == 0;
}

bool ReplyShape::isWhole(QByteArrayView bytes) const
{
    // Shares its verdict with problem, so the two cannot disagree; a refusal also builds the
    // message text.
    return !problem(bytes);
}

QString ReplyShape::kindText() const
{
    switch (kind) {
    case ReplyKind::Handshake:
        return localizedString(QStringLiteral("握手应答"));
    case ReplyKind::Type:
    case ReplyKind::Settings:
        return localizedString(QStringLiteral("参数应答"));
    case ReplyKind::Additional:
        return localizedString(QStringLiteral("附加参数应答"));
    case ReplyKind::Statistics:
        return localizedString(QStringLiteral("统计数据应答"));
    case ReplyKind::RecordGroup:
        return localizedString(QStringLiteral("记录组应答"));
    case ReplyKind::UserInfoAck:
    case ReplyKind::ClockAck:
    case ReplyKind::SettingsAck:
    case ReplyKind::StopAck:
        return localizedString(QStringLiteral("写入确认"));
    }
    return {};
}

std::optional<QString> ReplyShape::problem(QByteArrayView bytes) const
{
    // Must stay first, since the lines below read byte 0.
    if (bytes.isEmpty())
        return localizedString(QStringLiteral("没有应答"));
    const QString hex = QStringLiteral("%1").arg(quint8(bytes[0]), 2, 16, QLatin1Char('0'));
    if (!isReadReply(bytes))
        return localizedFormat(QStringLiteral("%1$@（%2$@字节）以0x%3$@开头，而不是0x55"), {kindText(), bytes.size(), hex});
    // A group can have a wrong length inside its range, when a record is cut, so it needs the step
    // test. The other kinds have step 1 in ReplyShape::of, and the two bounds are enough.
    if (kind == ReplyKind::RecordGroup) {
        if (!fitsLength(bytes.size()))
            return localizedFormat(QStringLiteral("应答有%1$@字节，而不是一组记录的%2$@字节"),
                                   {bytes.size(), least == most ? QString::number(least)
                                                                : QStringLiteral("%1-%2").arg(least).arg(most)});
    } else if (bytes.size() < least) {
        return localizedFormat(QStringLiteral("%1$@只有%2$@字节，少于其格式读取的%3$@字节"), {kindText(), bytes.size(), least});
    } else if (bytes.size() > most) {
        return localizedFormat(QStringLiteral("%1$@有%2$@字节，多于格式读取的%3$@字节"), {kindText(), bytes.size(), most});
    }
    // Byte 1 exists here for the shapes made by ReplyShape::of: those with a status have a least
    // length of 2, and shorter replies have already returned.
    if (status && quint8(bytes[1]) != *status)
        return localizedFormat(QStringLiteral("记录仪应答的状态为0x%1$@，而不是0x%2$@"),
                               {QStringLiteral("%1").arg(quint8(bytes[1]), 2, 16, QLatin1Char('0')),
                                QStringLiteral("%1").arg(*status, 2, 16, QLatin1Char('0'))});
    // Comes after the length test, so a cut or joined group is reported by its length and not as a
    // sum mismatch.
    if (summed && !groupSumMatches(bytes))
        return localizedString(QStringLiteral("应答的校验和不匹配"));
    return std::nullopt;
}

std::optional<ReplyKind> replyKindOf(QByteArrayView request)
{
    // Both frame forms keep their code in byte 2, and byte 0 tells which set of codes applies. The
    // frame's sum and full length are not tested.
    if (request.size() < 3)
        return std::nullopt;
    const quint8 code = quint8(request[2]);
    if (quint8(request[0]) == kRequestMarker) {
        switch (code) {
        case HandshakeRequest:
            return ReplyKind::Handshake;
        // The type query uses the same code, yet the result is Settings and never Type. A caller
        // that needs only the type byte has to choose ReplyKind::Type itself.
        case SettingsRequest:
            return ReplyKind::Settings;
        case AdditionalSettingsRequest:
            return ReplyKind::Additional;
        case StatisticsRequest:
            return ReplyKind::Statistics;
        case RecordGroupRequest:
            return ReplyKind::RecordGroup;
        default:
            return std::nullopt;
        }
    }
    if (quint8(request[0]) == kWriteMarker) {
        switch (code) {
        case UserInfoWrite:
            return ReplyKind::UserInfoAck;
        case ClockWrite:
            return ReplyKind::ClockAck;
        case SettingsWrite:
            return ReplyKind::SettingsAck;
        case StopWrite:
            return ReplyKind::StopAck;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> settingsIntervalProblem(QByteArrayView reply)
{
    if (reply.size() < 8)
        return localizedString(QStringLiteral("没有应答"));
    // Read as signed bytes, so FF is -1 and is refused; hours can reach 127. An interval of
    // 1:30:00 is 5400 s and passes, 0:00:00 does not.
    const int hours = qint8(reply[5]);
    const int minutes = qint8(reply[6]);
    const int seconds = qint8(reply[7]);
    const bool inRange = hours >= 0 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60;
    if (!inRange || hours * 3600 + minutes * 60 + seconds <= 0)
        return localizedFormat(QStringLiteral("应答中没有有效的记录间隔（%@小时%@分%@秒）"), {hours, minutes, seconds});
    return std::nullopt;
}

std::optional<qint64> settingsClockSeconds(QByteArrayView reply)
{
    constexpr qsizetype at = 31;
    // The seven clock bytes end at byte 37, so at least 38 bytes are needed.
    if (reply.size() < at + 7)
        return std::nullopt;
    const auto byte = [&](qsizetype offset) { return int(quint8(reply[at + offset])); };
    const QDate date((byte(0) << 8) | byte(1), byte(2), byte(3));
    const QTime time(byte(4), byte(5), byte(6));
    // Refuses values such as month 0 or hour 24, which would otherwise give a meaningless
    // difference.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Day number times 86400 keeps differences right across midnight: 23:59:50 to 00:00:10 on the
    // next day is 20 s.
    return date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
}

} // namespace ComFrames
