#pragma once

// Signed readings, their data files and the edits others make of them, for the suites that
// check which signatures are listed beside which reading (tst_signaturebinding,
// tst_signaturesearch). The edits work on the files as their text and archive hold them.

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/EarlierBuilds.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace SignatureFiles {

// A KQ51H reading on its logger's clock, eight hours east: `count` records ten minutes apart
// from 2024-05-01 08:00 on that clock, one marked; `seed` varies its values.
inline std::shared_ptr<Device> clockReading(int seed, int count)
{
    std::shared_ptr<Device> device = DeviceClasses::create(u"KQ51H"_s);
    DeviceConfig &c = *device->config;
    c.Serial = u"EF%1"_s.arg(10000000 + seed);
    c.Interval = 600;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    const RecordingClock clock(8 * 3600);
    for (int i = 0; i < count; ++i) {
        DeviceDataRecord r;
        r.date = clock.at(QDate(2024, 5, 1), QTime(8, 0)).addSecs(600LL * i);
        r.Temperature = 3.0f + float((i * 7 + seed) % 40) / 10.0f;
        r.Humidity = 45.0f + float(i % 9);
        r.SignBit = i == 3 ? 1 : 0;
        r.PauseBit = 0;
        r.StopBit = i == count - 1 ? 1 : 0;
        device->RecordList.append(r);
    }
    device->TagRecordList = {device->RecordList.at(3)};
    device->statistics->StartRecordTime = device->RecordList.constFirst().date;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    device->statistics->RecordCount = count;
    return device;
}

// The same reading kept in local time (instants, as a file written per record in local time
// is read): in Berlin's summer, or through its spring night.
inline std::shared_ptr<Device> localReading(int seed, int count, bool springNight = false)
{
    std::shared_ptr<Device> device = clockReading(seed, count);
    const QDateTime start = springNight ? QDateTime(QDate(2024, 3, 30), QTime(23, 0), Qt::UTC)
                                        : QDateTime(QDate(2024, 7, 1), QTime(6, 0), Qt::UTC);
    for (qsizetype i = 0; i < device->RecordList.size(); ++i)
        device->RecordList[i].date = start.addSecs(600 * i);
    device->TagRecordList = {device->RecordList.at(3)};
    device->statistics->StartRecordTime = device->RecordList.constFirst().date;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    return device;
}

// The reading stored under `logid` as the history opens it.
inline std::shared_ptr<Device> storedReading(const QString &logid)
{
    const StoreFetch<std::optional<DeviceLog>> log = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid);
    if (!log || !log.value)
        qFatal("no reading stored under %s", qPrintable(logid));
    std::shared_ptr<Device> reading = Device::unarchive(log.value->data);
    if (!reading)
        qFatal("the reading stored under %s does not unarchive", qPrintable(logid));
    reading->logid = logid;
    if (!log.value->logName.isEmpty())
        reading->logName = log.value->logName;
    return reading;
}

// Stores `reading` as a reading saved here is stored and signs it as the signing dialog
// does, once by each of `signers` ("<user>", full name "<user> Name", meaning "审核"), a
// minute apart. Answers its id.
inline QString storeSigned(const Device &reading, const QStringList &signers,
                           const QString &logid = QUuid::createUuid().toString(QUuid::Id128))
{
    DeviceLog log;
    log.logid = logid;
    log.logName = u"EF_"_s + logid.left(6);
    log.logTime = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
    log.data = Device::archivedData(reading);
    log.digest = ReadingFingerprint::signedDigest(reading);
    DataSetSummary::describe(log, reading);
    if (!LocalStore::shared().save(log))
        qFatal("reading not stored");
    const QByteArray digest = ReadingFingerprint::signedDigest(*storedReading(logid));
    if (digest != log.digest)
        qFatal("the reading as stored is not the reading as read");
    for (qsizetype i = 0; i < signers.size(); ++i) {
        DeviceLabel signature;
        signature.logid = logid;
        signature.username = signers.at(i);
        signature.name = signers.at(i) + u" Name"_s;
        signature.label = u"审核"_s;
        signature.createTime = QDateTime(QDate(2024, 5, 2), QTime(11, int(i), 5), Qt::UTC).addMSecs(250);
        signature.imported = false;
        signature.digest = SignatureBinding::ofReading(digest, logid);
        if (!LocalStore::shared().save(signature))
            qFatal("signature not stored");
    }
    return logid;
}

