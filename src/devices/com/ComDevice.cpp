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

// Reply room of each exchange.
constexpr int kHandshakeRoom = 10;
constexpr int kSettingsRoom = 512;
constexpr int kStatisticsRoom = 20;
constexpr int kRecordGroupRoom = 10000;
constexpr int kWriteReplyRoom = 50;
constexpr int kShortWriteReplyRoom = 10;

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

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, std::chrono::milliseconds pause, int room,
                                              const std::atomic<bool> *cancel, qsizetype completeAt)
{
    const auto exchangeLock = lockExchange();
    LoggerTransport *port = transport();
    const bool owed = port && port->replyOwed();
    if (port && !clearForRequest(*port, cancel)) {
        if (cancel && *cancel && lastTransportStatus().code() == TransportStatus::Code::Timeout)
            return QByteArray();
        return std::nullopt;
    }
    const int length = int(frame.size());
    if (write(reinterpret_cast<const unsigned char *>(frame.data()), length) != length)
        return std::nullopt;
    if (!cancel) {
        m_sleeper->sleep(pause);
    } else if (!m_sleeper->sleepUnlessCancelled(pause, *cancel)) {
        port->setReplyOwed(true);
        return QByteArray();
    }
    QByteArray reply(room, '\0');
    auto *into = reinterpret_cast<unsigned char *>(reply.data());
    const int got = cancel ? readUnlessCancelled(into, room, *cancel) : read(into, room);
    if (got < 0) {
        if (lastTransportStatus().code() == TransportStatus::Code::Timeout)
            port->setReplyOwed(true);
        return QByteArray();
    }
    reply.resize(got);
    if (owed) {
        // The late reply may be this one, or come ahead of it: only a line quiet for the
        // pause after it says that nothing more belongs to what came. (No longer than a
        // reply may take to begin.)
        if (!readUntilQuiet(reply, room, std::min(pause, readTimeout()), 0, cancel))
            return QByteArray();
        port->setReplyOwed(false);
        if (reply.size() > room) {
            port->setReplyOwed(true);
            noteTransportStatus(TransportStatus::ioError(
                localizedFormat(QStringLiteral("%1$@发送的数据多于一个应答所能容纳的%2$@字节"), {nodeText(), room}), 0));
            return QByteArray();
        }
    } else if (completeAt > reply.size() && !readUntilQuiet(reply, room, kCancelPoll, completeAt, cancel)) {
        return QByteArray();
    }
    return reply;
}

bool ComDevice::clearForRequest(LoggerTransport &port, const std::atomic<bool> *cancel)
{
    if (port.replyOwed() || std::exchange(m_unsettled, false)) {
        // A reply given up may be arriving now, or still to come: what is on the line goes
        // first, so that it does not run into this request's reply. One that begins later
        // shows in the exchange.
        QByteArray discarded;
        if (!readUntilQuiet(discarded, 0, kCancelPoll, 0, cancel))
            return false;
    }
    if (const TransportStatus drained = port.drain(); !drained) {
        noteTransportStatus(drained);
        return false;
    }
    return true;
}

bool ComDevice::readUntilQuiet(QByteArray &reply, int room, std::chrono::milliseconds quiet, qsizetype completeAt,
                               const std::atomic<bool> *cancel)
{
    // A logger that never stops sending is listened to no longer than a few whole replies take.
    qsizetype heard = 0;
    constexpr qsizetype kMostHeard = 4 * kRecordGroupRoom;
    unsigned char chunk[1024];
    std::chrono::milliseconds silent{0};
    while (silent < quiet && heard < kMostHeard && (completeAt <= 0 || reply.size() < completeAt)) {
        if (cancel && *cancel) {
            noteTransportStatus(
                TransportStatus::timeout(localizedFormat(QStringLiteral("等待%@的应答时已取消"), {nodeText()})));
            return false;
        }
        // In slices, so that a cancel is seen within one.
        const std::chrono::milliseconds slice = std::min(quiet - silent, kCancelPoll);
        const int got = readWithin(chunk, int(sizeof chunk), slice);
        if (got < 0) {
            if (lastTransportStatus().code() != TransportStatus::Code::Timeout)
                return false;
            silent += slice;
            continue;
        }
        silent = std::chrono::milliseconds(0);
        heard += got;
        const qsizetype keep = std::clamp<qsizetype>(qsizetype(room) + 1 - reply.size(), 0, got);
        reply.append(reinterpret_cast<const char *>(chunk), keep);
    }
    return true;
}

