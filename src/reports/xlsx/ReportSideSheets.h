#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "foundation/store/StoreEntities.h"
#include "reports/common/DisplayDates.h"
#include "reports/xlsx/ReportFormats.h"

#include <QList>
#include <QStringList>

class Device;

// What the local store holds for a reading: its signatures and its audit entries, oldest
// first. Fetched before the workbook is written, so that a store that cannot be read fails
// the export instead of leaving the signatures out unnoticed.
struct StoredTrail
{
    QList<DeviceLabel> signatures;
    // What the workbook shows otherwise than the reading they were made on
    // (DataSetEntries::signedOnNotes), written below them.
    QStringList signedOn;
    QList<UserLog> auditEntries;

    // False with the translated reason when the store could not be read. `exported`: the
    // records the workbook lists (none: all of the reading's).
    bool fetch(const Device &device, QString *error, const DeviceDataRecordList *exported = nullptr);
};

// The graph picture at A1; a file that cannot be read leaves the sheet empty.
void writePictureSheet(XlsxBook &book, const QString &imgPath, bool protect);
// The signatures of the stored data set (added only when there is one); never protected.
void writeSignatureSheet(XlsxBook &book, const ReportFormats &formats, const DisplayDates &dates,
                         const QList<DeviceLabel> &signatures, const QStringList &signedOn = {});
// The audit entries of the reading's run (added only when there is one).
void writeAuditSheet(XlsxBook &book, const ReportFormats &formats, const DisplayDates &dates,
                     const QList<UserLog> &entries, bool protect);
