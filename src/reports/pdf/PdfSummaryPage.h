#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QString>

class Device;
class PdfCanvas;
struct PdfPageContext;

// The first page of the data report: title, device, trip, configuration and mark blocks,
// the alarm table, the statistics, the graph picture and the footer. The page is drawn top
// down with one cursor, so each block starts where the one above it ended.
class PdfSummaryPage
{
public:
    struct Input
    {
        const Device &device;
        // The records this report lists (a filtered export lists fewer than the device holds).
        const DeviceDataRecordList &records;
        // The statistics were recomputed for those records.
        bool isCaculate = false;
        // The graph picture; a file that cannot be read draws nothing.
        QString imagePath;
    };

    static void draw(PdfCanvas &canvas, const PdfPageContext &context, const Input &input);
};
