#pragma once

#include <QtGlobal>

// How many pages of each kind a data report has and where each kind starts (page numbers
// are 1-based, as the footers print them): the summary page, then record pages of 355
// records, signature pages and audit pages of 40 entries each.
struct PdfPagePlan
{
    static constexpr qsizetype kRecordsPerPage = 355;
    static constexpr qsizetype kEntriesPerPage = 40;

    qsizetype recordPages = 0;
    qsizetype signaturePages = 0;
    qsizetype auditPages = 0;

    static PdfPagePlan forCounts(qsizetype records, qsizetype signatures, qsizetype auditEntries);
    static qsizetype pagesFor(qsizetype count, qsizetype perPage);

    qsizetype total() const { return 1 + recordPages + signaturePages + auditPages; }
    qsizetype firstRecordPage() const { return 2; }
    qsizetype firstSignaturePage() const { return 2 + recordPages; }
    qsizetype firstAuditPage() const { return 2 + recordPages + signaturePages; }
};
