#pragma once

#include "foundation/store/StoreEntities.h"
#include "reports/common/DisplayDates.h"
#include "reports/xlsx/ReportFormats.h"

#include <QList>

class Device;

// What the local store holds for a reading: its signatures and its audit entries, oldest
// first. Fetched before the workbook is written, so that a store that cannot be read fails
// the export instead of leaving the signatures out unnoticed.
struct StoredTrail
{
    QList<DeviceLabel> signatures;
    QList<UserLog> auditEntries;

    // False with the translated reason when the store could not be read.
    bool fetch(const Device &device, QString *error);
};

// The graph picture at A1; a file that cannot be read leaves the sheet empty.
void writePictureSheet(XlsxBook &book, const QString &imgPath, bool protect);
// The signatures of the stored data set (added only when there is one); never protected.
void writeSignatureSheet(XlsxBook &book, const ReportFormats &formats, const DisplayDates &dates,
                         const QList<DeviceLabel> &signatures);
// The audit entries of the reading's run (added only when there is one).
void writeAuditSheet(XlsxBook &book, const ReportFormats &formats, const DisplayDates &dates,
                     const QList<UserLog> &entries, bool protect);
