#pragma once

#include "reports/files/JsonShape.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonParseError>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// Reading a CSF file's JSON text out of its container, with a view on the reading: how far
// the inflating is, a cancel that stops it, and what the counting learnt of the text on the
// way (where its records lie, about how many entries it holds). QVCommonFileCreator's
// decoders and its import are built on it.
namespace CsfDecoder {

struct Watch
{
    // Bytes of the text inflated, of those expected; a mebibyte at a time.
    std::function<void(qint64 inflated, qint64 expected)> progress;
    // May be set from any thread; seen between two mebibytes.
    const std::atomic<bool> *cancel = nullptr;
};

struct Text
{
    // The JSON text; nothing when the file does not read (the reason in the error) or the
    // reading was cancelled.
    std::optional<QByteArray> text;
    bool cancelled = false;
    // Where the top object's "Records" lie, for parsing them a slice at a time.
    JsonShape::Slices records;
    // About how many records, and signatures and audit entries, the text holds.
    qint64 recordCount = 0;
    qint64 entryCount = 0;
};

// The text of a CSF file in memory, within `limits`.
Text decodeText(QByteArrayView file, QString *error, const CsfLimits &limits, const Watch &watch = {});

// The bytes of a CSF file on disk; a file far larger than any document is not read.
std::optional<QByteArray> readFile(const QString &path, const CsfLimits &limits, QString *error);

// Why a text is no JSON document, translated, with where the fault lies.
QString invalidJsonText(const QJsonParseError &parseError);

} // namespace CsfDecoder
