#include "reports/files/AcvnFile.h"

#include "devices/Device.h"
#include "foundation/ErrorReport.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "reports/files/AtomicFile.h"
#include "reports/files/ClaimedDataSet.h"
#include "reports/files/DataSetEntries.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Lends the export's records, signatures and audit entries to the object and takes them
// back however the export ends.
class LentParts
{
public:
    explicit LentParts(Device &device)
        : m_device(device)
        , m_records(device.RecordList)
        , m_userLog(device.userLog)
        , m_deviceLabel(device.deviceLabel)
    {
    }
    ~LentParts()
    {
        m_device.RecordList = std::move(m_records);
        m_device.userLog = std::move(m_userLog);
        m_device.deviceLabel = std::move(m_deviceLabel);
    }
    LentParts(const LentParts &) = delete;
    LentParts &operator=(const LentParts &) = delete;

private:
    Device &m_device;
    DeviceDataRecordList m_records;
    std::optional<QList<std::shared_ptr<UserLogModel>>> m_userLog;
    std::optional<QList<std::shared_ptr<DeviceLabelModel>>> m_deviceLabel;
};

// The data set an archive's signatures name: the archive keeps no id of its own, but each
// signature carries the one of the data set it signs. None when they name none, or more
// than one (a hand-made file): then no id can be told.
std::optional<QString> dataSetNamedBy(const Device &device)
{
    if (!device.deviceLabel)
        return std::nullopt;
    std::optional<QString> named;
    for (const std::shared_ptr<DeviceLabelModel> &label : *device.deviceLabel) {
        if (!label || label->logid.isEmpty())
            continue;
        if (named && *named != label->logid)
            return std::nullopt;
        named = label->logid;
    }
    return named;
}

} // namespace

namespace AcvnFile {

bool hasAcvnExtension(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1StringView("acvn"), Qt::CaseInsensitive) == 0;
}

bool exportAcvn(const QString &path, Device &device, const DeviceDataRecordList &records, QString *error)
{
    const StoreFetch<QList<UserLog>> entries = DataSetEntries::runAuditEntries();
    // The signatures every export of the reading lists alike.
    const StoreFetch<QList<DeviceLabel>> signatures =
        entries ? DataSetEntries::signaturesExported(device, &records) : StoreFetch<QList<DeviceLabel>>::failed(entries);
    if (!signatures)
        return reportFailure(error, localizedString(QStringLiteral("读取签名和审计记录失败")) + QStringLiteral(": ") + signatures.error);

    QByteArray archive;
    {
        const LentParts lent(device);
        device.RecordList = records;
        if (!entries.value.isEmpty()) {
            QList<std::shared_ptr<UserLogModel>> models;
            for (const UserLog &entry : entries.value)
                models.append(std::make_shared<UserLogModel>(UserLogModel::fromUserLog(entry)));
            device.userLog = std::move(models);
        }
        // Newest first, as the archive lists them; a carried list that holds none of the
        // reading's own is written empty rather than as it came.
        if (!signatures.value.isEmpty() || device.deviceLabel) {
            QList<std::shared_ptr<DeviceLabelModel>> models;
            for (auto it = signatures.value.crbegin(); it != signatures.value.crend(); ++it)
                models.append(std::make_shared<DeviceLabelModel>(DeviceLabelModel::fromDeviceLabel(*it)));
            device.deviceLabel = std::move(models);
        }
        archive = Device::archivedData(device);
    }
    if (archive.isEmpty())
        return reportFailure(error, localizedString(QStringLiteral("数据序列化失败")));
    return AtomicFile::write(path, archive, error);
}

std::shared_ptr<Device> read(const QString &path, QString *error)
{
    if (!hasAcvnExtension(path)) {
        reportFailure(error, localizedString(QStringLiteral("不是ACVN文件")) + QStringLiteral(": ") + path);
        return nullptr;
    }
    QFile file(path);
    const qint64 limit = UnarchiveLimits().maxBytes;
    if (!file.open(QIODevice::ReadOnly)) {
        reportFailure(error,
                      localizedString(QStringLiteral("文件读取失败"))
                          + QStringLiteral(": %1 (%2)").arg(path, fileErrorText(file)));
        return nullptr;
    }
    if (file.size() > limit) {
        reportFailure(
            error,
            localizedString(QStringLiteral("ACVN文件无法读取"))
                + QStringLiteral(": %1 (%2)").arg(path, localizedFormat(QStringLiteral("大于%@字节"), {limit})));
        return nullptr;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reportFailure(error,
                      localizedString(QStringLiteral("文件读取失败"))
                          + QStringLiteral(": %1 (%2)").arg(path, fileErrorText(file)));
        return nullptr;
    }
    QString reason;
    std::shared_ptr<Device> device = Device::unarchive(data, &reason);
    if (!device) {
        reportFailure(error, localizedString(QStringLiteral("ACVN文件无法读取")) + QStringLiteral(": %1 (%2)").arg(path, reason));
        return nullptr;
    }
    // Carried on, the id keeps the reading the same data set in every file written from it,
    // so that importing those stores its signatures once, and shows the ones the store holds.
    if (!device->logid || device->logid->isEmpty())
        device->logid = dataSetNamedBy(*device);
    // An archive that names a reading stored here is that reading only when it holds its
    // data, its times where this program writes them: then the stored reading is shown in its
    // place. Otherwise it takes an id of its own, made from its data and its signatures,
    // and so do its signatures, so the stored reading's signatures are never shown for other
    // data, nor one file's for another's.
    if (device->logid && !device->logid->isEmpty()) {
        const QString claimed = *device->logid;
        const StoreFetch<ClaimedDataSet::Settled> settled = ClaimedDataSet::settle(
            *device, claimed, ReadingFingerprint::Times::AsInstants, DataSetEntries::carriedSignatures(*device));
        if (!settled) {
            reportFailure(error, localizedString(QStringLiteral("读取历史数据失败")) + QStringLiteral(": ") + settled.error);
            return nullptr;
        }
        if (settled.value.storedReading) {
            // The stored reading as the store keeps it, with the audit entries the archive
            // carries (which the store does not hold) and none of its signatures.
            std::optional<QList<std::shared_ptr<UserLogModel>>> entries = std::move(device->userLog);
            device = settled.value.storedReading;
            device->fileOnAnotherClock = settled.value.onAnotherClock;
            if (entries)
                device->userLog = std::move(entries);
            return device;
        }
        device->logid = settled.value.logid;
        device->signatureBinding = settled.value.binding;
        if (device->deviceLabel) {
            for (const std::shared_ptr<DeviceLabelModel> &label : *device->deviceLabel) {
                if (label && label->logid == claimed)
                    label->logid = settled.value.logid;
            }
        }
        if (settled.value.notTheStoredReading)
            device->claimedLogid = claimed;
    }
    return device;
}

} // namespace AcvnFile
