/*
 * Adds the cell formats to a book and hands back the pointers, which belong to that workbook and
 * must not be used with another or after it is gone.
 */
#include "reports/xlsx/ReportFormats.h"

namespace {

constexpr int kBlue = 0x0000FF;
constexpr int kRed = 0xFF0000;
constexpr int kLime = 0x00FF00;

} // namespace

ReportFormats ReportFormats::all(XlsxBook &book)
{
    ReportFormats f;
    f.title = book.addFormat(LXW_ALIGN_CENTER, 18, kBlue);
    f.creation = book.addFormat(LXW_ALIGN_RIGHT, 14);
    f.section = book.addFormat(LXW_ALIGN_LEFT, 14);
    f.body = book.addFormat(LXW_ALIGN_LEFT, 10);
    f.high = book.addFormat(LXW_ALIGN_LEFT, 10, kRed);
    f.low = book.addFormat(LXW_ALIGN_LEFT, 10, kBlue);
    f.mark = book.addFormat(LXW_ALIGN_LEFT, 10, kLime);
    return f;
}

ReportFormats ReportFormats::titleAndBody(XlsxBook &book)
{
    // The other five pointers stay null, so writers given this set should use only title and body.
    ReportFormats f;
    f.title = book.addFormat(LXW_ALIGN_CENTER, 18, kBlue);
    f.body = book.addFormat(LXW_ALIGN_LEFT, 10);
    return f;
}
