#include "reports/files/QVCommonFileCreator.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateParsing.h"
#include "foundation/dates/LocalOffsets.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/model/DeviceLabelModel.h"
#include "reports/common/ReportValues.h"
#include "reports/files/ClaimedDataSet.h"
#include "reports/files/CsfJson.h"
#include "reports/files/CsfModelCodes.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/RecordTimeOrder.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <future>

Q_DECLARE_LOGGING_CATEGORY(lcCsf)

using namespace CsfJson;

namespace {

// Audit operation codes and categories of the entries the import writes.
QString unrecognisedModel()
{
    return localizedString(QStringLiteral("未识别当前导入设备型号"));
}

QString entriesUnreadable(const QString &why)
{
    return localizedString(QStringLiteral("读取签名和审计记录失败")) + QStringLiteral(": ") + why;
}

QString storedReadingUnreadable(const QString &why)
{
    return localizedString(QStringLiteral("读取历史数据失败")) + QStringLiteral(": ") + why;
}

QString importCancelled()
{
    return localizedString(QStringLiteral("导入已取消,未保存文件中的任何数据"));
}

int modelCode(const QJsonObject &deviceInfo)
{
    const std::optional<double> code = number(deviceInfo.value(QStringLiteral("Model")));
    if (!code || !std::isfinite(*code) || std::fabs(*code) > 2147483647.0)
        return 0;
    return int(*code);
}

// Whether an object of `className` with the file's customisation shows the file's model name.
bool showsModelName(const QString &className, const QJsonObject &deviceInfo)
{
    const std::optional<QString> modelName = text(deviceInfo.value(QStringLiteral("ModelDesc")));
    if (!modelName)
        return false;
    const std::shared_ptr<Device> probe = DeviceClasses::create(className);
    probe->config->deviceProperties = integer(deviceInfo.value(QStringLiteral("ProductProperty")));
    probe->config->customizedProductModel = text(deviceInfo.value(QStringLiteral("CustomModellDesc")));
    return probe->deviceName() == modelName;
}

enum class ClassChoice { Found, Unrecognised, NotInThisProgram };

// The class of a file's model: the one of the code's classes that shows the file's model
// name, else the first one. Code 0 stands for our models the table gives no code; only the
// name can tell those apart.
ClassChoice chooseClass(const QJsonObject &deviceInfo, QString *className)
{
    const int code = modelCode(deviceInfo);
    const QStringList named = code ? CsfModelCodes::classesForCode(code) : CsfModelCodes::classesWithoutCode();
    if (named.isEmpty())
        return ClassChoice::Unrecognised;
    QStringList ours;
    for (const QString &name : named) {
        if (DeviceClasses::create(name))
            ours.append(name);
    }
    if (ours.isEmpty())
        return ClassChoice::NotInThisProgram;
    for (const QString &name : ours) {
        if (showsModelName(name, deviceInfo)) {
            *className = name;
            return ClassChoice::Found;
        }
    }
    if (code == 0)
        return ClassChoice::Unrecognised;
    *className = ours.constFirst();
    return ClassChoice::Found;
}

QString textOrNull(const QJsonValue &value)
{
    return text(value).value_or(QString());
}

// The id or session a member names: none when it is blank or of a kind that is no text.
std::optional<QString> named(const QJsonValue &value)
{
    return isBlank(value) ? std::nullopt : text(value);
}

std::optional<qint16> shortInteger(const QJsonValue &value)
{
    const std::optional<qint64> n = integer(value);
    if (!n || *n < -32768 || *n > 32767)
        return std::nullopt;
    return qint16(*n);
}

// The category the other platform's writer leaves out, from the operation code.
std::optional<qint16> categoryOf(int code)
{
    if (code == 1 || code == 16)
        return 2;
    if (code == AuditOperation::RefusedAction || code == AuditOperation::ForcedLogout)
        return AuditCategory::Administration;
    if (code >= 2 && code <= 15)
        return 0;
    if (code > 16)
        return 1;
    return std::nullopt;
}

UserLog auditEntryFrom(const QJsonObject &entry, const QString &session, bool fromWindows)
{
    UserLog log;
    log.username = textOrNull(entry.value(QStringLiteral("Username")));
    log.detail = textOrNull(entry.value(QStringLiteral("Details")));
    // The wall-clock text of the writing machine with that machine's offset ("UTC +08:00"
    // becomes +0800); without an offset it counts as UTC.
    const QJsonValue zoneValue = entry.value(QStringLiteral("TimeZone"));
    QString zone = isBlank(zoneValue) ? QStringLiteral("UTC +00:00") : textOrNull(zoneValue);
    zone.remove(QStringLiteral("UTC ")).remove(QLatin1Char(':'));
    if (const std::optional<QString> created = text(entry.value(QStringLiteral("CreatedAt"))))
        log.createTime = formatCSFDate(*created + zone);
    if (fromWindows) {
        const int code = Constants::action2logOpt(textOrNull(entry.value(QStringLiteral("Action"))));
        log.opttype = qint16(code);
        log.type = categoryOf(code);
    } else {
        log.opttype = shortInteger(entry.value(QStringLiteral("opttype")));
        log.type = shortInteger(entry.value(QStringLiteral("type")));
    }
    log.loginid = session;
    return log;
}

// The wall clocks of a record list's objects, in the order the list gives them (the records
// read from it are its objects alone).
QList<std::optional<QDateTime>> wallsOf(const QJsonValue &list)
{
    QList<std::optional<QDateTime>> walls;
    if (!list.isArray())
        return walls;
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject())
            walls.append(wallTime(entry.toObject().value(QStringLiteral("Time"))));
    }
    return walls;
}

