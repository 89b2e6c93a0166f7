#pragma once

#include <QString>

#include <optional>

// The four files the device page exports, by the index the format chooser reports.
enum class ExportFormat : quint32 {
    Pdf = 0,
    Spreadsheet = 1,
    Acvn = 2,
    Csf = 3,
};

namespace ExportFormats {

// The format of a chooser index; nothing for an index above 3.
std::optional<ExportFormat> fromIndex(quint64 index);
// The file extension the save dialog allows: "pdf", "xlsx", "acvn", "csf".
QString extension(ExportFormat format);
// The untranslated name the messages and the audit entry use: "PDF", "EXCEL", "ACVN", "CSF".
QString typeText(ExportFormat format);
// The save dialog's file-type filter, e.g. "PDF (*.pdf)".
QString nameFilter(ExportFormat format);

} // namespace ExportFormats
