#include "reports/files/CsfDocumentParse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace {

const QString kRecordsMember = QStringLiteral("Records");

bool parseCancelled(const CsfDocumentParse::Control &control)
{
    return control.cancel && control.cancel->load();
}

CsfDocumentParse::Result parsedWhole(const QByteArray &text, const CsfDocumentParse::Control &control)
{
    CsfDocumentParse::Result result;
    const QJsonDocument json = QJsonDocument::fromJson(CsfDocumentParse::withOpeningMarksEscaped(text), &result.error);
    if (json.isNull())
        return result;
    result.outcome = CsfDocumentParse::Outcome::Parsed;
    result.document = json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array());
    if (control.progress)
        control.progress(text.size(), text.size());
    return result;
}

// The entries between two cuts, as an array of their own.
std::optional<QJsonArray> sliceEntries(const QByteArray &text, qint64 from, qint64 to)
{
    QByteArray slice;
    slice.reserve(qsizetype(to - from) + 2);
    slice.append('[').append(text.constData() + from, qsizetype(to - from)).append(']');
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(CsfDocumentParse::withOpeningMarksEscaped(std::move(slice)), &error);
    if (json.isNull() || !json.isArray())
        return std::nullopt;
    return json.array();
}

} // namespace

namespace CsfDocumentParse {

QByteArray withOpeningMarksEscaped(QByteArray text)
{
    static const QByteArray raw = QByteArrayLiteral("\"\xEF\xBB\xBF");
    if (!text.contains(raw))
        return text;
    return text.replace(raw, QByteArrayLiteral("\"\\ufeff"));
}

Result parse(const QByteArray &text, const JsonShape::Slices &records, const Control &control)
{
    Result cancelled;
    cancelled.outcome = Outcome::Cancelled;
    if (parseCancelled(control))
        return cancelled;
    const qint64 size = text.size();
    const bool fits = records.lists == 1 && records.open >= 0 && records.close > records.open
                      && records.close < size && records.closer == ']';
    if (!fits)
        return parsedWhole(text, control);

    // The document with an empty list in place of the records, parsed on a thread of its own
    // while this one parses the records: where signatures and audit entries by the hundred
    // thousand precede the records, the two take about as long as each other.
    QByteArray skeleton;
    skeleton.reserve(qsizetype(size - (records.close - records.open - 1)));
    skeleton.append(text.constData(), qsizetype(records.open))
        .append("[]")
        .append(text.constData() + records.close + 1, qsizetype(size - records.close - 1));
    // The text outside the list, and its opening bracket; each slice then counts its cut.
    const qint64 outside = skeleton.size() - 1;
    std::atomic<bool> skeletonRefused{false};
    // Where no thread can be started, the rest is parsed here after the records.
    std::future<std::optional<QJsonObject>> parsingSkeleton =
        std::async(std::launch::async | std::launch::deferred, [&skeletonRefused, skeleton = std::move(skeleton)]() mutable {
            QJsonParseError error{};
            const QJsonDocument json = QJsonDocument::fromJson(withOpeningMarksEscaped(std::move(skeleton)), &error);
            // A later member of the same name would be the one the whole text keeps.
            if (json.isNull() || !json.isObject() || json.object().value(kRecordsMember) != QJsonValue(QJsonArray())) {
                skeletonRefused = true;
                return std::optional<QJsonObject>();
            }
            return std::optional<QJsonObject>(json.object());
        });

    std::vector<qint64> ends = records.cuts;
    ends.push_back(records.close);
    QJsonArray entries;
    qint64 parsed = 0;
    qint64 from = records.open + 1;
    for (const qint64 to : ends) {
        // The whole text is parsed again when the skeleton is refused: no slice is worth more.
        if (skeletonRefused)
            break;
        if (parseCancelled(control))
            return cancelled; // the future waits for the skeleton's thread
        const std::optional<QJsonArray> slice = sliceEntries(text, from, to);
        // Nothing between two commas, or after the last, is no valid JSON either.
        if (!slice || (slice->isEmpty() && ends.size() > 1)) {
            parsingSkeleton.wait();
            return parsedWhole(text, control);
        }
        for (const QJsonValue &entry : *slice)
            entries.append(entry);
        parsed += to - from + 1;
        if (control.progress)
            control.progress(parsed, size);
        from = to + 1;
    }
    std::optional<QJsonObject> skeletonObject = parsingSkeleton.get();
    if (!skeletonObject)
        return parsedWhole(text, control);
    QJsonObject top = std::move(*skeletonObject);
    if (control.progress)
        control.progress(parsed + outside, size);
    top.insert(kRecordsMember, entries);
    Result result;
    result.outcome = Outcome::Parsed;
    result.document = top;
    return result;
}

} // namespace CsfDocumentParse
