/*
 * Puts the summary page's grey heading bars and single texts on the row y names. None of these
 * methods moves y, so callers step it down between rows.
 */
#include "reports/pdf/PdfSummaryBlocks.h"

using Colors = PdfCanvas::Colors;

void SummaryCursor::band(const QString &heading, qreal headingSize, qreal height, qreal headingRise)
{
    canvas.drawHLine(QPointF(60, y), QPointF(540, y), height, Colors::lightGray());
    canvas.drawText(heading, Colors::black(), headingSize, QPointF(70, y + headingRise));
}

void SummaryCursor::label(const QString &text, qreal x, qreal size)
{
    canvas.drawText(text, Colors::black(), size, QPointF(x, y));
}

void SummaryCursor::value(const QString &text, qreal x, qreal size)
{
    canvas.drawText(text, size, x, y);
}