// Marks, read apart from the records, are read in a zone's local time on their own: across a
// night the zone's offset changes, a sparse list of marks shows no change and keeps the
// offset of the first. Each mark takes the instant of the record it marks: the next record,
// in order, with its wall clock and its values, one that is marked first.
void marksOnTheirRecords(Device &device, const QJsonValue &recordList, const QJsonValue &markList)
{
    const QList<std::optional<QDateTime>> recordWalls = wallsOf(recordList);
    const QList<std::optional<QDateTime>> markWalls = wallsOf(markList);
    if (recordWalls.size() != device.RecordList.size() || markWalls.size() != device.TagRecordList.size())
        return;
    const auto sameValues = [](const DeviceDataRecord &a, const DeviceDataRecord &b) {
        return a.Temperature == b.Temperature && a.Humidity == b.Humidity;
    };
    qsizetype from = 0;
    for (qsizetype m = 0; m < device.TagRecordList.size(); ++m) {
        DeviceDataRecord &mark = device.TagRecordList[m];
        if (!markWalls.at(m))
            continue;
        std::optional<qsizetype> found;
        for (qsizetype r = from; r < recordWalls.size(); ++r) {
            if (recordWalls.at(r) != markWalls.at(m) || !sameValues(device.RecordList.at(r), mark))
                continue;
            if (!found)
                found = r;
            if (device.RecordList.at(r).SignBit.value_or(0)) {
                found = r;
                break;
            }
        }
        if (!found)
            continue;
        mark.date = device.RecordList.at(*found).date;
        from = *found + 1;
    }
}

DeviceLabel signatureFrom(const QJsonObject &entry, const QString &dataSet, LocalOffsets &offsets)
{
    DeviceLabel signature;
    signature.username = textOrNull(entry.value(QStringLiteral("Username")));
    signature.name = textOrNull(entry.value(QStringLiteral("Fullname")));
    signature.label = textOrNull(entry.value(QStringLiteral("Meaning")));
    if (const std::optional<QString> created = text(entry.value(QStringLiteral("Time"))))
        signature.createTime = formatToGeneralDate(*created, offsets);
    signature.logid = dataSet;
    return signature;
}

QJsonArray arrayMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue member = object.value(key);
    return member.isArray() ? member.toArray() : QJsonArray();
}

// The audit entries a list holds (its objects), before they are read.
qint64 logEntryCount(const QJsonArray &logs)
{
    return std::count_if(logs.begin(), logs.end(), [](const auto &value) { return value.isObject(); });
}

} // namespace

QString QVCommonFileCreator::GetUUID()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

