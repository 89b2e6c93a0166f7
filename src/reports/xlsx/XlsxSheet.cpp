#include "reports/xlsx/XlsxSheet.h"

#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcXlsx)

namespace {

// The password of protected report sheets. It only keeps a reader from editing the sheet
// by accident: spreadsheet programs store a 16-bit hash of it in the file.
constexpr char kSheetPassword[] = "Rm4#Kp9!Ts";

// The longest text a spreadsheet cell holds.
constexpr qsizetype kMaxCellText = 32767;

// A longer text is cut to fit and ends with an ellipsis, so that a cut audit entry or
// remark does not read as whole; a character written as two units is not split.
QByteArray cellText(const QString &text)
{
    if (text.size() <= kMaxCellText)
        return text.toUtf8();
    qsizetype end = kMaxCellText - 1;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return (text.left(end) + QChar(0x2026)).toUtf8();
}

} // namespace

void XlsxSheet::text(lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format)
{
    const QByteArray bytes = cellText(text);
    utf8(row, col, bytes.constData(), format);
}

void XlsxSheet::utf8(lxw_row_t row, lxw_col_t col, const char *text, lxw_format *format)
{
    if (!m_sheet)
        return;
    const lxw_error error = (text && *text) ? worksheet_write_string(m_sheet, row, col, text, format)
                                            : worksheet_write_blank(m_sheet, row, col, format);
    m_book.noteError(error, "write a cell");
}

void XlsxSheet::number(lxw_row_t row, lxw_col_t col, double value, lxw_format *format)
{
    if (m_sheet)
        m_book.noteError(worksheet_write_number(m_sheet, row, col, value, format), "write a number");
}

void XlsxSheet::merge(lxw_row_t row, lxw_col_t first, lxw_col_t last, const QString &text, lxw_format *format)
{
    if (!m_sheet)
        return;
    const QByteArray bytes = cellText(text);
    m_book.noteError(worksheet_merge_range(m_sheet, row, first, row, last, bytes.constData(), format),
                     "merge cells");
}

void XlsxSheet::setColumns(lxw_col_t first, lxw_col_t last, double width)
{
    if (m_sheet)
        m_book.noteError(worksheet_set_column(m_sheet, first, last, width, nullptr), "set column widths");
}

void XlsxSheet::protect()
{
    if (m_sheet)
        worksheet_protect(m_sheet, kSheetPassword, nullptr);
}

void XlsxSheet::insertPicture(const QString &path)
{
    if (!m_sheet || path.isEmpty())
        return;
    const QByteArray file = QFile::encodeName(path);
    const lxw_error error = worksheet_insert_image(m_sheet, 0, 0, file.constData());
    if (error != LXW_NO_ERROR)
        qCInfo(lcXlsx) << "graph picture" << path << "not inserted:" << lxw_strerror(error);
}
