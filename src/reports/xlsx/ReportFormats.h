#pragma once

#include "reports/xlsx/XlsxBook.h"

// The cell formats of the report workbooks, all vertically centred, in the order they are
// added to the workbook.
struct ReportFormats
{
    lxw_format *title = nullptr;    // centred, blue, 18
    lxw_format *creation = nullptr; // right, 14
    lxw_format *section = nullptr;  // left, 14
    lxw_format *body = nullptr;     // left, 10
    lxw_format *high = nullptr;     // left, red, 10
    lxw_format *low = nullptr;      // left, blue, 10
    lxw_format *mark = nullptr;     // left, lime green, 10

    // The seven formats of the one-reading workbook.
    static ReportFormats all(XlsxBook &book);
    // The title and body formats of the overview workbook.
    static ReportFormats titleAndBody(XlsxBook &book);
};
