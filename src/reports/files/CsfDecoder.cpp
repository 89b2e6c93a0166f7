/*
 * Takes a CSF file apart down to its JSON text and refuses it as soon as damage or excess shows.
 * The header tells how long the payload is and whether it is complemented and zipped. The text
 * then passes piece by piece through one JsonShape, which counts it against bounds made from
 * CsfLimits and notes where the records lie, while the same callback looks for a cancel and tells
 * progress. A failure comes back as no text with a translated reason, a cancel as no text with its
 * flag set and no reason. The JSON is not parsed here; the caller does that and can ask for the
 * wording of a syntax error.
 */
#include "reports/files/CsfDecoder.h"

#include "foundation/ErrorReport.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "reports/files/ByteComplement.h"
#include "reports/files/CsfHeader.h"
#include "reports/files/MemoryZip.h"

#include <QFile>

#include <algorithm>

namespace {

// The same name as the encoder's kMemberName, which is a separate constant: change the two
// together.
const QByteArray kDocumentMember = QByteArrayLiteral("csf.data");

// A text that is not zipped is counted in pieces as well, so that it is watched alike.
constexpr qsizetype kUnzippedPiece = 1 << 20;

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

QString zipFailureText(MemoryZip::Failure failure)
{
    switch (failure) {
    case MemoryZip::Failure::NoDocument:
        return localizedString(QStringLiteral("CSF文件中没有数据"));
    case MemoryZip::Failure::TooLarge:
        return localizedString(QStringLiteral("CSF文件中的数据过大"));
    // Refused would land here too, but decodeText() words that case itself, as only the counter
    // knows which bound was passed.
    default:
        return localizedString(QStringLiteral("CSF文件的压缩数据已损坏"));
    }
}

// The lists of the format, in the order shapeBounds() gives them.
enum ListIndex { RecordList, MarkList, SignList, LogList };

JsonShape::Bounds shapeBounds(const CsfLimits &limits)
{
    JsonShape::Bounds bounds;
    // A record is an object of its own, so the bound grows with the records allowed, and the
    // allowance covers the rest of the document. With 1000 records and an allowance of 50, for
    // example, 1050 objects and arrays may occur.
    bounds.maxContainers = limits.maxRecords + limits.containerAllowance;
    // Grows the same way: 10 values a record, 1000 records and an allowance of 500 would give
    // 10500.
    bounds.maxValues = limits.valueAllowance + limits.valuesPerRecord * limits.maxRecords;
    bounds.maxBytes = limits.maxDocumentBytes;
    bounds.maxDepth = limits.maxDepth;
    bounds.maxStringBytes = limits.maxStringBytes;
    bounds.maxStringTotal = limits.maxStringTotal;
    bounds.maxGapBytes = limits.maxGapBytes;
    bounds.maxMembers = limits.maxMembers;
    bounds.maxEntryMembers = limits.maxEntryMembers;
    bounds.maxArrayEntries = limits.maxArrayEntries;
    // The top object's records are noted for parsing them a slice at a time.
    bounds.lists = {{QByteArrayLiteral("Records"), limits.maxRecords, true, 0, true},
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
    // An excess without a wording of its own is told as too much data, without the number.
    default:
        return zipFailureText(MemoryZip::Failure::TooLarge);
    }
}

// Without a flag in the watch the reading cannot be cancelled.
bool decodeCancelled(const CsfDecoder::Watch &watch)
{
    return watch.cancel && watch.cancel->load();
}

} // namespace

