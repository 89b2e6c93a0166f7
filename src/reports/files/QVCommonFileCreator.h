#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "reports/files/ImportProgress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Device;
class DeviceConfig;
class DeviceStatistics;
class RecordTimeOrder;

// Bounds of what the CSF reader accepts. A document is bounded by what it holds, not only by
// its bytes: deflate packs a repetitive text a thousand to one, so a file of a few kilobytes
// can hold millions of values, each costing memory and time once built. Each value is bounded
// by what the format's fields need, and the whole by what the largest data set needs, so that
// the largest document accepted costs a few times what a full reading does, not gigabytes.
struct CsfLimits
{
    // The JSON text of the largest data set (500,000 records) takes some 125 MB, indented.
    qint64 maxDocumentBytes = 256LL * 1024 * 1024;
    // The largest logger keeps 100,000 records; a data set may hold five times as many, in
    // its records and again in its marks.
    qint64 maxRecords = 500'000;
    // Objects and arrays beyond one per record: the sections, the marks, the audit entries
    // and the signatures.
    qint64 containerAllowance = 100'000;
    // Values and member names: so many per record (a record has nine members, 19 values
    // with its brackets and commas, with room for other writers' additions), beyond an
    // allowance for the sections, signatures and audit entries.
    qint64 valuesPerRecord = 24;
    qint64 valueAllowance = 100'000;
    // The reading's own texts come from the logger (a trip description takes 101 characters
    // at most, a serial number 13) and member names are the format's: a few hundred bytes.
    qint64 maxStringBytes = 4096;
    // The texts of signatures and audit entries carry what users type, whole. A text field
    // takes 32,767 characters (a remark, a full name, the user name of a failed login), each
    // written in six bytes at most (a control character or a surrogate standing alone as
    // \uXXXX): 196,602 bytes. An audit entry holds one such text beside a data set's name
    // (a remark's entry), and earlier builds wrote one entry naming every data set of a
    // deletion, some 70 bytes each. A mebibyte holds the first with room to spare, and the
    // second for a deletion of some 15,000 data sets.
    qint64 maxEntryStringBytes = 1024 * 1024;
    // All texts of a full data set take some 30 MB.
    qint64 maxStringTotal = 64LL * 1024 * 1024;
    // Whitespace, a number or a literal between two tokens: indentation takes tens of bytes.
    qint64 maxGapBytes = 1024;
    // Members of the format's objects: the parameter set has some sixty, with room for other
    // writers' additions; a record, signature or audit entry ten at most.
    qint64 maxMembers = 256;
    qint64 maxEntryMembers = 16;
    // Entries of the arrays other than the records, marks, signatures and audit entries: the
    // limits and zone figures have three at most.
    qint64 maxArrayEntries = 64;
    // Signatures, and audit entries, a file may carry.
    qint64 maxListEntries = 100'000;
    // Objects and arrays inside one another: a document needs four levels.
    int maxDepth = 32;
};

// The CSF data file: one reading of one logger as a JSON document, zipped and complemented
// behind a 128-byte header. Writes the file from a logger object and turns a file back into
// one. Holds no state; everything works in memory on the caller's thread, so any number of
// exports, uploads and imports may run at the same time.
//
// Failures come back as nothing (or false) with a reason, already translated, in `error`.
class QVCommonFileCreator
{
public:
    // ---- the container -------------------------------------------------------------------

    // The complete file for a document (serialised as indented JSON text).
    static std::optional<QByteArray> encodeCSF(const QJsonValue &document, QString *error = nullptr);
    // The complete file for a JSON text as it is; `created` stamps the header and the member.
    static std::optional<QByteArray> encodeCSFText(QByteArrayView jsonText, QString *error = nullptr,
                                                   const QDateTime &created = QDateTime::currentDateTime());
    // The top-level JSON value of a file (an object for a CSF document). A document that
    // holds more than `limits` allow is refused for what it holds, as it inflates.
    static std::optional<QJsonValue> decodeCSF(QByteArrayView file, QString *error = nullptr,
                                               const CsfLimits &limits = {});
    // The JSON text a file carries, not yet parsed, within the same bounds.
    static std::optional<QByteArray> decodeCSFText(QByteArrayView file, QString *error = nullptr,
                                                   const CsfLimits &limits = {});
    // decodeCSF() of a file on disk; a file far larger than any document is not read.
    static std::optional<QJsonValue> decodeCSFFile(const QString &path, QString *error = nullptr,
                                                   const CsfLimits &limits = {});
    // The payload transform of one byte; applying it twice gives the byte back.
    static quint8 DecryptionEncryption1(quint8 byte);

    // ---- the document --------------------------------------------------------------------

