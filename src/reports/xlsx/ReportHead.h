#pragma once

#include "reports/common/DisplayDates.h"
#include "reports/xlsx/ReadingFacts.h"
#include "reports/xlsx/ReportFormats.h"
#include "reports/xlsx/XlsxSheet.h"

// The top of the data sheet of the one-reading workbook: title, creation time, then the
// device, trip and configuration fields (USB loggers also their marked records).
// Returns the row where the head ends; the tables continue below it.
lxw_row_t writeReportHead(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts,
                          const DisplayDates &dates);
