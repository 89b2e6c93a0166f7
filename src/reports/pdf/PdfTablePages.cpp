/*
 * Lays out lists as ruled tables, one page for every 40 entries or part of them. The two public
 * drawing functions supply the title, the column positions and a callback that writes one row.
 * drawPages cuts the list into pages and binds the callback to the entries, and drawTablePage
 * opens a page, draws the frame, calls back for each row and closes the page. Row positions are
 * fixed, so a long cell grows upwards inside its row instead of pushing later rows down.
 */
#include "reports/pdf/PdfTablePages.h"

#include "foundation/Constants.h"
#include "foundation/AuditDetails.h"
#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfPageFrame.h"

#include <functional>

using Colors = PdfCanvas::Colors;

namespace {

// A column title and its left edge. The callers set titleX 3 points right of the line that opens
// the column, such as 128 for the separator at 125, and start the cells at the same x.
struct Column
{
    qreal titleX;
    QString title;
};

// One page of a table: frame, title, column titles and the rows [first, first + 40); a
// note (one line each) in the title's band, the title then moved to its left.
void drawTablePage(PdfDocument &document, const PdfPageContext &context, int pageNumber, const QString &title,
                   const QList<qreal> &separators, const QList<Column> &columns, qsizetype first, qsizetype count,
                   const std::function<void(qsizetype index, qreal y)> &drawRow, const QStringList &notes = {})
{
    document.beginPage();
    PdfCanvas &canvas = document.canvas();
    const QColor black = Colors::black();
    PdfPageFrame::drawCreationHeader(canvas, context);

    canvas.drawHLine(QPointF(65, 780), QPointF(535, 780), 18, Colors::lightGray());
    if (notes.isEmpty()) {
        canvas.drawText(title, black, 12, QPointF(270, 780));
    } else {
        canvas.drawText(title, black, 12, QPointF(70, 780));
        // One line each, the first on top.
        qreal y = 781;
        // Each note is drawn upwards from y and its height is added, so the list is walked
        // backwards to end with the first note on top. With two notes, the second stands at 781
        // and the first above it. The width of 355 ends at x 530, inside the frame at 535.
        for (auto note = notes.crbegin(); note != notes.crend(); ++note)
            y += canvas.drawTextUpwards(*note, black, 6, QPointF(175, y), 355);
    }
    // The title band lies between 798 and 780, the column titles between 780 and 762, and the
    // table ends at 42.
    for (qreal y : {798.0, 780.0, 762.0, 42.0})
        canvas.drawHLine(QPointF(65, y), QPointF(535, y), 0.5, black);
    for (qreal x : {65.0, 535.0})
        canvas.drawVLine(QPointF(x, 798), QPointF(x, 42), 0.5, black);
    // Separators start at 780 rather than 798, which keeps the title band in one piece.
    for (qreal x : separators)
        canvas.drawVLine(QPointF(x, 780), QPointF(x, 42), 0.5, black);
    for (const Column &column : columns)
        canvas.drawText(column.title, black, 10, QPointF(column.titleX, 762));

    for (int r = 0; r < PdfTablePages::kEntriesPerPage; ++r) {
        const qsizetype index = first + r;
        if (index >= count)
            break;
        // Row 0 has its lower line at 744 and row 39 at 744 - 702 = 42, exactly on the bottom
        // rule. The row height and kEntriesPerPage must therefore change together.
        const qreal y = 744 - 18 * r;
        canvas.drawHLine(QPointF(65, y), QPointF(535, y), 0.5, black);
        drawRow(index, y);
    }

    PdfPageFrame::drawFooter(canvas, context, pageNumber);
    document.endPage();
}

template<class Entry>
void drawPages(PdfDocument &document, const PdfPageContext &context, int firstPage, const QList<Entry> &entries,
               const QString &title, const QList<qreal> &separators, const QList<Column> &columns,
               const std::function<void(const Entry &, qsizetype index, qreal y)> &drawRow,
               const QStringList &notes = {})
{
    const qsizetype n = entries.size();
    // Rounds up: 0 entries give no page, 40 give 79 / 40 = 1 and 41 give 80 / 40 = 2.
    const qsizetype pages = (n + PdfTablePages::kEntriesPerPage - 1) / PdfTablePages::kEntriesPerPage;
    for (qsizetype p = 0; p < pages; ++p) {
        // The callback gets the index in the whole list, not on the page: the second page starts
        // at index 40, so the signature numbers run on across pages.
        drawTablePage(document, context, int(firstPage + p), title, separators, columns,
                      p * PdfTablePages::kEntriesPerPage, n,
                      [&](qsizetype index, qreal y) { drawRow(entries.at(index), index, y); }, notes);
    }
}

QString dateText(const std::optional<QDateTime> &date)
{
    return date ? format(*date) : QString();
}

} // namespace

