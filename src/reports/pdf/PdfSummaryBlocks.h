#pragma once

#include "reports/common/ReportValues.h"
#include "reports/pdf/PdfCanvas.h"
#include "reports/pdf/PdfPageFrame.h"
#include "reports/pdf/PdfSummaryPage.h"

#include <QString>

class DeviceConfig;

// The state shared by the blocks of the summary page while it is drawn: the cursor y (the
// row being drawn, in page points, only ever moving down) and the conventions of the page.
struct SummaryCursor
{
    PdfCanvas &canvas;
    const PdfPageContext &context;
    const PdfSummaryPage::Input &input;
    const Device &device;
    const DeviceConfig &config;
    // The temperature unit every temperature on the page ends with.
    QString unit;
    // S and how the reading's samples read.
    ReportValues::SampleRules rules;
    // Loggers on the HID transport (bridged serial models included) get the fuller layout.
    bool usbForm = false;
    int y = 750;

    // A light-grey bar from x 60 to 540 whose lower edge is the cursor, with its heading.
    void band(const QString &heading, qreal headingSize = 12, qreal height = 18, qreal headingRise = 0);
    // Black texts on the cursor row.
    void label(const QString &text, qreal x, qreal size = 8);
    void value(const QString &text, qreal x, qreal size = 8);
};

// Title, device, trip, configuration and mark blocks (the upper half).
void drawSummaryDeviceBlocks(SummaryCursor &cursor);
// Alarm table with its state icon, statistics and the graph picture (the lower half).
void drawSummaryAlarmBlocks(SummaryCursor &cursor);