std::shared_ptr<Device> QVCommonFileCreator::convertToModelWithDictionary(const std::optional<QJsonValue> &document,
                                                                          QString *errorString) const
{
    const QJsonObject top = document && document->isObject() ? document->toObject() : QJsonObject();
    const QJsonObject deviceInfo = objectMember(top, QStringLiteral("Device"));

    QString className;
    switch (chooseClass(deviceInfo, &className)) {
    case ClassChoice::Unrecognised:
        if (errorString)
            *errorString = unrecognisedModel();
        return nullptr;
    case ClassChoice::NotInThisProgram:
        qCWarning(lcCsf) << "the file's model code names a model this program has no class for";
        return nullptr;
    case ClassChoice::Found:
        break;
    }
    // Refused before anything is made or stored: records beyond what any data set holds.
    const QJsonValue recordList = top.value(QStringLiteral("Records"));
    const QJsonValue markList = objectMember(top, QStringLiteral("Statistics")).value(QStringLiteral("MarkRecords"));
    if (recordObjects(recordList) > m_limits.maxRecords || recordObjects(markList) > m_limits.maxRecords) {
        if (errorString)
            *errorString = ReportValues::fillPlaceholders(localizedString(QStringLiteral("CSF文件中的记录超过%@条")),
                                                          {QString::number(m_limits.maxRecords)});
        return nullptr;
    }
    std::shared_ptr<Device> device = DeviceClasses::create(className);

    const bool fromWindows = text(objectMember(top, QStringLiteral("GenInfo")).value(QStringLiteral("Platform")))
                             == QStringLiteral("Windows");
    const QJsonObject parameter = objectMember(top, QStringLiteral("Parameter"));
    const QJsonValue logidValue = parameter.value(QStringLiteral("logid"));
    const QJsonValue loginidValue = parameter.value(QStringLiteral("loginid"));
    // The file's session, under which its audit entries are (settled below where it names none).
    std::optional<QString> session = named(loginidValue);
    // The data set the file says it is; settled once its data are read.
    const std::optional<QString> claimed = named(logidValue);

    // Each audit entry names its session; one that does not is in the file's. A file may
    // carry a hundred thousand: they are read on a thread of their own while this one reads
    // the signatures and the records (the document is only read by both).
    struct ReadEntries
    {
        QList<UserLog> entries;
        QList<qsizetype> sessionless;
    };
    std::future<ReadEntries> readingEntries =
        std::async(std::launch::async | std::launch::deferred,
                   [logs = arrayMember(parameter, QStringLiteral("Logs")), fromWindows] {
                       ReadEntries read;
                       read.entries.reserve(logs.size());
                       for (const QJsonValue &value : logs) {
                           if (!value.isObject())
                               continue;
                           const QJsonObject entry = value.toObject();
                           const std::optional<QString> session = named(entry.value(QStringLiteral("loginid")));
                           if (!session)
                               read.sessionless.append(read.entries.size());
                           read.entries.append(auditEntryFrom(entry, session.value_or(QString()), fromWindows));
                       }
                       return read;
                   });
    // Each signature names its data set; one that does not is the file's own. A hand-edited
    // file may name another data set, or list a signature twice: only this data set's are
    // carried and stored, each once, oldest first.
    QList<DeviceLabel> signatures;
    LocalOffsets offsets;
    const QJsonArray signs = arrayMember(parameter, QStringLiteral("Signs"));
    signatures.reserve(signs.size());
    for (const QJsonValue &value : signs) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        signatures.append(signatureFrom(entry, named(entry.value(QStringLiteral("logid"))).value_or(QString()), offsets));
    }
    signatures = DataSetEntries::ownSignaturesOnce(std::move(signatures), claimed.value_or(QString()));

    // The progress counts all the work: the records, then the entries stored behind them.
    const qint64 entries = signatures.size() + logEntryCount(arrayMember(parameter, QStringLiteral("Logs")));
    qint64 records = 0;
    RecordProgress recordProgress;
    if (m_recordProgress) {
        recordProgress = [this, entries, &records](qint64 done, qint64 total) {
            records = total;
            m_recordProgress(done, total + entries);
        };
    }
    const auto cancelled = [this, errorString] {
        if (!m_cancel || !m_cancel->load())
            return false;
        if (errorString)
            *errorString = importCancelled();
        return true;
    };

    device->config = convertToDeviceConfigWithDict(parameter);
    device->statistics = convertToDeviceStatisticsWithDict(objectMember(top, QStringLiteral("Statistics")));
    device->statistics->config = device->config;
    RecordTimeOrder order(device->config->Interval);
    device->RecordList = convertRecords(recordList, recordProgress, &order);
    device->TagRecordList = device->statistics->TagRecordList.value_or(DeviceDataRecordList());
    extreDeviceConfigInfo(*device, deviceInfo);
    if (order.followsLocalTime()) {
        // Written per record in local time: a recording in local time, its times instants
        // shown in the computer's local time, and so is its archive.
        device->forEachRecordingTime([](std::optional<QDateTime> &time) {
            if (time)
                time = time->toUTC();
        });
        // A mark is one of the records: it falls on its record's instant, as the records'
        // order placed it, whatever offsets this zone has across the night.
        marksOnTheirRecords(*device, recordList, markList);
    } else if (const std::optional<RecordingClock> clock = order.oneClock() ? order.oneClock() : device->recordingClock()) {
        // The statistics' and the marks' times are readings of the same logger clock as the
        // records' (a file without record times: the clock of its first time); a mark then
        // falls on its record's instant.
        device->forEachRecordingTime([&clock](std::optional<QDateTime> &time) {
            if (time)
                time = clock->sameWallTime(*time);
        });
    }

    // A file that names a reading stored here is that reading only when it holds its
    // readings, its times where this program writes them: then the stored reading is shown,
    // with the store's signatures, and the file's own are not its. Any other file is a file
    // from elsewhere under an id of its own, made from its data and its signature list, whose
    // signatures are its own and bound to it, so no other data's or file's signatures are
    // ever shown for it. A file that names none takes that id too: the same file, the same id.
    const StoreFetch<ClaimedDataSet::Settled> settled =
        ClaimedDataSet::settle(*device, claimed.value_or(QString()), ReadingFingerprint::Times::AsWritten, signatures);
    if (!settled) {
        if (errorString)
            *errorString = storedReadingUnreadable(settled.error);
        return nullptr;
    }
    if (settled.value.storedReading) {
        // The stored reading as the store keeps it, its run's audit entries with it.
        device = settled.value.storedReading;
        device->fileOnAnotherClock = settled.value.onAnotherClock;
        signatures.clear();
    } else {
        device->logid = settled.value.logid;
        device->signatureBinding = settled.value.binding;
        if (settled.value.notTheStoredReading)
            device->claimedLogid = claimed;
        for (DeviceLabel &signature : signatures) {
            signature.logid = settled.value.logid;
            signature.digest = settled.value.binding;
        }
    }
    // The file's audit entries are of the data set its data settled on.
    ReadEntries read = readingEntries.get();
    QList<UserLog> auditEntries = std::move(read.entries);
    const QList<qsizetype> sessionless = std::move(read.sessionless);
    for (UserLog &entry : auditEntries)
        entry.logid = *device->logid;
    if (!session) {
        // A file that names no session is in the session an earlier import of it stored its
        // entries under, so that they are not stored again under a new one at every import.
        QList<UserLog> own;
        own.reserve(sessionless.size());
        for (const qsizetype at : std::as_const(sessionless))
            own.append(auditEntries.at(at));
        const DataSetEntries::EarlierImport earlier = DataSetEntries::earlierSessionOf(own, m_cancel);
        if (!earlier) {
            if (errorString)
                *errorString = earlier.cancelled ? importCancelled() : entriesUnreadable(earlier.error);
            return nullptr;
        }
        session = earlier.value ? *earlier.value : GetUUID();
    }
    for (const qsizetype at : std::as_const(sessionless))
        auditEntries[at].loginid = *session;
    if (!settled.value.storedReading)
        device->loginid = session;

    // The file's signatures travel with its data set, shown marked imported.
    if (!signatures.isEmpty()) {
        QList<std::shared_ptr<DeviceLabelModel>> carried;
        for (const DeviceLabel &signature : std::as_const(signatures))
            carried.append(std::make_shared<DeviceLabelModel>(DeviceLabelModel::fromDeviceLabel(signature)));
        device->deviceLabel = std::move(carried);
    }
    // Stored by an earlier import of the file, in this zone or another.
    if (settled.value.signaturesStored)
        signatures.clear();
    if (cancelled())
        return nullptr;
    DataSetEntries::ImportControl control;
    control.cancel = m_cancel;
    if (m_recordProgress) {
        control.progress = [this, &records](qint64 done, qint64 total) {
            m_recordProgress(records + done, records + total);
        };
    }
    const DataSetEntries::ImportStored stored =
        DataSetEntries::storeImported(std::move(signatures), std::move(auditEntries), control);
    if (stored.cancelled) {
        if (errorString)
            *errorString = importCancelled();
        return nullptr;
    }
    if (!stored) {
        if (errorString)
            *errorString = localizedString(QStringLiteral("保存签名和审计记录失败")) + QStringLiteral(": ") + stored.error;
        return nullptr;
    }
    const QString detail = ReportValues::fillPlaceholders(localizedString(QStringLiteral("%@导入数据")),
                                                          {device->deviceName().value_or(QString())});
    if (!Constants::addLog(AuditOperation::ImportData, AuditCategory::Data, detail))
        qCWarning(lcCsf) << "the audit entry of an import could not be written";
    return device;
}
