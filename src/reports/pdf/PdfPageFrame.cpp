#include "reports/pdf/PdfPageFrame.h"

#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"
#include "reports/pdf/PdfCanvas.h"

namespace {

// Where the footer's file name must end: inside the page, with the margin printers keep.
constexpr qreal kFooterTextRight = PdfCanvas::kPageWidth - 20;

} // namespace

namespace PdfPageFrame {

void drawCreationHeader(PdfCanvas &canvas, const PdfPageContext &context)
{
    canvas.drawHLine(QPointF(60, 805), QPointF(540, 805), 1, PdfCanvas::Colors::black());
    const QString created = ReportValues::creationLine(format(context.creationTime));
    canvas.drawText(created, 8, context.rightTextX(), 810);
}

void drawFooter(PdfCanvas &canvas, const PdfPageContext &context, qsizetype pageNumber)
{
    canvas.drawHLine(QPointF(60, 30), QPointF(540, 30), 1, PdfCanvas::Colors::black());
    canvas.drawText(QStringLiteral("%1/%2").arg(pageNumber).arg(context.totalPages), 8, 300, 15);
    // A long name would run off the page: its middle gives way, its start and extension stay.
    const QString label = localizedString(QStringLiteral("文件名:%@"));
    const qreal labelWidth = canvas.textWidth(ReportValues::fillPlaceholders(label, {QString()}), 8);
    const QString fileName =
        canvas.elidedInMiddle(context.fileName, 8, kFooterTextRight - context.rightTextX() - labelWidth);
    canvas.drawText(ReportValues::fillPlaceholders(label, {fileName}), 8, context.rightTextX(), 15);
}

} // namespace PdfPageFrame
