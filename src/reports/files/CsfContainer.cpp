#include "reports/files/QVCommonFileCreator.h"

#include "foundation/Digests.h"
#include "foundation/ErrorReport.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "reports/common/ReportValues.h"
#include "reports/files/ByteComplement.h"
#include "reports/files/CsfHeader.h"
#include "reports/files/JsonShape.h"
#include "reports/files/MemoryZip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCsf, "corvane.csf")

namespace {

const QByteArray kMemberName = QByteArrayLiteral("csf.data");

// Qt words JSON errors in English; the user reads what kind of fault it is and where.
QString jsonProblemText(const QJsonParseError &parseError)
{
    switch (parseError.error) {
    case QJsonParseError::UnterminatedObject:
    case QJsonParseError::UnterminatedArray:
    case QJsonParseError::UnterminatedString:
        return localizedFormat(QStringLiteral("JSON文本未结束（在第%@个字节处）"), {parseError.offset});
    case QJsonParseError::DeepNesting:
        return localizedFormat(QStringLiteral("JSON嵌套过深（在第%@个字节处）"), {parseError.offset});
    case QJsonParseError::DocumentTooLarge:
        return localizedString(QStringLiteral("JSON文档过大"));
    default:
        return localizedFormat(QStringLiteral("JSON语法错误（在第%@个字节处）"), {parseError.offset});
    }
}

// JSON has no form for them: the serialiser would silently write null instead.
bool allNumbersFinite(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue &element : value.toArray()) {
            if (!allNumbersFinite(element))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!allNumbersFinite(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

QString zipFailureText(MemoryZip::Failure failure)
{
    switch (failure) {
    case MemoryZip::Failure::NoDocument:
        return localizedString(QStringLiteral("CSF文件中没有数据"));
    case MemoryZip::Failure::TooLarge:
        return localizedString(QStringLiteral("CSF文件中的数据过大"));
    default:
        return localizedString(QStringLiteral("CSF文件的压缩数据已损坏"));
    }
}

JsonShape::Bounds shapeBounds(const CsfLimits &limits)
{
    JsonShape::Bounds bounds;
    bounds.maxContainers = limits.maxRecords + limits.containerAllowance;
    bounds.maxValues = limits.valueAllowance + limits.valuesPerRecord * limits.maxRecords;
    bounds.maxBytes = limits.maxDocumentBytes;
    bounds.maxDepth = limits.maxDepth;
    bounds.maxStringBytes = limits.maxStringBytes;
    bounds.maxStringTotal = limits.maxStringTotal;
    bounds.maxGapBytes = limits.maxGapBytes;
    bounds.maxMembers = limits.maxMembers;
    bounds.maxEntryMembers = limits.maxEntryMembers;
    bounds.maxArrayEntries = limits.maxArrayEntries;
    bounds.lists = {{QByteArrayLiteral("Records"), limits.maxRecords, true},
                    {QByteArrayLiteral("MarkRecords"), limits.maxRecords, true},
                    {QByteArrayLiteral("Signs"), limits.maxListEntries, false, limits.maxEntryStringBytes},
                    {QByteArrayLiteral("Logs"), limits.maxListEntries, false, limits.maxEntryStringBytes}};
    return bounds;
}

// Names the bound the text passed, with the number it allows.
QString shapeFailureText(const JsonShape &shape)
{
    const qint64 bound = shape.exceededBound();
    switch (shape.excess()) {
    case JsonShape::Excess::Records:
        return localizedFormat(QStringLiteral("CSF文件中的记录超过%@条"), {bound});
    case JsonShape::Excess::Containers:
        return localizedFormat(QStringLiteral("CSF文件中的对象和数组超过%@个"), {bound});
    case JsonShape::Excess::Values:
        return localizedFormat(QStringLiteral("CSF文件中的值超过%@个"), {bound});
    case JsonShape::Excess::Depth:
        return localizedFormat(QStringLiteral("CSF文件中的数据嵌套超过%@层"), {bound});
    case JsonShape::Excess::String:
        return localizedFormat(QStringLiteral("CSF文件中有一段文本超过%@字节"), {bound});
    case JsonShape::Excess::Strings:
        return localizedFormat(QStringLiteral("CSF文件中的文本共超过%@字节"), {bound});
    case JsonShape::Excess::Gap:
        return localizedFormat(QStringLiteral("CSF文件中有一处空白或数字超过%@字节"), {bound});
    case JsonShape::Excess::Members:
        return localizedFormat(QStringLiteral("CSF文件中有一个对象的成员超过%@个"), {bound});
    case JsonShape::Excess::Entries:
        return localizedFormat(QStringLiteral("CSF文件中有一个数组的元素超过%@个"), {bound});
    default:
        return zipFailureText(MemoryZip::Failure::TooLarge);
    }
}

} // namespace

quint8 QVCommonFileCreator::DecryptionEncryption1(quint8 byte)
{
    return ByteComplement::byte(byte);
}

std::optional<QByteArray> QVCommonFileCreator::encodeCSF(const QJsonValue &document, QString *error)
{
    if ((!document.isObject() && !document.isArray()) || !allNumbersFinite(document)) {
        qCWarning(lcCsf) << "数据序列化失败";
        reportFailure(error, localizedString(QStringLiteral("数据序列化失败")));
        return std::nullopt;
    }
    const QJsonDocument json = document.isObject() ? QJsonDocument(document.toObject())
                                                   : QJsonDocument(document.toArray());
    return encodeCSFText(json.toJson(QJsonDocument::Indented), error);
}

std::optional<QByteArray> QVCommonFileCreator::encodeCSFText(QByteArrayView jsonText, QString *error,
                                                             const QDateTime &created)
{
    MemoryZip::Failure failure = MemoryZip::Failure::None;
    std::optional<QByteArray> payload = MemoryZip::zipOne(kMemberName, jsonText, created, &failure);
    // The header holds the payload length in 32 bits.
    if (!payload || payload->size() > qsizetype(0xFFFFFFFFLL)) {
        qCWarning(lcCsf) << "zip error";
        reportFailure(error, localizedString(QStringLiteral("CSF文件压缩失败")));
        return std::nullopt;
    }
    ByteComplement::complementInPlace(*payload);
    QByteArray file = CsfHeader::build(quint32(payload->size()), crc32ToInt(*payload), created.toMSecsSinceEpoch());
    file.append(*payload);
    return file;
}

std::optional<QByteArray> QVCommonFileCreator::decodeCSFText(QByteArrayView file, QString *error,
                                                             const CsfLimits &limits)
{
    const std::optional<CsfHeader::Fields> header = CsfHeader::read(file);
    if (!header) {
        reportFailure(error, localizedString(QStringLiteral("CSF文件不完整：缺少文件头")));
        return std::nullopt;
    }
    // 64-bit arithmetic: a length near 2^32 must not wrap round to a small number.
    const qint64 end = qint64(CsfHeader::Size) + qint64(header->payloadLength);
    if (end > qint64(file.size())) {
        reportFailure(error, localizedString(QStringLiteral("CSF文件不完整：数据比文件头所写的短")));
        return std::nullopt;
    }
    QByteArray payload(file.data() + CsfHeader::Size, qsizetype(header->payloadLength));
    if (header->complemented == 1)
        ByteComplement::complementInPlace(payload);

    // What the text holds is counted as it inflates: a document that would take gigabytes
    // to build is refused before it is whole.
    JsonShape shape(shapeBounds(limits));
    if (header->zipped == 0) {
        if (payload.size() > limits.maxDocumentBytes) {
            reportFailure(error, zipFailureText(MemoryZip::Failure::TooLarge));
            return std::nullopt;
        }
        if (!shape.add(payload)) {
            reportFailure(error, shapeFailureText(shape));
            return std::nullopt;
        }
        return payload;
    }
    MemoryZip::Failure failure = MemoryZip::Failure::None;
    std::optional<QByteArray> text = MemoryZip::readDocument(
        payload, kMemberName, limits.maxDocumentBytes, &failure,
        [&shape](QByteArrayView piece) { return shape.add(piece); });
    if (!text)
        reportFailure(error, failure == MemoryZip::Failure::Refused ? shapeFailureText(shape)
                                                                    : zipFailureText(failure));
    return text;
}

std::optional<QJsonValue> QVCommonFileCreator::decodeCSF(QByteArrayView file, QString *error, const CsfLimits &limits)
{
    const std::optional<QByteArray> text = decodeCSFText(file, error, limits);
    if (!text)
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(*text, &parseError);
    if (json.isNull()) {
        reportFailure(error, localizedString(QStringLiteral("CSF文件中的数据不是有效的JSON"))
                                 + QStringLiteral(" (%1)").arg(jsonProblemText(parseError)));
        return std::nullopt;
    }
    return json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array());
}

std::optional<QJsonValue> QVCommonFileCreator::decodeCSFFile(const QString &path, QString *error,
                                                             const CsfLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFailure(error,
                      localizedString(QStringLiteral("文件读取失败"))
                          + QStringLiteral(": %1 (%2)").arg(path, fileErrorText(file)));
        return std::nullopt;
    }
    // The payload is deflated JSON, never larger than the document it holds.
    if (file.size() > CsfHeader::Size + limits.maxDocumentBytes) {
        reportFailure(error, zipFailureText(MemoryZip::Failure::TooLarge));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reportFailure(error,
                      localizedString(QStringLiteral("文件读取失败"))
                          + QStringLiteral(": %1 (%2)").arg(path, fileErrorText(file)));
        return std::nullopt;
    }
    return decodeCSF(bytes, error, limits);
}
