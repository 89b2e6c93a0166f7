#include "devices/com/ComDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelDescriptor.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SerialUnusedFields.h"
#include "devices/com/ComFrames.h"
#include "devices/com/SerialRecords.h"
#include "devices/statistics/DeviceStatistics.h"

#include <QDebug>

#include <limits>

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

quint8 ComDevice::oldStationByte() const
{
    return quint8(config->oldStation.value_or(0) & 0xFF);
}

bool ComDevice::close()
{
    Device::close();
    return true;
}

std::optional<QByteArray> ComDevice::exchange(QByteArrayView frame, std::chrono::milliseconds pause, int room)
{
    // A reply that came too late for an earlier request must not pass for this one's.
    if (LoggerTransport *port = transport())
        port->drain();
    const int length = int(frame.size());
    if (write(reinterpret_cast<const unsigned char *>(frame.data()), length) != length)
        return std::nullopt;
    m_sleeper->sleep(pause);
    QByteArray reply(room, '\0');
    const int got = read(reinterpret_cast<unsigned char *>(reply.data()), room);
    reply.resize(qMax(got, 0));
    return reply;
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
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest), kReplyPause, kSettingsRoom);
    if (!reply || !ComFrames::isReadReply(*reply))
        return false;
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
    if (!reply || !ComFrames::isReadReply(*reply))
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
    const auto reply = exchange(ComFrames::comRequest(ComFrames::StatisticsRequest), kReplyPause, kStatisticsRoom);
    if (!reply || !ComFrames::isReadReply(*reply))
        return false;
    statistics->RecordCount = NumberBytes::fromTwoByteOfInt(*reply, 1, 1.0f);
    statistics->StartRecordTime = DateBytes::initWithComBytes(*reply, 3);
    return true;
}

SerialRecordRules ComDevice::recordRules() const
{
    const ModelDescriptor *model = descriptor();
    return SerialRecordRules::of(*config, hasHumidity(), isDoubleTemp(),
                                 model && model->has(ModelQuirk::MarksProbeFault));
}

std::optional<QByteArray> ComDevice::readRecordGroup(int group, qsizetype expectedRecords,
                                                     const SerialRecordRules &rules, int &retries)
{
    for (;;) {
        const auto reply = exchange(ComFrames::recordGroupRequest(group), kRecordGroupPause, kRecordGroupRoom);
        if (!reply)
            return std::nullopt;
        if (reply->isEmpty()) {
            if (retries < kGroupRetries) {
                ++retries;
                continue;
            }
            qWarning().noquote() << QStringLiteral("size is:%1 (%2)").arg(-1).arg(lastTransportStatus().message());
            return std::nullopt;
        }
        // A reply cut short may still end in a matching sum; decoding it would invent
        // samples from the bytes that are missing.
        if (!ComFrames::groupSumMatches(*reply) || rules.wholeRecordsIn(*reply) < expectedRecords) {
            if (retries <= kGroupRetries) {
                ++retries;
                continue;
            }
            return std::nullopt;
        }
        return reply;
    }
}

bool ComDevice::readData()
{
    // A data set of a serial model from the store or a file has no port: its samples stay.
    if (!transport() || !transport()->isOpen())
        return false;
    RecordList.clear();
    statistics->config = config;
    const qint64 perGroup = getCountPerGroup();
    // Beyond 256 groups the one-byte group index would wrap and read the first groups again.
    const qint64 count = qBound<qint64>(0, statistics->RecordCount.value_or(0), kAddressableGroups * perGroup);
    const qint64 groups = (count + perGroup - 1) / perGroup;
    const SerialRecordRules rules = recordRules();
    std::optional<QDateTime> time = statistics->StartRecordTime;
    int retries = 0;

    for (qint64 group = 0; group < groups && !cancelReadData; ++group) {
        const qsizetype expected = qsizetype(qMin(perGroup, count - RecordList.size()));
        const auto reply = readRecordGroup(int(group), expected, rules, retries);
        if (!reply)
            return false;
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

bool ComDevice::writeUserinfo()
{
    const auto reply = exchange(ComFrames::userInfoWrite(oldStationByte(), config->TravelDesc), kReplyPause,
                                kWriteReplyRoom);
    return reply && ComFrames::hasStatus(*reply, ComFrames::kUserInfoWritten);
}

bool ComDevice::syncDeviceClock()
{
    const auto reply = exchange(ComFrames::clockWrite(oldStationByte(), QDateTime::currentDateTime()), kReplyPause,
                                kShortWriteReplyRoom);
    return reply && ComFrames::hasStatus(*reply, ComFrames::kClockWritten);
}

bool ComDevice::writeSetting()
{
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
    if (!reply || !ComFrames::hasStatus(*reply, ComFrames::kSettingsWritten))
        return false;
    m_sleeper->sleep(kReplyPause);
    return true;
}

bool ComDevice::stopLogging()
{
    const quint8 station = quint8(config->station.value_or(0) & 0xFF);
    const auto reply = exchange(ComFrames::stopWrite(station), kReplyPause, kShortWriteReplyRoom);
    return reply && ComFrames::hasStatus(*reply, ComFrames::kStopped);
}
