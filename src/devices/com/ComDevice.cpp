#include "devices/com/ComDevice.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelDescriptor.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SerialUnusedFields.h"
#include "devices/com/ComFrames.h"
#include "devices/com/SerialModelTypes.h"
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

// ---- identification -----------------------------------------------------------------------

bool ComDevice::handShark()
{
    const auto reply = exchange(ComFrames::comRequest(ComFrames::HandshakeRequest), kReplyPause);
    return reply && !reply->isEmpty();
}

int ComDevice::getDeviceType()
{
    // The type is the low byte of the big-endian word at bytes 2 and 3: the settings reply
    // serves, whichever form the logger sends it in.
    clearError();
    const auto reply = exchange(ComFrames::comRequest(ComFrames::SettingsRequest),
                                ComFrames::ReplyShape::of(ComFrames::ReplyKind::Type), kReplyPause);
    if (!reply || reply->isEmpty()) {
        fail(localizedFormat(QStringLiteral("查询%@的型号"), {nodeText()}), replyProblem(reply));
        return -1;
    }
    return quint8(reply->at(3));
}

// ---- reading --------------------------------------------------------------------------

bool ComDevice::readSetting()
{
    clearError();
    m_settingsNotice.clear();
    m_slowestAnswer = {};
    m_answerPace.reset();
    m_paceSlack = {};
    const QString step = localizedFormat(QStringLiteral("读取%@的参数"), {nodeText()});
    const auto reply = confirmedRead(ComFrames::comRequest(ComFrames::SettingsRequest),
                                     ComFrames::ReplyShape::of(ComFrames::ReplyKind::Settings, hasHumidity()));
    std::optional<QString> problem;
    if (!reply || reply->isEmpty())
        problem = replyProblem(reply);
    else if (const SerialModelType *type = SerialModelTypes::forClass(className());
             type && quint8(reply->at(3)) != type->typeByte)
        // Another model's settings, or no settings reply at all: a record group of a length
        // the settings reply may have too.
        problem = localizedFormat(QStringLiteral("参数应答（%1$@字节）报告的型号为0x%2$@，而不是本记录仪的0x%3$@"),
                                  {reply->size(), QStringLiteral("%1").arg(quint8(reply->at(3)), 2, 16, QLatin1Char('0')),
                                   QStringLiteral("%1").arg(type->typeByte, 2, 16, QLatin1Char('0'))});
    else
        problem = ComFrames::settingsIntervalProblem(*reply);
    if (problem) {
        fail(step, *problem);
        qWarning().noquote() << lastError();
        return false;
    }
    // Bytes the logger did not send read as 0xFF, as the loggers' own software expects.
    QByteArray area(ComFrames::kSettingsArea, char(0xFF));
    area.replace(0, reply->size(), *reply);
    config->fromComBuf(area, hasHumidity());
    m_settingsReply = *reply;
    if (LoggerTransport *port = transport()) {
        port->serialNotes().additionalSettings.reset();
        port->serialNotes().settingsInDoubt = false;
    }
    if (isSupportAdditional() && !readAddition()) {
        // The settings stand; the fields of the additional settings are not the logger's.
        m_settingsNotice = lastError();
        qWarning().noquote() << m_settingsNotice;
    }
    setUnuseProperty();
    return true;
}

std::optional<QByteArray> ComDevice::readAdditionInto(DeviceConfig &into)
{
    const auto reply = confirmedRead(ComFrames::comRequest(ComFrames::AdditionalSettingsRequest),
                                     ComFrames::ReplyShape::of(ComFrames::ReplyKind::Additional));
    if (!reply || reply->isEmpty()) {
        fail(localizedFormat(QStringLiteral("读取%@的附加参数"), {nodeText()}), replyProblem(reply));
        return std::nullopt;
    }
    into.fromComAdditionalBuf(*reply);
    return *reply;
}

bool ComDevice::readAddition()
{
    const std::optional<QByteArray> reply = readAdditionInto(*config);
    if (!reply)
        return false;
    // The logger keeps Celsius; its figures are shown in the unit of its samples.
    statistics->fromComBuf(*reply, config->TempUnits == DeviceConfig::SerialFahrenheit, isDoubleTemp());
    // The settings shown hold them now.
    if (LoggerTransport *port = transport())
        port->serialNotes().additionalSettings = *reply;
    return true;
}

void ComDevice::setUnuseProperty()
{
    SerialUnusedFields::mark(*config, alarmNoMax());
}

