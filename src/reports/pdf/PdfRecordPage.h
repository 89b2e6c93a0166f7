#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "reports/common/ReportValues.h"

#include <QString>

#include <span>

class Device;
class PdfDocument;
struct PdfPageContext;

// The record pages of the data report: up to 355 records a page in five blocks of 71 rows,
// each row the time (the date on the first row and where the day changes), the temperature
// and, for loggers with a second channel, the humidity or second temperature. Marked
// records print green, readings beyond the first limits red or blue.
class PdfRecordPage
{
public:
    static constexpr int kBlocks = 5;
    static constexpr int kRowsPerBlock = 71;

    // Everything that stays the same for every page of one report.
    explicit PdfRecordPage(const Device &device);

    // Draws one complete page: `records` (1 to 355) printed as page number `pageNumber`.
    void draw(PdfDocument &document, const PdfPageContext &context, int pageNumber,
              std::span<const DeviceDataRecord> records) const;

private:
    QString m_unit;
    QString m_secondTitle;
    bool m_secondChannel = false;
    ReportValues::SampleRules m_rules;
    ReportValues::ColourLimits m_limits;
    ReportValues::MarkedRecords m_marks;
};
