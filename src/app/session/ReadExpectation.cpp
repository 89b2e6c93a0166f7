/*
 * Works out record counts from the settings and statistics the logger object already holds.
 * prepareShadowFlags() sets the flag that expectedRecords() consults, so for a USB logger it goes
 * first. The small helpers turn missing settings, statistics or numbers into 0, which spares the
 * sums any null checks.
 */
#include "app/session/ReadExpectation.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "devices/com/ComDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"

namespace {

// A stored 4294967295 comes out as -1, so a count can be negative; an absent one is 0.
qint64 value(const std::optional<qint64> &number)
{
    // Stored counts are 32-bit numbers; the sum is kept wider.
    return qint64(qint32(number.value_or(0)));
}

qint64 status(const Device &device)
{
    return device.config ? value(device.config->DeviceStatus) : 0;
}

qint64 afterStop(const Device &device)
{
    return device.config ? value(device.config->numberAfterStop) : 0;
}

qint64 preShadow(const Device &device)
{
    return device.statistics ? value(device.statistics->PreShadowData) : 0;
}

qint64 recordCount(const Device &device)
{
    return device.statistics ? value(device.statistics->RecordCount) : 0;
}

// The Pro model keeps its shadow records by state: before the start while it waits or
// records (1 to 6), after the stop once stopped (9).
qint64 proShadow(const Device &device)
{
    const qint64 state = status(device);
    // State 3 with 30 records before the start gives 30, state 9 with 20 after the stop gives 20,
    // and state 7 gives 0.
    qint64 extra = 0;
    if (state >= 1 && state <= 6)
        extra += preShadow(device);
    if (state == 9)
        extra += afterStop(device);
    return extra;
}

} // namespace

namespace ReadExpectation {

void prepareShadowFlags(Device &device, bool shadow)
{
    if (!dynamic_cast<UsbDevice *>(&device))
        return;
    // Without settings the state reads as 0, so shadow records count as readable.
    const qint64 state = status(device);
    device.canReadShadowData = !(state == 7 || state == 8);
    device.isReadShadowData = shadow;
}

qint64 expectedRecords(const Device &device)
{
    qint64 total = recordCount(device);
    if (dynamic_cast<const ComDevice *>(&device) || !device.isReadShadowData)
        return total;
    if (MyTool::isHDQ6GPro(device))
        return total + proShadow(device);
    total += afterStop(device);
    // A count of 100 with 20 after the stop gives 120 and ignores the records before the start; 0
    // and 0 with 50 before the start gives 50.
    if (total <= 0)
        total += preShadow(device);
    return total;
}

qint64 storedRecordCount(const Device &read, const Device *current)
{
    qint64 total = recordCount(read);
    if (!dynamic_cast<const ComDevice *>(&read) && current && current->isReadShadowData)
        total += afterStop(*current);
    if (MyTool::isHDQ6GPro(read))
        total += proShadow(read);
    return total;
}

} // namespace ReadExpectation