// A signature made here on the reading stored under `logid` by `user`, now.
inline void storeSignature(const QString &logid, const QString &user)
{
    DeviceLabel signature;
    signature.logid = logid;
    signature.username = user;
    signature.name = user + u" Name"_s;
    signature.label = u"批准"_s;
    signature.createTime = QDateTime::currentDateTime();
    signature.imported = false;
    signature.digest = SignatureBinding::ofReading(ReadingFingerprint::signedDigest(*storedReading(logid)), logid);
    if (!LocalStore::shared().save(signature))
        qFatal("signature not stored");
}

inline QString line(const QString &user, const QString &name, const QString &label, const std::optional<QDateTime> &at,
                    bool imported)
{
    return u"%1|%2|%3|%4|%5"_s.arg(user, name, label,
                                   at && at->isValid() ? at->toUTC().toString(Qt::ISODate) : QString(),
                                   imported ? u"imported"_s : u"made here"_s);
}

// What the window lists of a reading's signatures, oldest first: user, full name, meaning,
// second (UTC), and whether it came in a file.
inline QStringList listed(const Device &reading)
{
    const StoreFetch<QList<DeviceLabel>> shown = DataSetEntries::signaturesShown(reading);
    if (!shown)
        return {u"unreadable: "_s + shown.error};
    QStringList lines;
    for (const DeviceLabel &s : shown.value)
        lines << line(s.username, s.name, s.label, s.createTime, s.imported.value_or(false));
    return lines;
}

// A document as a file holds it, through its bytes.
inline QJsonObject throughBytes(const QJsonObject &document)
{
    QString error;
    const std::optional<QByteArray> bytes = QVCommonFileCreator::encodeCSF(QJsonValue(document), &error);
    const std::optional<QJsonValue> decoded = bytes ? QVCommonFileCreator::decodeCSF(*bytes, &error) : std::nullopt;
    if (!decoded)
        qFatal("file unreadable: %s", qPrintable(error));
    return decoded->toObject();
}

inline QJsonObject csfOf(const Device &reading)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(reading, &error);
    if (!document)
        qFatal("no document: %s", qPrintable(error));
    return throughBytes(*document);
}

inline std::shared_ptr<Device> importCsf(const QJsonObject &document)
{
    QString error;
    std::shared_ptr<Device> reading =
        QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(throughBytes(document)), &error);
    if (!reading)
        qFatal("not imported: %s", qPrintable(error));
    return reading;
}

inline QByteArray acvnOf(Device &reading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"reading.acvn"_s);
    QString error;
    if (!AcvnFile::exportAcvn(path, reading, reading.RecordList, &error))
        qFatal("no archive: %s", qPrintable(error));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("archive not written");
    return file.readAll();
}

inline std::shared_ptr<Device> readAcvn(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"reading.acvn"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("archive not written");
    file.close();
    QString error;
    std::shared_ptr<Device> reading = AcvnFile::read(path, &error);
    if (!reading)
        qFatal("archive not read: %s", qPrintable(error));
    return reading;
}

// Every time of the reading a CSF file shows (records, marks, start and stop, first and
// last record, first alarms), edited.
inline QJsonObject csfWithTimes(QJsonObject document, const std::function<QString(const QString &, int)> &edit)
{
    int index = 0;
    const auto moved = [&](QJsonObject &object, const QString &key) {
        if (object.value(key).isString())
            object.insert(key, edit(object.value(key).toString(), index++));
    };
    QJsonArray records = document.value(u"Records"_s).toArray();
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        moved(record, u"Time"_s);
        records.replace(i, record);
    }
    document.insert(u"Records"_s, records);
    QJsonObject statistics = document.value(u"Statistics"_s).toObject();
    QJsonArray marks = statistics.value(u"MarkRecords"_s).toArray();
    for (qsizetype i = 0; i < marks.size(); ++i) {
        QJsonObject mark = marks.at(i).toObject();
        moved(mark, u"Time"_s);
        marks.replace(i, mark);
    }
    statistics.insert(u"MarkRecords"_s, marks);
    for (const QString &key : {u"FirstRecordTime"_s, u"LastRecordTime"_s, u"FirstTiggeredTemp"_s, u"FirstTiggeredHumi"_s})
        moved(statistics, key);
    document.insert(u"Statistics"_s, statistics);
    QJsonObject logger = document.value(u"Device"_s).toObject();
    for (const QString &key : {u"StartTime"_s, u"StopTime"_s})
        moved(logger, key);
    document.insert(u"Device"_s, logger);
    return document;
}