    // Writes the CSF file of `device` to `path`, atomically: on failure an earlier file there
    // stays as it was. The signatures of the data set and this run's own audit entries come
    // from the local store.
    bool exportCommonFile(const QString &path, const Device &device, QString *error = nullptr) const;
    // The whole document of `device`; nothing when the store could not be read.
    std::optional<QJsonObject> exportDocument(const Device &device, QString *error = nullptr) const;
    QJsonObject exportDeviceInfoWithDevice(const Device &device) const;
    // The Parameter object, with the signatures and audit entries from the store.
    std::optional<QJsonObject> exportConfigWithDevice(const Device &device, QString *error = nullptr) const;
    // The Parameter object's settings: all of it but the data set's id, the session, the
    // signatures and the audit entries. Touches no store.
    QJsonObject exportSettingsWithDevice(const Device &device) const;
    QJsonObject exportStatisticsWithDevice(const Device &device) const;
    // The Statistics object without its marked records.
    QJsonObject exportStatisticsFiguresWithDevice(const Device &device) const;
    // A record object without "Id" (its array's writer numbers it).
    QJsonObject exportRecordWithRecord(const DeviceDataRecord &record) const;
    // "%dD %dH %dM %dS" of the whole seconds from start to end.
    QString formatTime2(const QDateTime &start, const QDateTime &end) const;

    // ---- the import ----------------------------------------------------------------------

    // The import of a CSF file on disk: read, inflated within the limits, parsed and
    // converted as convertToModelWithDictionary() does, its entries stored. Every step
    // reports to the import progress (setImportProgress()) and looks at the cancel flag as
    // it goes, a mebibyte of text or a few hundred records at a time; a cancel seen gives
    // nothing with the translated "导入已取消" and stores nothing of the file. Nothing with a
    // reason when the file does not read or convert.
    std::shared_ptr<Device> importFile(const QString &path, QString *errorString) const;

    // A new logger object of the class the document's model code names, holding its
    // parameters, statistics, records and marks. The document's signatures of this data
    // set (once each, oldest first) and its audit entries are stored (once, marked as
    // imported) and one local audit entry records the import. A document that names no data
    // set (or no session) takes the one an earlier import of it stored its entries under,
    // else a new one. One that names a reading stored here but holds other data takes an id
    // of its own, and so do its signatures (ClaimedDataSet::settle(); `claimedLogid` then
    // names the stored reading); this reads the stored reading, so call it off the UI
    // thread. Nothing with a reason in
    // `errorString` when the model is not recognised, the document holds more records than
    // the limits allow, the store cannot be read or take the entries, or the import was cancelled
    // (setCancelFlag()); nothing with `errorString` left as it was when the
    // code names a model this program has no class for.
    std::shared_ptr<Device> convertToModelWithDictionary(const std::optional<QJsonValue> &document,
                                                         QString *errorString) const;
    std::shared_ptr<DeviceConfig> convertToDeviceConfigWithDict(const QJsonObject &parameter) const;
    std::shared_ptr<DeviceStatistics> convertToDeviceStatisticsWithDict(const QJsonObject &statistics) const;
    DeviceDataRecord convertToDeviceDataRecordWithDict(const QJsonObject &record) const;
    // Applies the Device object to an imported logger object.
    Device &extreDeviceConfigInfo(Device &device, const QJsonObject &deviceInfo) const;
    // 32 lower-case hexadecimal digits.
    static QString GetUUID();

    // Bounds the import holds a document to (the records it may bring); the defaults
    // unless set.
    void setLimits(const CsfLimits &limits) { m_limits = limits; }

    // Hears how far the import is (done of total): the records converted, then the
    // signatures and audit entries stored, of all of them together; now and then, on the
    // importing thread or the store's, and (total, total) once everything is stored.
    using RecordProgress = std::function<void(qint64 done, qint64 total)>;
    void setRecordProgress(RecordProgress progress) { m_recordProgress = std::move(progress); }
    // A flag (set from any thread) that cancels the import: once it is seen, the import
    // gives nothing, with the translated "导入已取消" as its reason, and stores nothing of
    // the file. It must outlive the import.
    void setCancelFlag(const std::atomic<bool> *cancel) { m_cancel = cancel; }
    // Hears how far importFile() is, on the importing thread or the store's.
    void setImportProgress(ImportProgressReport progress) { m_importProgress = std::move(progress); }

private:
    // The record objects of an array, in file order, with times that keep that order;
    // `progress` (optional) hears how far; `order` (optional) places the times and tells
    // afterwards whether they ran on one clock or in local time per record. Stops short once
    // the cancel flag is set (the import then gives nothing).
    DeviceDataRecordList convertRecords(const QJsonValue &array, const RecordProgress &progress = {},
                                        RecordTimeOrder *order = nullptr) const;
    // How many entries of an array are objects, the entries that become records.
    static qsizetype recordObjects(const QJsonValue &array);

    RecordProgress m_recordProgress;
    ImportProgressReport m_importProgress;
    const std::atomic<bool> *m_cancel = nullptr;
    CsfLimits m_limits;
};
