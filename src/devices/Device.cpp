/*
 * Answers questions about a logger model from its catalogue descriptor, and moves bytes through
 * the transport the device owns. Without a descriptor, each query falls back on a fixed default or
 * a member. Reads and writes return a byte count or -1 and leave the reason in
 * m_lastTransportStatus, which readUnlessCancelled relies on to tell a time-out from other
 * failures. The name, sensor and limit methods dereference config untested, so it must stay set.
 */
#include "devices/Device.h"

#include "devices/DeviceConfig.h"
#include "devices/records/DeviceDataRecord.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/ModelDescriptor.h"
#include "devices/transport/Sleeper.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDebug>

// Both parts exist from the start, so the methods below can use config on a fresh device.
Device::Device()
    : config(std::make_shared<DeviceConfig>())
    , statistics(std::make_shared<DeviceStatistics>())
{
}

Device::~Device() = default;

QString Device::className() const
{
    return QStringLiteral("Device");
}

// Nothing is carried over from this object: the new device has its own default config and
// statistics.
std::shared_ptr<Device> Device::makeEmpty() const
{
    return std::make_shared<Device>();
}

// ---- capability queries ---------------------------------------------------------------

bool Device::catalogueAnswer(quint32 flag, bool base) const
{
    // `base` counts only when there is no descriptor. A descriptor whose bit is clear means false,
    // even where `base` is true: isAutoDisconnect is true for an unknown model, but false for a
    // known one without the flag.
    const ModelDescriptor *d = descriptor();
    return d ? (d->answers & flag) != 0 : base;
}

// No descriptor means no quirk. The queries below that negate this are therefore true for an
// unknown model, and the plain ones false.
bool Device::hasQuirk(quint32 flag) const
{
    const ModelDescriptor *d = descriptor();
    return d && (d->quirks & flag) != 0;
}

// The member is a fallback only; once a descriptor is found, its value wins.
bool Device::hasHumidity() const
{
    const ModelDescriptor *d = descriptor();
    return d ? d->hasHumidity : m_hasHumidity;
}

bool Device::isSupportPassowrd() const { return catalogueAnswer(ModelAnswer::SupportPassword, false); }
bool Device::isDisposable() const { return catalogueAnswer(ModelAnswer::Disposable, false); }
bool Device::isAutoDisconnect() const { return catalogueAnswer(ModelAnswer::AutoDisconnect, true); }
bool Device::isSupportShadowData() const { return catalogueAnswer(ModelAnswer::SupportShadowData, false); }
bool Device::isSupportFirmwareUpgrade() const { return catalogueAnswer(ModelAnswer::SupportFirmwareUpgrade, false); }
bool Device::isSupportLoopWhenFull() const { return catalogueAnswer(ModelAnswer::SupportLoopWhenFull, true); }
bool Device::isSupportMultiBoot() const { return catalogueAnswer(ModelAnswer::SupportMultiBoot, true); }
bool Device::isSupportRecordMode() const { return catalogueAnswer(ModelAnswer::SupportRecordMode, true); }
bool Device::isSupportShowTime() const { return catalogueAnswer(ModelAnswer::SupportShowTime, false); }
bool Device::isRemoveShowTime() const { return catalogueAnswer(ModelAnswer::RemoveShowTime, false); }
bool Device::isRemoveRecordMode() const { return catalogueAnswer(ModelAnswer::RemoveRecordMode, false); }
bool Device::isSupportOnlyChinesepdf() const { return catalogueAnswer(ModelAnswer::SupportOnlyChinesePdf, false); }
bool Device::isProbeTypeSet() const { return catalogueAnswer(ModelAnswer::ProbeTypeSet, false); }
bool Device::isLedFlashing() const { return catalogueAnswer(ModelAnswer::LedFlashing, false); }

bool Device::QuickReset() const { return !hasQuirk(ModelQuirk::NoQuickReset); }
bool Device::keyToneEnable() const { return !hasQuirk(ModelQuirk::NoKeyTone); }
bool Device::alarmVoiceEnable() const { return !hasQuirk(ModelQuirk::NoAlarmVoice); }
bool Device::isAllowSetCofnig() const { return !hasQuirk(ModelQuirk::SettingsReadOnly); }
bool Device::isSupportAdditional() const { return hasQuirk(ModelQuirk::AdditionalSettings); }
bool Device::isSuportDoubleTemp() const { return hasQuirk(ModelQuirk::SecondTemperatureCapable); }
bool Device::enableFormat() const { return hasQuirk(ModelQuirk::EnableFormat); }