inline QString movedText(const QString &text, qint64 seconds)
{
    QDateTime wall = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm:ss"_s);
    wall.setTimeSpec(Qt::UTC);
    return wall.addSecs(seconds).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
}

inline QJsonObject csfWithTimesMoved(const QJsonObject &document, qint64 seconds)
{
    return csfWithTimes(document, [seconds](const QString &text, int) { return movedText(text, seconds); });
}

// An archive with every time of its recording moved (not its signatures').
inline QByteArray acvnWithTimes(const QByteArray &archive, const std::function<void(std::optional<QDateTime> &, int)> &edit)
{
    QString why;
    std::shared_ptr<Device> reading = Device::unarchive(archive, &why);
    if (!reading)
        qFatal("archive unreadable: %s", qPrintable(why));
    int index = 0;
    reading->forEachRecordingTime([&](std::optional<QDateTime> &time) {
        if (time)
            edit(time, index++);
    });
    return Device::archivedData(*reading);
}

inline QByteArray acvnWithTimesMoved(const QByteArray &archive, qint64 seconds)
{
    return acvnWithTimes(archive, [seconds](std::optional<QDateTime> &time, int) { time = time->addSecs(seconds); });
}

inline QJsonObject withParameter(QJsonObject document, const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject parameter = document.value(u"Parameter"_s).toObject();
    edit(parameter);
    document.insert(u"Parameter"_s, parameter);
    return document;
}

inline QJsonObject csfWithSignatures(const QJsonObject &document, const std::function<void(QJsonArray &)> &edit)
{
    return withParameter(document, [&edit](QJsonObject &p) {
        QJsonArray signs = p.value(u"Signs"_s).toArray();
        edit(signs);
        p.insert(u"Signs"_s, signs);
    });
}

inline QJsonObject csfSignature(const QString &logid, const QString &user, const QString &full, const QString &meaning,
                                const QString &time)
{
    return QJsonObject{{u"logid"_s, logid},     {u"Username"_s, user}, {u"Fullname"_s, full},
                       {u"Meaning"_s, meaning}, {u"Time"_s, time}};
}

inline QJsonObject csfWithValue(QJsonObject document, qsizetype record, double value)
{
    QJsonArray records = document.value(u"Records"_s).toArray();
    QJsonObject r = records.at(record).toObject();
    r.insert(u"P1"_s, value);
    records.replace(record, r);
    document.insert(u"Records"_s, records);
    return document;
}

inline QJsonObject csfWithAuditEntry(const QJsonObject &document, const QString &user, const QString &detail)
{
    return withParameter(document, [&](QJsonObject &p) {
        QJsonArray logs = p.value(u"Logs"_s).toArray();
        logs.append(QJsonObject{{u"Username"_s, user},
                                {u"opttype"_s, 21},
                                {u"type"_s, 1},
                                {u"Details"_s, detail},
                                {u"CreatedAt"_s, u"2024-05-03T09:05:00"_s},
                                {u"TimeZone"_s, u"UTC +08:00"_s}});
        p.insert(u"Logs"_s, logs);
    });
}

// The signatures a CSF file carries as its own, as the window lists them once imported:
// those naming its data set (or none), each once (signer, full name, meaning, second),
// oldest first, marked imported.
inline QStringList signaturesOfFile(const QJsonObject &document)
{
    const QJsonObject parameter = document.value(u"Parameter"_s).toObject();
    const QString logid = parameter.value(u"logid"_s).toString();
    struct Signature
    {
        std::optional<QDateTime> at;
        QString text;
    };
    QList<Signature> own;
    QSet<QString> seen;
    for (const QJsonValue &value : parameter.value(u"Signs"_s).toArray()) {
        const QJsonObject s = value.toObject();
        const QString named = s.value(u"logid"_s).toString();
        if (!named.trimmed().isEmpty() && named != logid)
            continue;
        std::optional<QDateTime> at;
        if (s.value(u"Time"_s).isString())
            at = QDateTime::fromString(s.value(u"Time"_s).toString(), u"yyyy-MM-dd'T'HH:mm:ss"_s);
        const QString text = line(s.value(u"Username"_s).toString(), s.value(u"Fullname"_s).toString(),
                                  s.value(u"Meaning"_s).toString(), at, true);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        own.append({at, text});
    }
    std::stable_sort(own.begin(), own.end(), [](const Signature &a, const Signature &b) {
        return a.at && (!b.at || *a.at < *b.at);
    });
    QStringList lines;
    for (const Signature &s : own)
        lines << s.text;
    return lines;
}

