#pragma once

#include "reports/xlsx/XlsxBook.h"

#include <QString>

// Writes the cells of one sheet as the reports need them: texts as strings (an empty or
// absent text leaves the cell blank but formatted), counts as numbers.
// The report sheets' columns by letter, as the layout tables name them.
namespace SheetColumn {
inline constexpr lxw_col_t A = 0, B = 1, C = 2, D = 3, E = 4;
} // namespace SheetColumn

class XlsxSheet
{
public:
    XlsxSheet(XlsxBook &book, lxw_worksheet *sheet)
        : m_book(book)
        , m_sheet(sheet)
    {
    }

    lxw_worksheet *sheet() const { return m_sheet; }

    void text(lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format);
    // UTF-8 text; `text` must stay NUL-terminated.
    void utf8(lxw_row_t row, lxw_col_t col, const char *text, lxw_format *format);
    void number(lxw_row_t row, lxw_col_t col, double value, lxw_format *format);
    // `text` across columns first..last of one row.
    void merge(lxw_row_t row, lxw_col_t first, lxw_col_t last, const QString &text, lxw_format *format);
    void setColumns(lxw_col_t first, lxw_col_t last, double width);
    // Sheet protection with the reports' password and the default options.
    void protect();
    // The picture at A1 at its own size; a file that cannot be read leaves the sheet empty.
    void insertPicture(const QString &path);

private:
    XlsxBook &m_book;
    lxw_worksheet *m_sheet;
};