void ComDevice::giveUpReply()
{
    // It was this request's reply (a reply owed was waited out before it was taken): only
    // its rest may still be on its way.
    m_unsettled = true;
}

// ---- identification -----------------------------------------------------------------------

bool ComDevice::handShark()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::HandshakeRequest), kReplyPause, kHandshakeRoom);
    return reply && ComFrames::hasStatus(*reply, ComFrames::kHandshakeAccepted);
}

int ComDevice::getDeviceType()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest), kReplyPause, kSettingsRoom);
    // The type is the low byte of the big-endian word at bytes 2 and 3.
    if (!reply || reply->size() < 4 || !ComFrames::isReadReply(*reply))
        return -1;
    return quint8(reply->at(3));
}

// ---- reading --------------------------------------------------------------------------

bool ComDevice::readSetting()
{
    clearError();
    const QString step = localizedFormat(QStringLiteral("读取%@的参数"), {nodeText()});
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest), kReplyPause, kSettingsRoom);
    const std::optional<QString> problem =
        reply ? ComFrames::settingsReplyProblem(*reply) : localizedString(QStringLiteral("没有应答"));
    if (problem) {
        if (reply && !reply->isEmpty())
            giveUpReply();
        fail(step, unusableReply(reply, *problem, lastTransportStatus()));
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
    const auto reply =
        exchange(ComFrames::comRequest(ComFrames::AdditionalSettingsRequest), kReplyPause, kSettingsRoom);
    // A reply cut short would blank the fields it lacks; the settings reply's values stay.
    if (!reply || ComFrames::readReplyProblem(*reply, ComFrames::kAdditionalReplySize)) {
        if (reply && !reply->isEmpty())
            giveUpReply();
        return;
    }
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
    const auto reply = exchange(ComFrames::comRequest(ComFrames::StatisticsRequest), kReplyPause, kStatisticsRoom);
    const std::optional<QString> problem = reply ? ComFrames::readReplyProblem(*reply, ComFrames::kStatisticsReplySize)
                                                 : localizedString(QStringLiteral("没有应答"));
    if (problem) {
        if (reply && !reply->isEmpty())
            giveUpReply();
        fail(step, unusableReply(reply, *problem, lastTransportStatus()));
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
    bool retried = false;
    // The flag is looked at before every try and while a reply is awaited: a silent logger
    // would otherwise hold a cancelled read through all its retries.
    while (!cancelReadData) {
        const auto reply = exchange(ComFrames::recordGroupRequest(group), kRecordGroupPause, kRecordGroupRoom,
                                    &cancelReadData, length.least);
        if (!reply) {
            why = withTransportReason(localizedString(QStringLiteral("请求无法发送")), lastTransportStatus());
            return std::nullopt;
        }
        if (cancelReadData)
            break;
        if (reply->isEmpty()) {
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
        // Only a group's exact length: a reply cut short may still end in a matching sum
        // (decoding it would invent samples from the bytes that are missing), and so may a
        // late reply read together with this one.
        const bool sumMatches = ComFrames::groupSumMatches(*reply);
        if (!sumMatches || !length.fits(reply->size())) {
            giveUpReply();
            if (retries <= kGroupRetries) {
                ++retries;
                retried = true;
                noteRetry(false, retries, kGroupRetries + 1);
                continue;
            }
            const qsizetype whole = rules.wholeRecordsIn(*reply);
            if (!sumMatches)
                why = localizedString(QStringLiteral("应答的校验和不匹配"));
            else if (reply->size() < length.least)
                why = localizedFormat(QStringLiteral("应答只包含%2$@条记录中的%1$@条"), {whole, expectedRecords});
            else
                why = localizedFormat(QStringLiteral("应答有%1$@字节，而不是一组记录的%2$@字节"),
                                      {reply->size(), length.text()});
            // A bad reply is tried once more than an empty one: the count says what was made.
            why += localizedFormat(QStringLiteral("，读取的%@次重试已用完"), {retries});
            return std::nullopt;
        }
        if (retried)
            noteRetry(false, 0, 0);
        return reply;
    }
    return std::nullopt;
}

void ComDevice::noteRetry(bool silent, int retry, int allowed)
{
    DeviceDelegate *receiver = delegate();
    if (!receiver)
        return;
    if (retry == 0)
        receiver->readDataNote(QString());
    else if (silent)
        receiver->readDataNote(
            localizedFormat(QStringLiteral("没有应答，正在重试（第%1$@次，共%2$@次）"), {retry, allowed}));
    else
        receiver->readDataNote(
            localizedFormat(QStringLiteral("应答不可用，正在重试（第%1$@次，共%2$@次）"), {retry, allowed}));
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

bool ComDevice::acknowledged(const std::optional<QByteArray> &reply, quint8 status, const QString &step)
{
    if (reply && ComFrames::hasStatus(*reply, status))
        return true;
    if (reply && !reply->isEmpty())
        giveUpReply();
    const TransportStatus &transportStatus = lastTransportStatus();
    QString why;
    if (!reply)
        why = transportStatus ? localizedString(QStringLiteral("数据帧未能完整发出")) : transportStatus.message();
    else if (reply->isEmpty())
        why = transportStatus ? localizedString(QStringLiteral("没有应答")) : transportStatus.message();
    else if (reply->size() < 2)
        why = localizedString(QStringLiteral("应答只有1字节，不足以包含状态"));
    else
        why = localizedFormat(QStringLiteral("记录仪应答的状态为0x%1$@，而不是0x%2$@"),
                              {QStringLiteral("%1").arg(quint8(reply->at(1)), 2, 16, QLatin1Char('0')),
                               QStringLiteral("%1").arg(status, 2, 16, QLatin1Char('0'))});
    fail(step, why);
    return false;
}

bool ComDevice::writeUserinfo()
{
    const auto reply = exchange(ComFrames::userInfoWrite(oldStationByte(), config->TravelDesc), kReplyPause,
                                kWriteReplyRoom);
    return acknowledged(reply, ComFrames::kUserInfoWritten,
                        localizedFormat(QStringLiteral("向%@写入行程描述"), {nodeText()}));
}

bool ComDevice::syncDeviceClock()
{
    const auto reply = exchange(ComFrames::clockWrite(oldStationByte(), QDateTime::currentDateTime()), kReplyPause,
                                kShortWriteReplyRoom);
    return acknowledged(reply, ComFrames::kClockWritten, localizedFormat(QStringLiteral("设置%@的时钟"), {nodeText()}));
}

bool ComDevice::writeSetting()
{
    clearError();
    // A reply still waiting from an earlier exchange would be taken for the first one here.
    if (LoggerTransport *port = transport())
        port->drain();
    if (!writeUserinfo() && !writeUserinfo())
        return false;
    m_sleeper->sleep(kReplyPause);
    if (!syncDeviceClock() && !syncDeviceClock())
        return false;
    m_sleeper->sleep(kReplyPause);
    const auto reply =
        exchange(ComFrames::settingsWrite(*config, isSupportAdditional()), kReplyPause, kWriteReplyRoom);
    if (!acknowledged(reply, ComFrames::kSettingsWritten, localizedFormat(QStringLiteral("向%@写入参数"), {nodeText()})))
        return false;
    m_sleeper->sleep(kReplyPause);
    return true;
}

bool ComDevice::stopLogging()
{
    clearError();
    const quint8 station = quint8(config->station.value_or(0) & 0xFF);
    const auto reply = exchange(ComFrames::stopWrite(station), kReplyPause, kShortWriteReplyRoom);
    return acknowledged(reply, ComFrames::kStopped, localizedFormat(QStringLiteral("停止%@的记录"), {nodeText()}));
}
