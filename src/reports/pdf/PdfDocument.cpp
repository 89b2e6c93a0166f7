/*
 * Paints a report into an in-memory PDF, then passes the finished bytes on to be protected and
 * saved. The writer draws into the buffer and the painter into the writer, so the buffer is
 * complete once the painter has ended. A painter that fails to start leaves m_valid false, and
 * end() then returns false with the message stored at that moment.
 */
#include "reports/pdf/PdfDocument.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QPageLayout>
#include <QPageSize>

PdfDocument::PdfDocument()
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    // One device unit per point, so page coordinates are points.
    m_writer->setResolution(72);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(PdfCanvas::kPageWidth, PdfCanvas::kPageHeight),
                                                  QPageSize::Point, QString(), QPageSize::ExactMatch),
                                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    m_canvas = std::make_unique<PdfCanvas>(m_painter, m_writer.get());
}

PdfDocument::~PdfDocument()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PdfDocument::beginPage()
{
    if (m_pages == 0) {
        // The painter opens the first page when it begins.
        m_valid = m_painter.begin(m_writer.get());
        if (!m_valid)
            m_error = localizedString(QStringLiteral("无法开始绘制PDF文档"));
    } else if (m_valid) {
        m_writer->newPage();
    }
    ++m_pages;
}

void PdfDocument::endPage()
{
    // Pages are closed by starting the next one or by finishing the document.
}

bool PdfDocument::end()
{
    if (m_pages == 0) {
        m_error = localizedString(QStringLiteral("PDF文档没有页面"));
        return false;
    }
    if (!m_valid)
        return false;
    // Ending the painter writes the closing parts of the PDF, so it comes before the buffer is
    // closed. On a second call the painter is inactive and this step is skipped.
    if (m_painter.isActive() && !m_painter.end()) {
        m_error = localizedString(QStringLiteral("无法完成PDF文档"));
        return false;
    }
    m_buffer.close();
    return true;
}

bool PdfDocument::finish(const PdfProtection &protection, const QString &destination)
{
    return end() && writeProtectedPdf(m_buffer.data(), protection, destination, &m_error, &m_canvas->drawnCharacters());
}
