#include "pages/devicepage/SignOffer.h"

#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignOffer, "corvane.devicepage.sign")

namespace SignOffer {

namespace {

bool loggerHasStopped(const Device &device)
{
    const qint64 status = device.config ? device.config->DeviceStatus.value_or(-1) : -1;
    if (dynamic_cast<const UsbDevice *>(&device))
        return status == 9;
    if (dynamic_cast<const ComDevice *>(&device))
        return status == 2;
    return true;
}

bool barredInStore(const QString &logid)
{
    const StoreFetch<qint64> barred = LocalStore::shared().count<DeviceLog>(
        StoreQuery::byAttribute(QStringLiteral("logid"), logid).where(QStringLiteral("signDisabled"), true));
    if (!barred) {
        // Signing that cannot be checked is not offered.
        qCWarning(lcSignOffer) << "the signing bar of data set" << logid << "could not be read";
        return true;
    }
    return barred.value > 0;
}

} // namespace

bool isSupportSign(const QList<DevicePtr> &deviceList, bool showHistory)
{
    if (!QVUserManager::shareInstance()->fdaEnable())
        return false;
    const DevicePtr first = deviceList.isEmpty() ? nullptr : deviceList.constFirst();
    if (!first || first->failLoginSignCount >= 3 || first->fromDataFile)
        return false;
    if (first->RecordList.isEmpty())
        return false;
    if (!loggerHasStopped(*first))
        return false;
    if (barredInStore(first->logid.value_or(QString())))
        return false;
    // A copy of a data set (the display copy after a threshold edit) carries an empty list,
    // which is no signature list of its own.
    if (first->deviceLabel && !first->deviceLabel->isEmpty())
        return false;
    return deviceList.size() <= 1 && showHistory;
}

} // namespace SignOffer
