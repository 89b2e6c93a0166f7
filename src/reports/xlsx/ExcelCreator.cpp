/*
 * Runs the two spreadsheet exports and decides when each may start and whether it succeeded. Both
 * refuse input with nothing to report before a workbook exists, then open a book, hand it to the
 * sheet writers and report success only once the book has closed without error. For a single
 * reading, the row number returned by each table writer is passed to the next, so the tables stack
 * down one sheet.
 */
#include "reports/xlsx/ExcelCreator.h"

#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/DisplayDates.h"
#include "reports/common/ReportValues.h"
#include "reports/xlsx/OverviewWorkbook.h"
#include "reports/xlsx/ReadingFacts.h"
#include "reports/xlsx/ReportFormats.h"
#include "reports/xlsx/ReportHead.h"
#include "reports/xlsx/ReportSideSheets.h"
#include "reports/xlsx/ReportTables.h"
#include "reports/xlsx/XlsxSheet.h"

using namespace Qt::StringLiterals;

namespace {

} // namespace

QString ExcelCreator::formatDelay(qint32 seconds) const
{
    return ReportValues::daysDuration(seconds);
}

bool ExcelCreator::exportXls(const QString &path, bool encryption, bool isCaculate, const Device &device,
                             const QString &imgPath, const DeviceDataRecordList &list, QString *error)
{
    // The statistics block reads the first and the last record of the list.
    if (list.isEmpty())
        return reportFailure(error, localizedString(u"没有数据"_s));
    // Fetched before the book is created, so a failure here returns with no workbook begun.
    StoredTrail trail;
    if (!trail.fetch(device, error, &list))
        return false;

    // The record sheet may hold a million rows: stream them to disk as they are written.
    XlsxBook book(path, true);
    if (!book.isOpen())
        return reportFailure(error, book.errorString());

    XlsxSheet data(book, book.addSheet(localizedString(u"数据表"_s)));
    data.setColumns(0, 5, 30);
    if (encryption)
        data.protect();
    const ReportFormats formats = ReportFormats::all(book);
    const DisplayDates dates;
    const ReadingFacts facts(device);

    // Rows are streamed out as they are written, so these calls must run from the top of the sheet
    // down, each starting from the row the previous one returned.
    lxw_row_t row = writeReportHead(data, formats, facts, dates);
    row = writeAlarmTable(data, formats, facts, row);
    row = writeStatistics(data, formats, facts, dates, isCaculate, list, row);
    writeRecordTable(data, formats, facts, dates, list, row);

    writePictureSheet(book, imgPath, encryption);
    writeSignatureSheet(book, formats, dates, trail.signatures, trail.signedOn);
    writeAuditSheet(book, formats, dates, trail.auditEntries, encryption);

    if (!book.close())
        return reportFailure(error, book.errorString());
    return true;
}

bool ExcelCreator::exportXlsMulti(const QString &path, bool /*encryption*/, const QList<DevicePtr> &devices,
                                  const QString &imgPath, const std::optional<QDateTime> &filterStart,
                                  const std::optional<QDateTime> &filterEnd, QString *error)
{
    // Borrowed pointers: `devices` keeps the readings alive during the call. Null entries are
    // dropped, so a list of nulls is refused like an empty one.
    QList<const Device *> readings;
    for (const DevicePtr &device : devices) {
        if (device)
            readings.append(device.get());
    }
    if (readings.isEmpty())
        return reportFailure(error, localizedString(u"没有数据"_s));

    // Not streamed, because the overview workbook is filled reading by reading and returns to the
    // top rows for each.
    XlsxBook book(path, false);
    if (!book.isOpen())
        return reportFailure(error, book.errorString());
    writeOverviewWorkbook(book, readings, imgPath, filterStart, filterEnd);
    if (!book.close())
        return reportFailure(error, book.errorString());
    return true;
}
