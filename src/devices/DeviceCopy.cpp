#include "devices/Device.h"

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"

namespace {

DeviceDataRecordList deepCopyArray(const DeviceDataRecordList &source)
{
    DeviceDataRecordList copy;
    copy.reserve(source.size());
    for (const DeviceDataRecord &record : source)
        copy.append(record.copy());
    return copy;
}

} // namespace

std::shared_ptr<Device> Device::copy() const
{
    std::shared_ptr<Device> target = makeEmpty();
    Device &t = *target;

    t.failLoginSignCount = failLoginSignCount;
    t.m_hasHumidity = hasHumidity();
    t.m_deviceName = deviceName();

    t.config = std::make_shared<DeviceConfig>(config->copy());
    // The parameter-set copy leaves out the logger's live state; these two describe the
    // recording itself (the record layout of 0xD008/0xD009 loggers, the serial sensor
    // options), so a copy keeps them.
    t.config->mode = config->mode;
    t.config->comProtolVer = config->comProtolVer;
    t.statistics = std::make_shared<DeviceStatistics>(statistics->copy());
    if (statistics->config)
        t.statistics->config = t.config;

    t.RecordList = deepCopyArray(RecordList);
    t.TagRecordList = deepCopyArray(TagRecordList);

    t.pid = pid;
    t.vid = vid;
    t.isDevice = isDevice;
    t.identifier = identifier;
    t.location = location;
    t.isConnecting = isConnecting;
    t.version = version;
    t.isReadShadowData = isReadShadowData.load();
    t.canReadShadowData = canReadShadowData.load();
    t.logid = logid;
    t.loginid = loginid;
    // Audit entries and signatures are shared with the source, as records of what happened.
    t.userLog = userLog.value_or(QList<std::shared_ptr<UserLogModel>>());
    t.deviceLabel = deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>());
    t.logName = logName;
    t.fromDataFile = fromDataFile;
    t.claimedLogid = claimedLogid;
    t.fileOnAnotherClock = fileOnAnotherClock;
    t.signatureBinding = signatureBinding;
    t.cancelReadData = cancelReadData.load();
    t.readExtent = readExtent;
    t.m_readError = m_readError;
    // The delegate stays with the source: a copy is not being read.
    return target;
}
