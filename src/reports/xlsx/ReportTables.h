#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "reports/common/DisplayDates.h"
#include "reports/xlsx/ReadingFacts.h"
#include "reports/xlsx/ReportFormats.h"
#include "reports/xlsx/XlsxSheet.h"

// The tables below the report head of the one-reading workbook. Each starts on the row
// after `row` (the row where the previous part ended) and returns its own last row.

// Limits, delays, excursion time and count, and state of every alarm zone.
lxw_row_t writeAlarmTable(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts, lxw_row_t row);

// Extremes, averages, kinetic mean, time span and counts; `list` is not empty.
lxw_row_t writeStatistics(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts,
                          const DisplayDates &dates, bool recomputed, const DeviceDataRecordList &list, lxw_row_t row);

// One row per record of `list`, coloured by limit 1 of each channel and by the marks.
lxw_row_t writeRecordTable(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts,
                           const DisplayDates &dates, const DeviceDataRecordList &list, lxw_row_t row);