bool ComDevice::readStatistics()
{
    clearError();
    m_slowestAnswer = {};
    m_answerPace.reset();
    m_paceSlack = {};
    const QString step = localizedFormat(QStringLiteral("读取%@的统计数据"), {nodeText()});
    const auto reply = confirmedRead(ComFrames::comRequest(ComFrames::StatisticsRequest),
                                     ComFrames::ReplyShape::of(ComFrames::ReplyKind::Statistics));
    if (!reply || reply->isEmpty()) {
        fail(step, replyProblem(reply));
        noteStatisticsRead(false);
        return false;
    }
    m_statisticsReply = *reply;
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
    // After a reply was given up as lost, or came late, a reply to an earlier request may
    // still come in place of this group's, whole and summed alike, and replies to earlier
    // requests queued behind one another may agree with each other as well as two to this
    // one. While the line is suspect a group is read from a checkpoint on (replies to
    // requests sent before it are dropped there) and taken once two replies agree.
    bool checked = false;
    bool toCheck = false;
    std::optional<QByteArray> unconfirmed;
    int agreeing = 0;
    int confirmations = 0;
    // The flag is looked at before every try and while a reply is awaited: a silent logger
    // would otherwise hold a cancelled read through all its retries.
    while (!cancelReadData) {
        if (!checked && (toCheck || suspicious())) {
            const Checkpoint passed = checkpoint();
            if (passed == Checkpoint::Cancelled)
                break;
            if (passed == Checkpoint::Failed) {
                why = withTransportReason(localizedString(QStringLiteral("请求无法发送")), lastTransportStatus());
                return std::nullopt;
            }
            if (passed == Checkpoint::NotHeard) {
                // A try of its own: the logger is still sending what it owes, or lost it.
                toCheck = true;
                if (retries < kGroupRetries) {
                    ++retries;
                    retried = true;
                    noteRetry(true, retries, kGroupRetries);
                    continue;
                }
                why = lastTransportStatus().message()
                      + localizedFormat(QStringLiteral("，读取的%@次重试已用完"), {retries});
                return std::nullopt;
            }
            checked = true;
            unconfirmed.reset();
            agreeing = 0;
        }
        const auto reply = exchange(ComFrames::recordGroupRequest(group), shape, kRecordGroupPause);
        if (!reply) {
            why = withTransportReason(localizedString(QStringLiteral("请求无法发送")), lastTransportStatus());
            return std::nullopt;
        }
        if (cancelReadData)
            break;
        // Record groups repeat whenever the samples do (a steady cold room, a probe that
        // reports its no-value): on a line with nothing owed and no fault seen in this read a
        // group equal to another, come at the logger's pace, is the logger's. Only while the
        // line is suspect (or such a group came far from that pace) is a group asked again,
        // and taken when a second reply to this same request agrees: on a line that showed
        // no fault the next reply is that; on any other, replies are counted from a
        // checkpoint on. Replies to the same request agree however often the logger sent them.
        const bool confirm = checked || suspicious() || m_outOfTurn || (m_tookRepeat && (!lineClean() || m_repeatOffPace));
        if (!reply->isEmpty() && confirm) {
            if (!checked && (suspicious() || !lineClean() || m_repeatLate)) {
                // It may answer an earlier request: the group is read from a checkpoint on.
                toCheck = true;
                continue;
            }
            if (unconfirmed == reply) {
                ++agreeing;
            } else {
                unconfirmed = reply;
                agreeing = 1;
            }
            if (agreeing < 2) {
                if (++confirmations <= kGroupRetries + 1)
                    continue;
                why = localizedString(QStringLiteral("记录仪对同一组记录的应答互不相同"));
                return std::nullopt;
            }
        } else if (!reply->isEmpty() && unconfirmed && unconfirmed != reply) {
            // A next reply that differs from one asked again is this request's, come behind
            // the one sent again: the replies to the requests asked meanwhile are still to
            // come, and are owed. The one asked again for was a frame nobody asked for (sent
            // again, or another request's reply with the stream one behind): the groups taken
            // on equal samples before it are in doubt, as behind any other extra frame.
            noteExtraFrame();
            if (LoggerTransport *port = transport()) {
                for (int i = m_repliesTaken; i <= confirmations; ++i)
                    oweReply(*port, ComFrames::recordGroupRequest(group), shape);
            }
        }
        if (!reply->isEmpty()) {
            if (retried)
                noteRetry(false, 0, 0);
            m_tookEqualUnasked = m_tookRepeat && !confirm;
            m_groupConfirmed = confirm;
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

bool ComDevice::lineSettled() const
{
    const LoggerTransport *port = transport();
    return port && port->serialNotes().owed.isEmpty() && port->serialNotes().lost.isEmpty() && !suspicious()
           && !sendsCopies() && !m_replySuspect && !m_lineNoisy;
}

qsizetype ComDevice::wholeGroupLength() const
{
    const int perGroup = getCountPerGroup();
    return ComFrames::GroupLength::of(perGroup, perGroup, recordRules().recordSize()).least;
}

bool ComDevice::lineClean() const
{
    return lineSettled() && faultsSeen() == m_faultsAtReadStart;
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
    m_slowestAnswer = {};
    m_answerPace.reset();
    m_paceSlack = {};
    m_faultsAtReadStart = faultsSeen();
    m_owedEqualTaken = false;
    const std::optional<qint64> promised = promisedRecordCount();
    if (!promised)
        return false;
    const qint64 perGroup = getCountPerGroup();
    // Beyond 256 groups the one-byte group index would wrap and read the first groups again.
    const qint64 addressable = kAddressableGroups * perGroup;
    const qint64 count = qBound<qint64>(0, *promised, addressable);
    // The total is known before anything of the read is asked for: the progress window shows
    // it while the first group (or the additional settings before it) is awaited.
    if (DeviceDelegate *receiver = delegate(); receiver && count > 0)
        receiver->readDataProgress(count, 0);
    // The sample times of a logger that shortens its interval after an alarm follow that
    // switch, one of the additional settings: without it they are not known.
    if (isSupportAdditional() && config->Interval.value_or(0) > 60 && !transport()->serialNotes().additionalSettings
        && !readAdditionInto(*config)) {
        const QString why = lastError();
        clearError();
        fail(localizedFormat(QStringLiteral("读取%@的记录"), {nodeText()}),
             localizedFormat(QStringLiteral("采样时间取决于附加参数中的报警后缩短间隔，而附加参数没有读到：%@"), {why}));
        endReadEarly(ReadExtent::Failed, lastError());
        return false;
    }
    statistics->config = config;
    const qint64 groups = (count + perGroup - 1) / perGroup;
    const SerialRecordRules rules = recordRules();
    std::optional<QDateTime> time = statistics->StartRecordTime;
    int retries = 0;

    // A group equal to another, taken as the logger's on a clean line, may be that other's
    // reply sent again at the logger's pace: then every reply after it is one behind (a
    // stream shifted by one). The first such group since the line was last known clean, and
    // the sample time it began at: should a frame come that nobody asked for, or a later
    // reply come earlier than the logger ever answers (taken up before its request went out)
    // with the reply to its request still coming behind it, the groups from there are read
    // again, each taken once a second reply to its request agrees.
    qint64 firstEqual = -1;
    std::optional<QDateTime> timeAtFirstEqual;
    qint64 faultsAtFirstEqual = 0;
    int shifts = 0;
    // Whether a group was the logger's shows in the replies after it: were it a copy, or a
    // reply to an earlier request, the reply to its request comes in place of the next
    // one's, earlier than the logger answers (or later, where it was late), or as a frame
    // nobody asked for. So with any group taken in doubt: equal to another, off the logger's
    // pace or behind something gone wrong (then even two agreeing replies may both answer
    // earlier requests), or unconfirmed while the line owes replies or is suspect. The first
    // group of those taken since the last reply that came at the logger's pace with nothing
    // gone wrong before it: a read that ends (cancelled, or failing) before a reply vouched
    // for them keeps none of them.
    qint64 unvouched = -1;
    qint64 faultsAtLastGroup = faultsSeen();
    bool lastConfirmed = false;
    bool pinned = false;
    const auto dropUnvouched = [&] {
        if (unvouched >= 0)
            RecordList.resize(std::min(RecordList.size(), qsizetype(unvouched * perGroup)));
    };
    // What the line did wrong since (a frame nobody asked for, a reply dropped), or a reply
    // that came early and the logger's reply to its request still coming behind it (a bridge
    // that hands a short reply on at once may bring one early by itself). Only a reply another
    // group's request could have had tells of a stream one behind: a last group shorter than
    // a whole one is this request's own, however early it looks. A bridge hands such a reply
    // on once it has ended, where a whole group waits for its first piece to fill, and the
    // pace, seen to a slice of the pause, makes those few milliseconds a whole slice.
    const qsizetype wholeGroup = wholeGroupLength();
    const auto shiftShown = [&](const std::optional<QByteArray> &taken) {
        const bool earlyShows = m_answeredEarly && (!taken || taken->size() >= wholeGroup);
        return firstEqual >= 0 && (faultsSeen() > faultsAtFirstEqual || (earlyShows && (repliesBehind() || cancelReadData)));
    };
    for (qint64 group = 0; group < groups && !cancelReadData; ++group) {
        const qsizetype expected = qsizetype(qMin(perGroup, count - RecordList.size()));
        QString why;
        m_tookEqualUnasked = false;
        const auto reply = readRecordGroup(int(group), expected, rules, retries, why);
        if (!reply && shiftShown(reply))
            RecordList.resize(qsizetype(firstEqual * perGroup));
        if (!reply)
            dropUnvouched();
        if (!reply && cancelReadData)
            break;
        if (!reply) {
            fail(localizedFormat(QStringLiteral("读取%2$@的第%1$@组记录"), {group, nodeText()}), why);
            endReadEarly(ReadExtent::Failed,
                         localizedFormat(QStringLiteral("%@；已读取%@"), {lastError(), recordsReadText(count)}));
            return false;
        }
        // A last group longer than the records it must give, taken unconfirmed after an equal
        // group was: a whole group of the logger's one behind fits there too (the reply to
        // the group before it, behind a copy taken for that group's equal samples). Then the
        // logger's reply to this request still comes behind it.
        if (firstEqual >= 0 && !m_groupConfirmed && group + 1 == groups
            && reply->size() > ComFrames::GroupLength::of(expected, perGroup, rules.recordSize()).least)
            repliesBehind();
        // An owed group counted off as equal to another (steady samples) may have been a copy,
        // the owed one then taken for this group: should the line show it later, the groups
        // from this one are read again.
        const bool owedEqualTaken = std::exchange(m_owedEqualTaken, false);
        if (owedEqualTaken && firstEqual < 0) {
            firstEqual = group;
            timeAtFirstEqual = time;
            faultsAtFirstEqual = faultsSeen();
        }
        const bool shifted = shiftShown(reply);
        if (shifted && cancelReadData) {
            // Cancelled before the groups from there could be read again: they stay unread.
            RecordList.resize(qsizetype(firstEqual * perGroup));
            break;
        }
        if (shifted && shifts < kGroupRetries) {
            suspectFromNow();
            noteExtraFrame();
            RecordList.resize(qsizetype(firstEqual * perGroup));
            time = timeAtFirstEqual;
            group = firstEqual - 1;
            firstEqual = -1;
            unvouched = -1;
            pinned = false;
            faultsAtLastGroup = faultsSeen();
            ++shifts;
            continue;
        }
        if (shifted) {
            // Read again as often as a group may be tried and still shifted: nothing from the
            // group it was first taken unconfirmed is the logger's for sure.
            RecordList.resize(qsizetype(firstEqual * perGroup));
            fail(localizedFormat(QStringLiteral("读取%2$@的第%1$@组记录"), {group, nodeText()}),
                 localizedFormat(QStringLiteral("从第%1$@组起重读%2$@次后，记录仪的应答仍然错位"), {firstEqual, shifts}));
            endReadEarly(ReadExtent::Failed,
                         localizedFormat(QStringLiteral("%@；已读取%@"), {lastError(), recordsReadText(count)}));
            return false;
        }
        if (m_tookEqualUnasked && firstEqual < 0) {
            firstEqual = group;
            timeAtFirstEqual = time;
            faultsAtFirstEqual = faultsSeen();
        }
        const bool paced = !m_answeredEarly && !m_answeredLate && faultsSeen() == faultsAtLastGroup;
        if (paced && !pinned)
            unvouched = -1;
        // Off the pace, or behind something gone wrong, this reply may be the one the group
        // before it asked for: a group taken unconfirmed before it is not vouched for either.
        if (!paced && unvouched < 0 && group > 0 && !lastConfirmed)
            unvouched = group - 1;
        const bool inDoubt = !paced || m_tookEqualUnasked || owedEqualTaken || (!m_groupConfirmed && !lineSettled());
        if (inDoubt && unvouched < 0)
            unvouched = group;
        // An owed reply counted off as another group's equal sent again: were that a copy, the
        // logger sent one frame more than was asked, so the next reply comes at its pace
        // however far behind it is. Nothing after it in this read vouches for it.
        pinned = pinned || (owedEqualTaken && unvouched >= 0);
        lastConfirmed = m_groupConfirmed;
        faultsAtLastGroup = faultsSeen();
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
        dropUnvouched();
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
    if (m_frameSent)
        noteChangingRequestSent();
    return acknowledged(reply, localizedFormat(QStringLiteral("向%@写入行程描述"), {nodeText()}));
}

bool ComDevice::syncDeviceClock()
{
    // The computer's time as the sleeper's clock tells it: the system's, or a test's own.
    const auto reply = exchange(ComFrames::clockWrite(oldStationByte(), sleeper().localNow()), kReplyPause);
    if (m_frameSent)
        noteChangingRequestSent();
    return acknowledged(reply, localizedFormat(QStringLiteral("设置%@的时钟"), {nodeText()}));
}

bool ComDevice::writeSetting()
{
    clearError();
    m_settingsNotice.clear();
    m_slowestAnswer = {};
    m_answerPace.reset();
    m_paceSlack = {};
    LoggerTransport *port = transport();
    std::optional<QByteArray> additional;
    // The logger may hold other settings after this, whatever becomes of the write, and
    // may begin another recording.
    m_settingsReply.clear();
    m_statisticsReply.clear();
    if (port && port->serialNotes().settingsInDoubt) {
        // The settings shown may not be the logger's: written back, they would undo what it
        // took, fields the user never touched among them.
        fail(localizedFormat(QStringLiteral("向%@写入参数"), {nodeText()}),
             localizedString(QStringLiteral("上一次写入参数后没有收到记录仪的确认，不知道它是否接受了那些参数，"
                                            "因此没有写入任何内容；请重新读取记录仪后再写入")));
        return false;
    }
    if (isSupportAdditional() && port && !port->serialNotes().additionalSettings) {
        // The additional settings did not come with the settings, so the window could not
        // show them: the frame must not carry guesses for them. They are read now, before
        // anything is written, and go back as the logger holds them.
        const QString step = localizedFormat(QStringLiteral("向%@写入参数"), {nodeText()});
        DeviceConfig logger = config->copy();
        additional = readAdditionInto(logger);
        if (!additional) {
            const QString why = lastError();
            clearError();
            fail(step, localizedFormat(QStringLiteral("记录仪的附加参数（探头类型、存储方式、报警间隔、时间显示、每日极值）没有读到，"
                                                      "因此没有写入任何内容：%@"),
                                       {why}));
            return false;
        }
        config->StorageMode = logger.StorageMode;
        config->sensorType = logger.sensorType;
        config->IntervalShortened = logger.IntervalShortened;
        config->TimeShow = logger.TimeShow;
        config->WarningInterval = logger.WarningInterval;
        config->dailyExtremum = logger.dailyExtremum;
        m_settingsNotice = localizedFormat(QStringLiteral("%@的附加参数（探头类型、存储方式、报警间隔、时间显示、每日极值）在读取参数时没有读到，"
                                                          "已保留记录仪中的值"),
                                           {nodeText()});
        qWarning().noquote() << m_settingsNotice;
    }
    // Each is tried once more, unless the user cancelled.
    if (!writeUserinfo() && (cancelReadData || !writeUserinfo()))
        return false;
    // The pauses end with a cancel too; the next exchange then sends nothing and says so.
    m_sleeper->sleepUnlessCancelled(kReplyPause, cancelReadData);
    if (!syncDeviceClock() && (cancelReadData || !syncDeviceClock()))
        return false;
    m_sleeper->sleepUnlessCancelled(kReplyPause, cancelReadData);
    const QByteArray settingsFrame = ComFrames::settingsWrite(*config, isSupportAdditional());
    const auto reply = exchange(settingsFrame, kReplyPause);
    if (m_frameSent)
        noteChangingRequestSent();
    // An acknowledgement that did not come in time may come late: the logger may have taken
    // the write all the same, and the settings must not be said to have failed then.
    const bool lateTaken = reply && reply->isEmpty() && m_frameSent && m_outcome == ReplyOutcome::Silent
                           && lateAcknowledgement(settingsFrame, ComFrames::ReplyShape::of(ComFrames::ReplyKind::SettingsAck));
    const bool taken = lateTaken || acknowledged(reply, localizedFormat(QStringLiteral("向%@写入参数"), {nodeText()}));
    if (lateTaken)
        clearError();
    // A frame that went out unacknowledged may have been taken or not.
    if (port && m_frameSent)
        port->serialNotes().settingsInDoubt = !taken;
    if (!taken)
        return false;
    // The settings written become the ones shown, with the additional settings read for them.
    if (port && additional)
        port->serialNotes().additionalSettings = additional;
    m_sleeper->sleep(kReplyPause);
    return true;
}

bool ComDevice::stopLogging()
{
    clearError();
    const quint8 station = quint8(config->station.value_or(0) & 0xFF);
    // A stopped logger's settings tell so.
    m_settingsReply.clear();
    const auto reply = exchange(ComFrames::stopWrite(station), kReplyPause);
    if (m_frameSent)
        noteChangingRequestSent();
    return acknowledged(reply, localizedFormat(QStringLiteral("停止%@的记录"), {nodeText()}));
}
