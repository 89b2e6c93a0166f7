#pragma once

#include "devices/Device.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Writes the spreadsheet (xlsx) reports: the workbook of one reading (data sheet with the
// report head, alarm table, statistics and records; the graph picture; the signatures and
// the audit entries of the stored data set) and the overview workbook of several readings
// shown side by side. Holds no state: create one per export. Runs on the caller's thread
// and reads the local store for signatures and audit entries.
//
// Both operations write the workbook beside `path` and rename it into place when it is
// complete; on failure they return false, leave any older file at `path` as it was, and
// give the translated reason in `error`.
class ExcelCreator
{
public:
    // "%dD %dH %dM %dS"; parts truncate toward zero, so -61 gives "0D 0H -1M -1S".
    QString formatDelay(qint32 seconds) const;

    // The workbook of one reading. `list` holds the records to tabulate in time order
    // (the whole reading or its filtered part); `isCaculate` says the statistics were
    // recomputed for it. `encryption` protects the data, picture and audit sheets.
    // An empty `list` is refused with "没有数据".
    bool exportXls(const QString &path, bool encryption, bool isCaculate, const Device &device,
                   const QString &imgPath, const DeviceDataRecordList &list, QString *error = nullptr);

    // The overview workbook of several readings, in display order. The records of each
    // reading between `filterStart` and `filterEnd` (inclusive; absent: no bound) fill the
    // data sheet. The overview sheet is always protected and the others never are, so
    // `encryption` is not read. An empty list of readings is refused with "没有数据".
    bool exportXlsMulti(const QString &path, bool encryption, const QList<DevicePtr> &devices,
                        const QString &imgPath, const std::optional<QDateTime> &filterStart,
                        const std::optional<QDateTime> &filterEnd, QString *error = nullptr);
};
