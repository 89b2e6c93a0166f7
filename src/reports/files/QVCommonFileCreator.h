#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <functional>
#include <optional>

class Device;
class DeviceConfig;
class DeviceStatistics;
class RecordTimeOrder;

// Bounds of what the CSF reader accepts. A document is bounded by what it holds, not only by
// its bytes: deflate packs a repetitive text a thousand to one, so a file of a few kilobytes
// can hold millions of values, each costing memory and time once built.
struct CsfLimits
{
    // The JSON text of a million records takes some 250 MB.
    qint64 maxDocumentBytes = 512LL * 1024 * 1024;
    // The largest logger keeps 100,000 records; a data set may hold five times as many, in
    // its records and again in its marks.
    qint64 maxRecords = 500'000;
    // Objects and arrays beyond one per record: the sections, the marks, the audit entries
    // and the signatures.
    qint64 containerAllowance = 100'000;
    // Values and member names per object or array: a record has nine members, an audit
    // entry eight, with room for other writers' additions; beyond an allowance for the
    // sections.
    qint64 valuesPerContainer = 32;
    qint64 valueAllowance = 100'000;
    // Bytes of text per value (indentation, a name, a time), beyond an allowance for long
    // texts: a document of whitespace holds no reading.
    qint64 bytesPerValue = 64;
    qint64 byteAllowance = 4LL * 1024 * 1024;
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
    QJsonObject exportStatisticsWithDevice(const Device &device) const;
    // A record object without "Id" (its array's writer numbers it).
    QJsonObject exportRecordWithRecord(const DeviceDataRecord &record) const;
    // "%dD %dH %dM %dS" of the whole seconds from start to end.
    QString formatTime2(const QDateTime &start, const QDateTime &end) const;

    // ---- the import ----------------------------------------------------------------------

    // A new logger object of the class the document's model code names, holding its
    // parameters, statistics, records and marks. The document's signatures of this data
    // set (once each, oldest first) and its audit entries are stored (once, marked as
    // imported) and one local audit entry records the import. Nothing with a reason in
    // `errorString` when the model is not recognised, the document holds more records than
    // the limits allow, or the store cannot take the entries; nothing with `errorString` left as it was when the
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

    // Hears how far the import's records are converted (done of total), now and then and
    // once at the end, on the importing thread.
    using RecordProgress = std::function<void(qint64 done, qint64 total)>;
    void setRecordProgress(RecordProgress progress) { m_recordProgress = std::move(progress); }

private:
    // The record objects of an array, in file order, with times that keep that order;
    // `progress` (optional) hears how far; `order` (optional) places the times and tells
    // afterwards whether they ran on one clock or in local time per record.
    DeviceDataRecordList convertRecords(const QJsonValue &array, const RecordProgress &progress = {},
                                        RecordTimeOrder *order = nullptr) const;
    // How many entries of an array are objects, the entries that become records.
    static qsizetype recordObjects(const QJsonValue &array);

    RecordProgress m_recordProgress;
    CsfLimits m_limits;
};
