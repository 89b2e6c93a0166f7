#pragma once

#include "reports/files/JsonShape.h"

#include <QByteArray>
#include <QJsonParseError>
#include <QJsonValue>

#include <atomic>
#include <functional>

// Parsing a CSF document's JSON text a piece at a time, so that a long parse reports how far
// it is and stops when cancelled: its records, nearly all of a large document, are parsed a
// slice of about a mebibyte at a time where the counting of the text (JsonShape) noted them.
namespace CsfDocumentParse {

struct Control
{
    // Bytes of the text parsed, of all of them; after each slice.
    std::function<void(qint64 parsed, qint64 total)> progress;
    // May be set from any thread; looked at before each slice.
    const std::atomic<bool> *cancel = nullptr;
};

enum class Outcome { Parsed, Invalid, Cancelled };

struct Result
{
    Outcome outcome = Outcome::Invalid;
    QJsonValue document;   // the top object or array when parsed
    QJsonParseError error{}; // what is wrong with an invalid text, where in the whole text
};

// The document of `text`, as QJsonDocument::fromJson() gives it. The top object's "Records"
// are parsed in the slices `records` tells; a text the slices do not fit (no such list, or
// more than one; no valid JSON) is parsed whole, and so is every text that is not valid, so
// that its fault is told where the whole text has it. The rest of the document is parsed on a
// thread of its own meanwhile; progress and cancel are still told and seen on the caller's.
Result parse(const QByteArray &text, const JsonShape::Slices &records, const Control &control = {});

// `text` with each byte-order mark that opens a string written as its escape "\uFEFF". Qt's
// JSON reader drops the mark where it stands raw at a string's start (and only there), and its
// writer writes it raw: a text beginning with U+FEFF would lose it in every file written and
// every file read. A quote before the mark is a string's opening one or an escaped one inside
// a string; the escape is the same character in either. `text` itself when it holds none.
QByteArray withOpeningMarksEscaped(QByteArray text);

} // namespace CsfDocumentParse