namespace CsfDecoder {

Text decodeText(QByteArrayView file, QString *error, const CsfLimits &limits, const Watch &watch)
{
    Text decoded;
    const std::optional<CsfHeader::Fields> header = CsfHeader::read(file);
    if (!header) {
        reportFailure(error, localizedString(QStringLiteral("CSF文件不完整：缺少文件头")));
        return decoded;
    }
    // 64-bit arithmetic: a length near 2^32 must not wrap round to a small number.
    const qint64 end = qint64(CsfHeader::Size) + qint64(header->payloadLength);
    // Only a payload shorter than promised is refused. Bytes after it are ignored: with 100 bytes
    // behind the header and a length of 90, the first 90 are read. The test also keeps the copy
    // below inside `file`.
    if (end > qint64(file.size())) {
        reportFailure(error, localizedString(QStringLiteral("CSF文件不完整：数据比文件头所写的短")));
        return decoded;
    }
    // A copy, because the complement is undone in place and `file` is only a view of the caller's
    // bytes.
    QByteArray payload(file.data() + CsfHeader::Size, qsizetype(header->payloadLength));
    if (header->complemented == 1)
        ByteComplement::complementInPlace(payload);

    // What the text holds is counted as it inflates: a document that would take gigabytes
    // to build is refused before it is whole. The cancel is seen between two pieces.
    JsonShape shape(shapeBounds(limits));
    bool cancelled = false;
    // A false return stops the reading for one of two reasons, and `cancelled` tells them apart
    // afterwards, so that a cancel is not reported as a faulty file. The cancel is looked at
    // before a piece is counted, and progress is told after, so the figure includes the piece just
    // seen.
    const auto inspect = [&](QByteArrayView piece, qint64 expected) {
        if (decodeCancelled(watch)) {
            cancelled = true;
            return false;
        }
        if (!shape.add(piece))
            return false;
        if (watch.progress)
            watch.progress(shape.bytes(), expected);
        return true;
    };
    // Only 0 means plain text; any other value is read as a zip. The complement flag above works
    // the other way round, where only 1 counts.
    if (header->zipped == 0) {
        // The size is known at once here, so it is tested before any counting. In the zipped
        // branch readDocument() is given the same limit.
        if (payload.size() > limits.maxDocumentBytes) {
            reportFailure(error, zipFailureText(MemoryZip::Failure::TooLarge));
            return decoded;
        }
        // A payload of 2.5 MiB goes through as three pieces, of 1, 1 and 0.5 MiB. An empty one
        // goes through none and comes back as an empty text, which the JSON parse then refuses.
        for (qsizetype at = 0; at < payload.size(); at += kUnzippedPiece) {
            if (!inspect(QByteArrayView(payload).sliced(at, std::min(kUnzippedPiece, payload.size() - at)), payload.size())) {
                decoded.cancelled = cancelled;
                if (!cancelled)
                    reportFailure(error, shapeFailureText(shape));
                return decoded;
            }
        }
        decoded.text = std::move(payload);
    } else {
        MemoryZip::Failure failure = MemoryZip::Failure::None;
        decoded.text = MemoryZip::readDocument(payload, kDocumentMember, limits.maxDocumentBytes, &failure, inspect);
        if (!decoded.text) {
            decoded.cancelled = cancelled;
            // A refused piece was turned down by `inspect`, so the counter words the reason; other
            // failures are the archive's own.
            if (!cancelled)
                reportFailure(error, failure == MemoryZip::Failure::Refused ? shapeFailureText(shape)
                                                                            : zipFailureText(failure));
            return decoded;
        }
    }
    // These are byte positions in `text` as it stands, so the text must reach
    // CsfDocumentParse::parse() unaltered. Escaping the opening marks first would move what
    // follows the first one by three bytes, as the three raw bytes become six characters.
    decoded.records = shape.slices();
    decoded.recordCount = shape.listEntries(RecordList);
    // Signatures and audit entries are counted as one sum; the marked records are in neither
    // count.
    decoded.entryCount = shape.listEntries(SignList) + shape.listEntries(LogList);
    return decoded;
}

std::optional<QByteArray> readFile(const QString &path, const CsfLimits &limits, QString *error)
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
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even when the reading breaks off, so the error is looked at
    // before the bytes are handed on. Otherwise a read error would later be told as an incomplete
    // CSF file.
    if (file.error() != QFileDevice::NoError) {
        reportFailure(error,
                      localizedString(QStringLiteral("文件读取失败"))
                          + QStringLiteral(": %1 (%2)").arg(path, fileErrorText(file)));
        return std::nullopt;
    }
    return bytes;
}

QString invalidJsonText(const QJsonParseError &parseError)
{
    return localizedString(QStringLiteral("CSF文件中的数据不是有效的JSON"))
           + QStringLiteral(" (%1)").arg(jsonProblemText(parseError));
}

} // namespace CsfDecoder