int Device::probeType() const
{
    const ModelDescriptor *d = descriptor();
    return d ? d->probeType : 0;
}

int Device::tempMax() const
{
    const ModelDescriptor *d = descriptor();
    return d ? d->tempMax : 95;
}

int Device::tempMin() const
{
    const ModelDescriptor *d = descriptor();
    return d ? d->tempMin : -45;
}

int Device::deviceCapaticy() const
{
    // Most models hold 16000 records; the segmented read and the memory-cycle computation
    // need a positive capacity for every logger.
    constexpr int defaultCapacity = 16000;
    // The default also covers a descriptor that lists no capacity.
    const ModelDescriptor *d = descriptor();
    return d && d->capacity ? *d->capacity : defaultCapacity;
}

// A model without a descriptor reports the stored name, which may be absent; with a descriptor
// there is always a name.
std::optional<QString> Device::deviceName() const
{
    const ModelDescriptor *d = descriptor();
    if (!d)
        return m_deviceName;
    const QString fixed = QString::fromUtf8(d->deviceName);
    if (d->nameRule == ModelNameRule::Fixed)
        return fixed;
    // Customised products (property code above 1) carry the customer's model text.
    const qint64 properties = config->deviceProperties.value_or(0);
    const std::optional<QString> &custom = config->customizedProductModel;
    if (properties > 1 && custom) {
        // A customisable model takes the customer's text as it is. Otherwise the text must contain
        // the catalogue name: for "X1", "X1-Pro" is taken, while "Pro" falls through to "X1".
        if (d->nameRule == ModelNameRule::Customisable || custom->contains(fixed))
            return *custom;
    }
    return fixed;
}

// An absent sensor type counts as a single temperature channel.
bool Device::isDoubleTemp() const
{
    const std::optional<qint64> sensor = config->sensorType;
    return sensor && (*sensor == 21 || *sensor == 23 || *sensor == 25);
}

bool Device::versionSensor() const
{
    return config->comProtolVer == 1;
}

bool Device::versionSensor33() const
{
    return config->comProtolVer == 2;
}

// Only the "sensor" list of a model with restricted options is narrowed; other lists come back
// whole. The kept entries stay in the order of `options`, and a code that `options` lacks is not
// added.
QList<DeviceDictEntry> Device::filterDict(const QString &key, const QList<DeviceDictEntry> &options) const
{
    const ModelDescriptor *d = descriptor();
    if (!d || d->sensorOptions == SensorOptions::All || key != QLatin1StringView("sensor"))
        return options;

    QList<qint32> codes;
    switch (d->sensorOptions) {
    case SensorOptions::Codes19_21_49:
        codes = {19, 21, 49};
        break;
    case SensorOptions::Codes19_49:
        codes = {19, 49};
        break;
    case SensorOptions::ByProtocolGeneration:
        // The protocol version widens the choice: version 1 adds code 23, version 2 adds 23 and
        // 25, and others keep the three basic codes.
        if (versionSensor())
            codes = {19, 21, 49, 23};
        else if (versionSensor33())
            codes = {19, 21, 49, 23, 25};
        else
            codes = {19, 21, 49};
        break;
    case SensorOptions::All:
        break;
    }
    QList<DeviceDictEntry> kept;
    for (const DeviceDictEntry &option : options) {
        if (codes.contains(option.value))
            kept.append(option);
    }
    return kept;
}

// Generations 1 to 3 use 400; 0 and everything above 3 use 300.
int Device::protocolLimitSentinel() const
{
    const quint32 generation = config->protolVer;
    return generation >= 1 && generation <= 3 ? 400 : 300;
}

// The quirk overrides the generation: a generation 5 logger gives 300 without it and 400 with it.
// alarmNoMin mirrors whichever value results.
int Device::alarmNoMax() const
{
    return hasQuirk(ModelQuirk::UnusedLimitAt400) ? 400 : protocolLimitSentinel();
}

int Device::alarmNoMin() const
{
    return -alarmNoMax();
}

// ---- transport ------------------------------------------------------------------------

