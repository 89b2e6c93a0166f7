#pragma once

#include "reports/pdf/PdfCanvas.h"
#include "reports/pdf/PdfProtection.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>

// One A4 report being drawn: pages of 595 × 842 points painted into memory, then
// protected and written out by finish(). Nothing reaches the destination before finish()
// succeeds.
class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // Starts the next page; each page is begun and ended by the one who draws it.
    void beginPage();
    void endPage();
    int pageCount() const { return m_pages; }

    PdfCanvas &canvas() { return *m_canvas; }

    // Ends the drawing, protects the document and writes it to the destination.
    bool finish(const PdfProtection &protection, const QString &destination);
    // Ends the drawing; the document, still unprotected, is then data().
    bool end();
    const QByteArray &data() const { return m_buffer.data(); }

    QString errorString() const { return m_error; }

private:
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    std::unique_ptr<PdfCanvas> m_canvas;
    bool m_valid = false;
    int m_pages = 0;
    QString m_error;
};
