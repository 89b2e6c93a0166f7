/*
 * Turns entry counts into page counts, rounding up: 356 records at 355 a page give (356 + 354) /
 * 355 = 2 pages, and zero gives none.
 */
#include "reports/pdf/PdfPagePlan.h"

qsizetype PdfPagePlan::pagesFor(qsizetype count, qsizetype perPage)
{
    return count <= 0 ? 0 : (count + perPage - 1) / perPage;
}

PdfPagePlan PdfPagePlan::forCounts(qsizetype records, qsizetype signatures, qsizetype auditEntries)
{
    PdfPagePlan plan;
    plan.recordPages = pagesFor(records, kRecordsPerPage);
    plan.signaturePages = pagesFor(signatures, kEntriesPerPage);
    plan.auditPages = pagesFor(auditEntries, kEntriesPerPage);
    return plan;
}
