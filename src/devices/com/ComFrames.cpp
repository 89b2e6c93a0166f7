#include "devices/com/ComFrames.h"

#include "devices/DeviceConfig.h"
#include "devices/codecs/TextBytes.h"

namespace ComFrames {

namespace {

constexpr quint8 kRequestMarker = 0xCC;
constexpr quint8 kWriteMarker = 0x33;

} // namespace

quint8 sum8(QByteArrayView bytes)
{
    quint8 sum = 0;
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

void checkSum(QByteArray &buffer, qsizetype length)
{
    if (buffer.size() <= length)
        buffer.resize(length + 1, '\0');
    buffer[length] = char(sum8(QByteArrayView(buffer).first(length)));
}

QByteArray comRequest(quint8 code, quint8 argument)
{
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
    return comRequest(RecordGroupRequest, quint8(group & 0xFF));
}

QByteArray comWritePacket(quint8 station, quint8 operation, QByteArrayView payload)
{
    QByteArray frame;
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
    QByteArray payload(kTripDescriptionBytes, '\0');
    TextBytes::writeText(tripDescription, payload, 0, kTripDescriptionBytes);
    return comWritePacket(station, UserInfoWrite, payload);
}

QByteArray clockWrite(quint8 station, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QByteArray payload(7, '\0');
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
    return sum8(reply.first(reply.size() - 1)) == quint8(reply.back());
}

std::optional<QString> readReplyProblem(QByteArrayView reply, qsizetype size)
{
    if (reply.isEmpty())
        return QStringLiteral("no reply");
    if (!isReadReply(reply))
        return QStringLiteral("the reply starts with 0x%1, not 0x55").arg(quint8(reply[0]), 2, 16, QLatin1Char('0'));
    if (reply.size() < size)
        return QStringLiteral("the reply holds %1 of its %2 bytes").arg(reply.size()).arg(size);
    return std::nullopt;
}

std::optional<QString> settingsReplyProblem(QByteArrayView reply)
{
    if (auto problem = readReplyProblem(reply, kSettingsReplySize))
        return problem;
    const int hours = qint8(reply[5]);
    const int minutes = qint8(reply[6]);
    const int seconds = qint8(reply[7]);
    const bool inRange = hours >= 0 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60;
    if (!inRange || hours * 3600 + minutes * 60 + seconds <= 0)
        return QStringLiteral("the reply gives no recording interval (%1 h %2 min %3 s)")
            .arg(hours)
            .arg(minutes)
            .arg(seconds);
    return std::nullopt;
}

} // namespace ComFrames
