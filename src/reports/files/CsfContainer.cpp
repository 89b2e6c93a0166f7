/*
 * Packs a JSON document into the CSF container and unpacks it again. On the way out the text is
 * zipped as a single member, the archive's bytes are complemented, and a header with its length,
 * checksum and creation time goes in front. On the way back CsfDecoder opens the container, and
 * only the JSON parse happens here. The encoders and decoders return nothing on failure and report
 * a translated reason through `error`; each layer hands on what the one below it reported.
 */
#include "reports/files/QVCommonFileCreator.h"

#include "foundation/Digests.h"
#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/files/ByteComplement.h"
#include "reports/files/CsfDecoder.h"
#include "reports/files/CsfDocumentParse.h"
#include "reports/files/CsfHeader.h"
#include "reports/files/MemoryZip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCsf, "corvane.csf")

namespace {

const QByteArray kMemberName = QByteArrayLiteral("csf.data");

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
    // Strings, booleans and null hold no number. An empty array or object passes too, since its
    // loop finds nothing to refuse.
    default:
        return true;
    }
}

} // namespace

quint8 QVCommonFileCreator::DecryptionEncryption1(quint8 byte)
{
    return ByteComplement::byte(byte);
}

std::optional<QByteArray> QVCommonFileCreator::encodeCSF(const QJsonValue &document, QString *error)
{
    // A bare string, number or null is refused along with a non-finite number, because a
    // QJsonDocument is built from an object or an array.
    if ((!document.isObject() && !document.isArray()) || !allNumbersFinite(document)) {
        qCWarning(lcCsf) << "数据序列化失败";
        reportFailure(error, localizedString(QStringLiteral("数据序列化失败")));
        return std::nullopt;
    }
    const QJsonDocument json = document.isObject() ? QJsonDocument(document.toObject())
                                                   : QJsonDocument(document.toArray());
    return encodeCSFText(CsfDocumentParse::withOpeningMarksEscaped(json.toJson(QJsonDocument::Indented)), error);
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
    // This has to come before the header is built: the checksum is taken over the complemented
    // bytes, as they stand in the file. The length is the same either way.
    ByteComplement::complementInPlace(*payload);
    QByteArray file = CsfHeader::build(quint32(payload->size()), crc32ToInt(*payload), created.toMSecsSinceEpoch());
    file.append(*payload);
    return file;
}

std::optional<QByteArray> QVCommonFileCreator::decodeCSFText(QByteArrayView file, QString *error,
                                                             const CsfLimits &limits)
{
    // Keeps only the text. The record slices and counts gathered on the way are dropped, so a
    // caller that wants to parse in slices, show progress or cancel has to use CsfDecoder itself.
    return CsfDecoder::decodeText(file, error, limits).text;
}

std::optional<QJsonValue> QVCommonFileCreator::decodeCSF(QByteArrayView file, QString *error, const CsfLimits &limits)
{
    const std::optional<QByteArray> text = decodeCSFText(file, error, limits);
    if (!text)
        return std::nullopt;
    QJsonParseError parseError{};
    // Needed on reading as well as on writing: encodeCSFText() packs its text as given, so a mark
    // can still stand raw in a file.
    const QJsonDocument json = QJsonDocument::fromJson(CsfDocumentParse::withOpeningMarksEscaped(*text), &parseError);
    if (json.isNull()) {
        reportFailure(error, CsfDecoder::invalidJsonText(parseError));
        return std::nullopt;
    }
    return json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array());
}

std::optional<QJsonValue> QVCommonFileCreator::decodeCSFFile(const QString &path, QString *error,
                                                             const CsfLimits &limits)
{
    const std::optional<QByteArray> bytes = CsfDecoder::readFile(path, limits, error);
    if (!bytes)
        return std::nullopt;
    return decodeCSF(*bytes, error, limits);
}