namespace PdfTablePages {

void drawSignaturePages(PdfDocument &document, const PdfPageContext &context, int firstPage,
                        const QList<DeviceLabel> &signatures, const QStringList &signedOn)
{
    const QList<Column> columns = {{68, localizedString(QStringLiteral("序号"))},
                                   {128, localizedString(QStringLiteral("用户名"))},
                                   {218, localizedString(QStringLiteral("真实姓名"))},
                                   {308, localizedString(QStringLiteral("签注"))},
                                   {398, localizedString(QStringLiteral("签名时间"))}};
    // The row callback draws through this reference, taken before the first page begins, while
    // drawTablePage asks the document again for each page. Both must name the same canvas, or the
    // rows would part from their frame.
    PdfCanvas &canvas = document.canvas();
    const QColor black = Colors::black();
    // Two signatures whose meanings look alike are never listed as made with one meaning.
    QStringList labels;
    for (const DeviceLabel &signature : signatures)
        labels.append(signature.label);
    // All labels go in at once because telling look-alikes apart needs the whole list; the result
    // is then read by the signature's index.
    const QStringList shownLabels = PlainText::shownNamesApart(labels);
    drawPages<DeviceLabel>(document, context, firstPage, signatures, localizedString(QStringLiteral("签名信息")),
                           {125, 215, 305, 395}, columns,
                           [&](const DeviceLabel &s, qsizetype index, qreal y) {
                               canvas.drawText(QString::number(index + 1), black, 8, QPointF(68, y));
                               canvas.drawTextUpwards(ImportedMark::markedName(s.username, s.imported.value_or(false)),
                                                      black, 6, QPointF(128, y), 80);
                               canvas.drawTextUpwards(PlainText::shownName(s.name), black, 6, QPointF(218, y), 80);
                               // An index with no entry in shownLabels falls back to the label's
                               // own shown form.
                               canvas.drawTextUpwards(shownLabels.value(index, PlainText::shownName(s.label)), black, 6,
                                                      QPointF(308, y), 80);
                               canvas.drawText(dateText(s.createTime), black, 8, QPointF(398, y));
                           },
                           signedOn);
}

void drawAuditPages(PdfDocument &document, const PdfPageContext &context, int firstPage,
                    const QList<UserLog> &entries)
{
    const QList<Column> columns = {{68, localizedString(QStringLiteral("时间"))},
                                   {163, localizedString(QStringLiteral("用户名"))},
                                   {233, localizedString(QStringLiteral("操作"))},
                                   {333, localizedString(QStringLiteral("详情"))}};
    PdfCanvas &canvas = document.canvas();
    const QColor black = Colors::black();
    // Fetched once before the pages, so every entry's detail is written with the same names.
    const QStringList names = AuditDetails::namesShownApart();
    drawPages<UserLog>(document, context, firstPage, entries, localizedString(QStringLiteral("审计信息")),
                       {160, 230, 330}, columns, [&](const UserLog &e, qsizetype, qreal y) {
                           canvas.drawText(dateText(e.createTime), black, 6, QPointF(68, y));
                           canvas.drawTextUpwards(PlainText::shownName(e.username), black, 6, QPointF(163, y), 70);
                           canvas.drawTextUpwards(operationCaption(e.opttype), black, 6, QPointF(233, y), 100);
                           canvas.drawTextUpwards(ImportedMark::markedDetail(e.detail, e.imported.value_or(false), names), black,
                                                  6, QPointF(333, y), 200);
                       });
}

QString operationCaption(std::optional<qint16> opttype)
{
    if (!opttype)
        return {};
    // The first operation with this value gives the caption, translated at the time of the call.
    for (const LogOperation &operation : Constants::getInstance()->userLogOpt()) {
        if (operation.value == *opttype)
            return localizedString(operation.name);
    }
    return {};
}

} // namespace PdfTablePages