void Device::setTransport(std::unique_ptr<LoggerTransport> transport)
{
    // The old transport is closed before it is replaced. Passing null detaches the device, after
    // which reads and writes return -1 with a closed status.
    if (m_transport)
        m_transport->close();
    m_transport = std::move(transport);
}

// The transport stays attached after closing; false means only that there was none to close.
bool Device::close()
{
    if (!m_transport)
        return false;
    m_transport->close();
    return true;
}

// Keeps the message in m_lastError as well as logging it, so it can still be read after the
// failing step has returned.
void Device::fail(const QString &step, const QString &reason)
{
    m_lastError = localizedFormat(QStringLiteral("%@失败：%@"), {step, reason});
    qWarning().noquote() << m_lastError;
}

int Device::read(unsigned char *buffer, int length)
{
    return readWithin(buffer, length, m_readTimeout);
}

// A missing transport and an unusable buffer are refused before any transfer, each with its own
// status. A length of 0 is an error here, whereas write accepts it.
int Device::readWithin(unsigned char *buffer, int length, std::chrono::milliseconds timeout)
{
    if (!m_transport) {
        m_lastTransportStatus = TransportStatus::closed(localizedString(QStringLiteral("没有打开的记录仪")));
        return -1;
    }
    if (!buffer || length <= 0) {
        m_lastTransportStatus = TransportStatus::ioError(localizedString(QStringLiteral("没有可读入的空间")), 0);
        return -1;
    }
    qsizetype received = 0;
    m_lastTransportStatus = m_transport->read(std::span<std::uint8_t>(buffer, size_t(length)), received, timeout);
    return m_lastTransportStatus ? int(received) : -1;
}

int Device::readUnlessCancelled(unsigned char *buffer, int length, const std::atomic<bool> &cancel)
{
    // The slices are added up rather than timed: a simulated logger answers a wait at once,
    // and a real one only after the whole slice.
    std::chrono::milliseconds left = m_readTimeout;
    for (;;) {
        // Tested before every slice, so a flag that is already set returns without reading, and
        // one set during a wait is noticed when that slice ends. Cancelling is reported with a
        // time-out status, so callers must look at the flag to tell the two apart.
        if (cancel) {
            m_lastTransportStatus = TransportStatus::timeout(
                localizedFormat(QStringLiteral("等待%@的应答时已取消"), {nodeText()}));
            return -1;
        }
        // The last slice shrinks to what is left: a 250 ms time-out with a 100 ms poll gives waits
        // of 100, 100 and 50 ms.
        const std::chrono::milliseconds slice = std::min<std::chrono::milliseconds>(left, Sleeper::kCancelPoll);
        const int got = readWithin(buffer, length, slice);
        // Only a time-out leads to another slice; data or any other failure goes straight back to
        // the caller with its status intact.
        if (got >= 0 || m_lastTransportStatus.code() != TransportStatus::Code::Timeout)
            return got;
        left -= slice;
        if (left.count() <= 0) {
            // The last slice's status would name a wait of a few milliseconds.
            m_lastTransportStatus = TransportStatus::timeout(
                localizedFormat(QStringLiteral("%1$@在%2$@毫秒内没有应答"), {nodeText(), qint64(m_readTimeout.count())}));
            return -1;
        }
    }
}

// Returns the number of bytes the transport reports as written, or -1 with the reason in
// m_lastTransportStatus.
int Device::write(const unsigned char *bytes, int length)
{
    if (!m_transport) {
        m_lastTransportStatus = TransportStatus::closed(localizedString(QStringLiteral("没有打开的记录仪")));
        return -1;
    }
    if (!bytes || length < 0) {
        m_lastTransportStatus = TransportStatus::ioError(localizedString(QStringLiteral("没有要写入的数据")), 0);
        return -1;
    }
    qsizetype written = 0;
    m_lastTransportStatus = m_transport->write(QByteArrayView(bytes, length), &written);
    return m_lastTransportStatus ? int(written) : -1;
}

// Counts the records that are not pause markers. A marker has its pause flag at 1 and no
// numberOfPauseBit; a flagged record that does have one still counts. Ten entries with two markers
// give 8.
qint64 Device::getActualRecords() const
{
    qint64 count = 0;
    for (const DeviceDataRecord &record : RecordList) {
        const bool pauseMarker = !record.numberOfPauseBit && record.PauseFlagBit.value_or(0) == 1;
        if (!pauseMarker)
            ++count;
    }
    return count;
}