// "user|meaning" of the signatures a reading's CSF export lists.
inline QStringList csfSigners(const Device &reading)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(reading, &error);
    if (!document)
        return {u"no document: "_s + error};
    QStringList signers;
    for (const QJsonValue &s : document->value(u"Parameter"_s).toObject().value(u"Signs"_s).toArray())
        signers << s[u"Username"_s].toString() + u'|' + s[u"Meaning"_s].toString();
    return signers;
}

// What a user reads of a reading's data and times, as its file writes them: every record
// (time, values, flags), the marks, the start and stop, the first and last record, the
// logger's serial number and the limits.
inline QJsonObject dataOf(const Device &reading)
{
    const QJsonObject document = csfOf(reading);
    const QJsonObject logger = document.value(u"Device"_s).toObject();
    const QJsonObject statistics = document.value(u"Statistics"_s).toObject();
    const QJsonObject parameter = document.value(u"Parameter"_s).toObject();
    QJsonObject data;
    data.insert(u"Records"_s, document.value(u"Records"_s));
    data.insert(u"MarkRecords"_s, statistics.value(u"MarkRecords"_s));
    for (const QString &key : {u"FirstRecordTime"_s, u"LastRecordTime"_s})
        data.insert(key, statistics.value(key));
    for (const QString &key : {u"StartTime"_s, u"StopTime"_s, u"SerialNum"_s})
        data.insert(key, logger.value(key));
    for (const QString &key : {u"UpperLimitTemp"_s, u"LowerLimitTemp"_s, u"UpperLimitHumi"_s, u"LowerLimitHumi"_s})
        data.insert(key, parameter.value(key));
    return data;
}

// The details of the audit entries a reading's reports list.
inline QStringList auditDetails(const Device &reading)
{
    QStringList details;
    for (const UserLog &entry : DataSetEntries::auditEntriesOf(reading).value)
        details << entry.detail;
    return details;
}

inline QString earlierPath(const QString &name)
{
    return EarlierBuilds::folder() + u"/92f3f08/"_s + name;
}

inline QByteArray earlierFile(const QString &name)
{
    QFile file(earlierPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

inline QJsonObject earlierCsf(const QString &name)
{
    QString error;
    const std::optional<QJsonValue> decoded = QVCommonFileCreator::decodeCSF(earlierFile(name), &error);
    if (!decoded)
        qFatal("%s: %s", qPrintable(name), qPrintable(error));
    return decoded->toObject();
}

// A copy of a store 92f3f08 wrote, opened as the profile's store (and brought up to date).
inline void openEarlierStore(const StoreTestProfile &profile, const QString &name)
{
    QFile::remove(profile.storePath());
    if (!QFile::copy(earlierPath(name), profile.storePath()))
        qFatal("store not copied");
    QFile::setPermissions(profile.storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const StoreResult opened = LocalStore::shared().open(profile.storePath());
    if (!opened)
        qFatal("store not opened: %s", qPrintable(opened.error));
}

// One signature row of `from` copied under `to`, every column as it stands, as a program
// sharing the store or a hand edit would.
inline void copySignatureRow(const QString &from, const QString &to)
{
    const StoreResult copied = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        QSqlQuery q(ctx.database());
        q.prepare(u"INSERT INTO \"DeviceLabel\" (\"logid\", \"label\", \"username\", \"name\", \"createTime\", "
                  "\"imported\", \"digest\") SELECT ?, \"label\", \"username\", \"name\", \"createTime\", \"imported\", "
                  "\"digest\" FROM \"DeviceLabel\" WHERE \"logid\" = ? LIMIT 1"_s);
        q.addBindValue(to);
        q.addBindValue(from);
        return q.exec() && q.numRowsAffected() == 1;
    });
    if (!copied)
        qFatal("row not copied: %s", qPrintable(copied.error));
}

} // namespace SignatureFiles
