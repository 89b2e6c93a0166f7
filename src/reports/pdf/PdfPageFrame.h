#pragma once

#include <QDateTime>
#include <QString>

class PdfCanvas;

// What every page of one document shares: the language-dependent positions, the file
// name and creation time it prints, and the page count.
struct PdfPageContext
{
    // The report is written for a Chinese interface (texts to the right sit further right).
    bool languageZh = true;
    // Spanish and Portuguese texts are longer: some summary texts move and the alarm
    // table's titles wrap.
    bool spanishPortugueseLayout = false;
    // The destination's file name, printed in every footer.
    QString fileName;
    QDateTime creationTime;
    qsizetype totalPages = 1;

    // x of the creation text in the header and of the file name in the footer.
    qreal rightTextX() const { return languageZh ? 392 : 378; }
};

// The header and footer of the record, signature and audit pages, and the footer of the
// summary page.
namespace PdfPageFrame {

// The rule at the top and "文件创建于:" with the creation time above it, on the right.
void drawCreationHeader(PdfCanvas &canvas, const PdfPageContext &context);
// The rule at the bottom, "page/total" in the middle and the file name on the right,
// shortened in the middle when it would reach beyond the page's right margin.
void drawFooter(PdfCanvas &canvas, const PdfPageContext &context, qsizetype pageNumber);

} // namespace PdfPageFrame
