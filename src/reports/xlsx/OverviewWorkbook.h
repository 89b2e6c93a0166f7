#pragma once

#include "reports/xlsx/XlsxBook.h"

#include <QDateTime>
#include <QList>

#include <optional>

class Device;

// The overview workbook of several readings: the overview sheet (two columns per reading,
// always protected), the data sheet (three columns per reading, the records inside the
// filter aligned by position) and the graph sheet. `readings` is not empty.
void writeOverviewWorkbook(XlsxBook &book, const QList<const Device *> &readings, const QString &imgPath,
                           const std::optional<QDateTime> &filterStart, const std::optional<QDateTime> &filterEnd);
