/*
 * Converts between a plain index, the export format and the format's display texts. Nothing here
 * keeps state; the filter text is put together from the two switch lookups, so a new format needs
 * a case in both.
 */
#include "pages/devicepage/export/ExportFormat.h"

namespace ExportFormats {

std::optional<ExportFormat> fromIndex(quint64 index)
{
    // Compared in 64 bits before the narrowing cast, so 4294967296 is refused rather than wrapping
    // round to 0, Pdf.
    if (index > quint64(ExportFormat::Csf))
        return std::nullopt;
    return ExportFormat(quint32(index));
}

QString extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Spreadsheet: return QStringLiteral("xlsx");
    case ExportFormat::Acvn: return QStringLiteral("acvn");
    case ExportFormat::Csf: return QStringLiteral("csf");
    }
    return QString();
}

QString typeText(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("PDF");
    case ExportFormat::Spreadsheet: return QStringLiteral("EXCEL");
    case ExportFormat::Acvn: return QStringLiteral("ACVN");
    case ExportFormat::Csf: return QStringLiteral("CSF");
    }
    return QString();
}

QString nameFilter(ExportFormat format)
{
    return QStringLiteral("%1 (*.%2)").arg(typeText(format), extension(format));
}

} // namespace ExportFormats
